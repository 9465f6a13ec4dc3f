#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "rom/MeasuredRom.h"
#include "rom/intro/IntroPlayback.h"

namespace kestrane {

// "Edit installed intro": what Open Rom records, but with RomSize at the intro that the
// ROM image's reset vector points at, so that every later operation (palette, picture,
// parameters) addresses the installed block instead of a new one behind it; the intro's
// playback bytes, so that saving the parameters keeps them; and how many palette lines its
// picture uses. Nothing when the image carries no installed intro. Throws
// Error(Corrupt, IntroCutShort) naming romPath
// for an intro of one of Kestrane's own versions that the image ends inside of.
struct ReopenedRom : MeasuredRom {
    IntroParameters Parameters;
    int PictureLines = 1;  // the palette lines its picture uses (LineExtension.h), 1 to 4
};
// From the image's bytes as the caller read them; romPath is only named.
std::optional<ReopenedRom> OpenInstalledIntro(const std::filesystem::path& romPath,
                                              std::span<const uint8_t> image);

}  // namespace kestrane
