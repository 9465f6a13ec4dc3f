#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "rom/IntroBlock.h"
#include "rom/RomOperations.h"

namespace kestrane {

// What the window remembers of the ROM image it works on, to tell that file from another
// one put under its name and to notice what other programs changed in the intro it shows.
// A write replaces the file (a new inode), so the path and these bytes are its identity.

// The first bytes of a ROM image: the 68000 vector table and the cartridge header.
inline constexpr int64_t RomHeadSize = 0x200;
// The intro block's first bytes: its program, which no command changes.
inline constexpr int64_t IntroHeadSize = VectorCopyOffset;

// The intro's bytes that the window shows: the palette cells, the speed box and the
// auto-rewind box.
struct IntroValues {
    PaletteBytes Palette{};
    uint8_t Speed = 0;
    uint8_t Rewind = 0;
    friend bool operator==(const IntroValues&, const IntroValues&) = default;
};

struct RomMemory {
    int64_t FileSize = 0;
    Bytes Head;                     // the first RomHeadSize bytes, or the whole of a shorter file
    std::optional<int64_t> IntroAt;  // once there is an intro block: where it starts
    Bytes IntroHead;                // its first IntroHeadSize bytes
    IntroValues Intro;              // and the values the window shows of it
};

// What to remember of image; introAt is where the window's intro block starts, if any.
// An intro block that does not fit in the image is remembered as missing.
RomMemory RememberRom(std::span<const uint8_t> image, std::optional<int64_t> introAt);

enum class RomChange {
    None,         // the file the window knows, its shown intro values as they were
    IntroValues,  // the same file, but another program changed the intro's shown values
    Replaced,     // another file: its head or the intro's program differ, or it is too short
                  // for them; without an intro block, a file of another size too (the intro
                  // would go elsewhere than the window says)
};
RomChange CompareWithMemory(const RomMemory& memory, std::span<const uint8_t> image);

// The intro's values at introAt; nothing when the image is too short for them.
std::optional<IntroValues> ReadIntroValues(std::span<const uint8_t> image, int64_t introAt);

// What the window shows of the intro, as its controls hold it.
struct ShownIntro {
    std::array<std::string, 16> CellTexts;
    int Speed = 16;
    bool AutoRewind = false;
    friend bool operator==(const ShownIntro&, const ShownIntro&) = default;
};

// The window's values after another program changed the intro's bytes from before to
// after: a value the window showed as before had it takes after's value; a value the user
// changed in the window and has not saved stays as the user left it.
ShownIntro FollowOutsideChange(const ShownIntro& shown, const IntroValues& before, const IntroValues& after);

}  // namespace kestrane
