#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "picture/Picture.h"

namespace kestrane::app {

// What a file dropped on the window is opened as: a picture as Open 320x224 bmp opens it,
// a ROM image as Open Rom does, one carrying the intro as Edit installed intro does.
enum class DroppedFileKind { Picture, Rom, RomWithIntro, Refused };

// Decides from the file's bytes and name. A file pictures recognises is a picture, also one
// of a format it knows that turns out damaged, so that opening it says why. Any other file is
// a ROM image when it holds "SEGA" at 0x100 or its name ends in .bin, .gen or .md (in any
// case); anything else is refused.
DroppedFileKind KindOfDroppedFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                  const PictureLoader& pictures);

}  // namespace kestrane::app
