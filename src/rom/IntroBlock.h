#pragma once

#include <cstdint>
#include <string_view>

namespace kestrane {

// Offsets inside the intro block, counted from its first byte, which lies at ROM
// position RomSize. The intro program (payload/) is laid out to match.
inline constexpr int64_t VectorCopyOffset = 320;  // 4 bytes: the game's own reset vector
inline constexpr int64_t RewindOffset = 691;      // 0x01 off, 0xF1 on
inline constexpr int64_t SpeedOffset = 698;       // 0x00 to 0xF0 in steps of 0x10
inline constexpr int64_t PaletteOffset = 864;     // 16 colour words, big-endian
inline constexpr int64_t PaletteSize = 32;
inline constexpr int64_t PaletteAreaSize = 64;    // what palette files carry
inline constexpr int64_t PictureOffset = 992;
inline constexpr int64_t PictureAreaLimit = 36352;  // 1136 tiles of 32 bytes
inline constexpr int64_t LogoOffset = 34336;        // shown to the user only

// Where the intro program carries its identifying mark and version (a gap of the layout).
inline constexpr int64_t IntroMarkOffset = 928;
inline constexpr std::string_view IntroMark = "KESTRANE-INTRO";  // followed by major, minor
inline constexpr int64_t IntroVersionOffset = IntroMarkOffset + 14;
// 2 bytes behind the version, reserved from intro 1.4 on for the word that keeps the
// image's word sum as it was (SumBalance.h); the intro never reads it.
inline constexpr int64_t BalanceWordOffset = IntroVersionOffset + 2;  // 944

// A payload must hold at least the palette area for every operation to work.
inline constexpr int64_t MinPayloadSize = PaletteOffset + PaletteAreaSize;  // 928
// The intro block's extent once a picture is in place.
inline constexpr int64_t IntroBlockSpan = PictureOffset + PictureAreaLimit;  // 37344

// Kestrane's own intro programs by the version their mark gives, and the length of the block
// each one makes: a block of one of them that the file ends inside is cut short, not an intro
// of another length. A new version adds its row. Payloads of other versions (a user's own)
// may have any length, and so may 1.0, the mark of the first program and of the test
// payloads of every length.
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
};

// The 68000 sees at most 4 MiB of cartridge; code above it never runs.
inline constexpr int64_t CartridgeWindow = 0x400000;

// ROM header positions Kestrane touches.
inline constexpr int64_t StackPointerHighByte = 0;
inline constexpr int64_t ResetVectorPosition = 4;

inline constexpr uint8_t RewindOn = 0xF1;
inline constexpr uint8_t RewindOff = 0x01;

}  // namespace kestrane
