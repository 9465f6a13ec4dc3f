#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "util/WritePlan.h"

namespace CLI {
class App;
}

namespace kestrane::cli {

// The picture options of "convert" and of --picture in "install", "edit" and "preview".
struct PictureArgs {
    PictureOptions options;  // depth boxes, greyscale, transparent colour number (default 1)
    bool invert = false;     // the checked "invert colors" box: bytes are written as read
    bool given = false;      // any of these options given
};

// Declares --transparent, --greyscale, --depth (repeatable) and --invert on a command.
void AddPictureOptions(CLI::App& command, PictureArgs& picture);

// The pixel map, picture and palette files that install, edit and preview take, declared
// as inputs of the command's write plan, each with its name as given.
struct NamedInput {
    WritePlan::Input input;
    std::filesystem::path path;
};
struct PictureInputs {
    std::optional<NamedInput> pixelMap;
    std::optional<NamedInput> picture;
    std::optional<NamedInput> palette;
};
PictureInputs AddPictureInputs(WritePlan& plan, const std::optional<std::filesystem::path>& pixelMap,
                               const std::optional<std::filesystem::path>& picture,
                               const std::optional<std::filesystem::path>& palette);

// What the command line refuses in files the window takes as they are (a short file fills
// the start of its area there): an empty pixel map, one longer than the picture area that
// is no map of more colours (as the area's limit, TooLargeForRole), and a palette file that holds no colour
// word or half of one. Throws Error(WrongInput) naming the file and the sizes it may have.
void CheckPixelMapFile(std::span<const uint8_t> bytes, const std::filesystem::path& file);
void CheckPaletteFile(std::span<const uint8_t> bytes, const std::filesystem::path& file);

}  // namespace kestrane::cli
