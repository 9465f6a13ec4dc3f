#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/Picture.h"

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

// Loads an image (BMP through our own reader, other formats through Qt's), refuses any size
// but 320x224 with Error(WrongInput), and prepares it with the options.
PreparedPicture LoadPreparedPicture(const std::filesystem::path& image, const PictureArgs& picture);

// The same, straight to the 35840-byte pixel map.
std::vector<uint8_t> LoadPixelMap(const std::filesystem::path& image, const PictureArgs& picture);

}  // namespace kestrane::cli
