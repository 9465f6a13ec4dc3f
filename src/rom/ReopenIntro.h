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

}  // namespace kestrane
