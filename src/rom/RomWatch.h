#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "rom/intro/IntroLayout.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"

namespace kestrane {

// What an editor of a ROM image remembers of it between commands, to tell that file from
// another one put under its name and to notice what other programs changed in its intro.
// A write replaces the file (a new inode), so the path and these bytes are its identity.

// The first bytes of a ROM image: the 68000 vector table and the cartridge header.
inline constexpr int64_t RomHeadSize = 0x200;
// The intro block's first bytes: its program, which no command changes. An intro block
// must hold them (and the shown values) to be remembered as one.
inline constexpr int64_t IntroHeadSize = VectorCopyOffset;

// The intro's values an editor shows: palette line 0, the speed and the auto-rewind byte.
struct IntroValues {
    PaletteLine Palette{};
    uint8_t Speed = 0;
    uint8_t Rewind = 0;
    friend bool operator==(const IntroValues&, const IntroValues&) = default;
};

struct RomMemory {
    int64_t FileSize = 0;
    Bytes Head;                      // the first RomHeadSize bytes, or the whole of a shorter file
    std::optional<int64_t> IntroAt;  // once there is an intro block: where it starts
    Bytes IntroBlock;                // its bytes up to its block's end (IntroBlockLeast), fewer where
                                     // the file ends: program, picture, extension, more-colours part; of its palette area, speed and auto-rewind
                                     // only the values in Intro count
    IntroValues Intro;               // and its values
};

// What to remember of image; introAt is where its intro block starts, if it has one.
// An intro block that does not fit in the image is remembered as missing.
RomMemory RememberRom(std::span<const uint8_t> image, std::optional<int64_t> introAt);

enum class RomChange {
    None,         // the file remembered, its intro values as they were
    IntroValues,  // the same file, but another program changed the intro's shown values
    Replaced,     // another file: of another size (cut short, grown), or its head or any
                  // other byte of the intro block (program, picture, extension) differ
};
RomChange CompareWithMemory(const RomMemory& memory, std::span<const uint8_t> image);

// The intro's values at introAt; nothing when the image is too short for them.
std::optional<IntroValues> ReadIntroValues(std::span<const uint8_t> image, int64_t introAt);

// The intro's values as an editor holds them: palette line 0 as 16 colour texts (as
// ColorWord words them), the speed and auto-rewind.
struct ShownIntro {
    std::array<std::string, 16> CellTexts;
    int Speed = 16;
    bool AutoRewind = false;
    friend bool operator==(const ShownIntro&, const ShownIntro&) = default;
};

// An editor's values after another program changed the intro's values from before to
// after: a value still as before had it takes after's value; a value the user changed
// and has not saved stays as the user left it.
ShownIntro FollowOutsideChange(const ShownIntro& shown, const IntroValues& before, const IntroValues& after);

}  // namespace kestrane
