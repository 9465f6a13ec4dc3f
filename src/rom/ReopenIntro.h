#pragma once

#include <filesystem>
#include <optional>

#include "rom/RomOperations.h"

namespace kestrane {

// "Edit installed intro": what Open Rom records, but with RomSize at the intro that the
// ROM image's reset vector points at, so that every later operation (palette, picture,
// parameters) addresses the installed block instead of a new one behind it. Nothing
// when the image carries no installed intro. Reads the image; throws Error(Io) when it
// cannot be read.
std::optional<OpenedRom> OpenInstalledIntro(const std::filesystem::path& romPath);

// The two playback bytes of the intro block at romSize, as the speed box and the
// auto-rewind box show them: the speed is the byte's multiple of 16 (the intro ignores the
// low nibble; 0x00 reads as 0), auto-rewind is on only for 0xF1. Throws Error(Io) when the
// image cannot be read, Error(Format) when it ends before the two bytes.
struct IntroParameters {
    int Speed = 16;
    bool AutoRewind = false;
};
IntroParameters ReadIntroParameters(const std::filesystem::path& romPath, int64_t romSize);

}  // namespace kestrane
