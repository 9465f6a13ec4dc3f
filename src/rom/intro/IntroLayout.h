#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "rom/Cartridge.h"

namespace kestrane {

// The intro block: our intro program (payload/) as Kestrane appends it to a ROM image, its
// first byte at ROM position RomSize. This table is the one statement of its layout: the
// offsets below are read from it, and the build writes the program's .equ lines from it
// (kestrane-intro-layout), so the program and Kestrane cannot disagree. A field the program
// reads or Kestrane writes has a row; the program's code fills the gaps between them.
enum class IntroField {
    Entry,          // the program starts at the block's first byte
    VectorCopy,     // the game's own reset vector, copied by Kestrane
    AutoRewind,     // the auto-rewind byte (playback)
    Speed,          // the speed byte (playback)
    Palette,        // the palette area: line 0, then line 1 (shown without the extension)
    Mark,           // "KESTRANE-INTRO"
    Version,        // major, minor
    Balance,        // a word kept for Kestrane behind the mark; the program never reads it
    Picture,        // the picture area: 1136 tiles of 32 bytes, the picture uses 1120
    LineExtension,  // the picture area behind the 1120 tiles: palette lines 1 to 3
    MoreColours,    // behind the picture area (2.0 on): shadowed tiles and the words between rows
};

struct IntroFieldRow {
    IntroField field;
    std::string_view equName;  // the program's name of its offset; empty when it has none
    int64_t offset;            // from the block's first byte
    int64_t size;              // bytes; 0 for a place with no extent of its own
};

// In block order. The gaps between rows (0-320, 324-691, 692-698, 699-864, 946-992) hold the
// program's code; the line extension lies inside the picture area. From version 2.0 the block
// goes on behind the picture area: the more-colours part, then more of the program's code, up
// to MoreColoursBlockLength.
inline constexpr IntroFieldRow IntroLayout[] = {
    {IntroField::Entry, "", 0, 0},
    {IntroField::VectorCopy, "VectorCopyOffset", 320, 4},
    {IntroField::AutoRewind, "RewindOffset", 691, 1},
    {IntroField::Speed, "SpeedOffset", 698, 1},
    {IntroField::Palette, "PaletteOffset", 864, 64},
    {IntroField::Mark, "IntroMarkOffset", 928, 14},
    {IntroField::Version, "IntroVersionOffset", 942, 2},
    {IntroField::Balance, "BalanceOffset", 944, 2},
    {IntroField::Picture, "PictureOffset", 992, 36352},
    {IntroField::LineExtension, "ExtensionOffset", 36832, 512},
    {IntroField::MoreColours, "MoreColoursOffset", 37344, 640},
};

constexpr const IntroFieldRow& IntroFieldOf(IntroField field) {
    for (const IntroFieldRow& row : IntroLayout) {
        if (row.field == field) return row;
    }
    throw "every field has a row";  // not constant: a missing row fails the build
}

// The offsets and sizes as the code reads them, all from the table.
inline constexpr int64_t VectorCopyOffset = IntroFieldOf(IntroField::VectorCopy).offset;
inline constexpr int64_t RewindOffset = IntroFieldOf(IntroField::AutoRewind).offset;  // 0x01 off, 0xF1 on
inline constexpr int64_t SpeedOffset = IntroFieldOf(IntroField::Speed).offset;  // 0x00 to 0xF0 in steps of 0x10
inline constexpr int64_t PaletteOffset = IntroFieldOf(IntroField::Palette).offset;  // colour words, big-endian
inline constexpr int64_t PaletteSize = 32;                                          // line 0: 16 words
inline constexpr int64_t PaletteAreaSize = IntroFieldOf(IntroField::Palette).size;  // what palette files carry
inline constexpr int64_t IntroMarkOffset = IntroFieldOf(IntroField::Mark).offset;
inline constexpr std::string_view IntroMark = "KESTRANE-INTRO";  // followed by major, minor
inline constexpr int64_t IntroVersionOffset = IntroFieldOf(IntroField::Version).offset;
// Where an edit's last step sets the word that makes the block's words add up to 0.
inline constexpr int64_t BalanceOffset = IntroFieldOf(IntroField::Balance).offset;
inline constexpr int64_t PictureOffset = IntroFieldOf(IntroField::Picture).offset;
inline constexpr int64_t PictureAreaLimit = IntroFieldOf(IntroField::Picture).size;  // 1136 tiles of 32 bytes
// The line extension's offset inside the picture area, behind the 1120 tiles.
inline constexpr int64_t LineExtensionOffset = IntroFieldOf(IntroField::LineExtension).offset - PictureOffset;
inline constexpr int64_t LineExtensionSize = IntroFieldOf(IntroField::LineExtension).size;
inline constexpr int64_t LogoOffset = 34336;  // shown to the user only

// A payload must hold at least the palette area for every operation to work.
inline constexpr int64_t MinPayloadSize = PaletteOffset + PaletteAreaSize;  // 928
// The intro block's extent once a picture is in place (versions 1.1 to 1.4).
inline constexpr int64_t IntroBlockSpan = PictureOffset + PictureAreaLimit;  // 37344
inline constexpr int64_t MoreColoursOffset = IntroFieldOf(IntroField::MoreColours).offset;
inline constexpr int64_t MoreColoursPartSize = IntroFieldOf(IntroField::MoreColours).size;
// The block of version 2.0: the 1.x block, the more-colours part, then code, padded to 38 KiB.
inline constexpr int64_t MoreColoursBlockLength = 38912;

static_assert(IntroMark.size() == IntroFieldOf(IntroField::Mark).size);
static_assert(LineExtensionOffset + LineExtensionSize == PictureAreaLimit,
              "the extension ends the picture area");
static_assert(MoreColoursOffset == IntroBlockSpan, "the more-colours part lies right behind the picture area");

// Kestrane's own intro programs by the version their mark gives, and the length of the block
// each one makes: a block of one of them that the file ends inside is cut short, not an intro
// of another length. A new version adds its row. Payloads of other versions (a user's own)
// may have any length, and so may 1.0, the mark of the first program and of the test
// payloads of every length. 1.4 reserves the balance word; 2.0 adds the more-colours part and
// its code behind the picture area.
struct OwnIntroVersion {
    int major;
    int minor;
    int64_t blockLength;
};
inline constexpr OwnIntroVersion OwnIntroVersions[] = {
    {1, 1, IntroBlockSpan},
    {1, 2, IntroBlockSpan},
    {1, 3, IntroBlockSpan},
    {1, 4, IntroBlockSpan},
    {2, 0, MoreColoursBlockLength},
};
// The block of the newest of them, the program Kestrane ships: what an image without an
// intro is measured by, as an install would append it.
inline constexpr int64_t NewestIntroBlockLength = std::end(OwnIntroVersions)[-1].blockLength;

}  // namespace kestrane
