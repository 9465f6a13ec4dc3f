#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kestrane {

struct IntroVersion {
    int major = 0;
    int minor = 0;
    friend bool operator==(const IntroVersion&, const IntroVersion&) = default;
};

// True when an intro block of ours starts at offset: the image holds IntroMark at
// offset + IntroMarkOffset, followed by the two version bytes.
bool HasIntroMark(std::span<const uint8_t> image, int64_t offset);

// The version bytes of the intro block at offset; nothing when it carries no mark.
std::optional<IntroVersion> IntroVersionAt(std::span<const uint8_t> image, int64_t offset);

// Where our installed intro starts: the reset vector (positions 4 to 7) points inside
// the image at a block that carries the intro mark. Nothing for a ROM image without one
// (no intro, an intro inserted but not yet pointed at, or a foreign program).
std::optional<int64_t> FindInstalledIntro(std::span<const uint8_t> image);

// The length of the block of one of Kestrane's own intro versions (OwnIntroVersions).
std::optional<int64_t> OwnIntroBlockLength(IntroVersion version);

// An intro block of one of Kestrane's own versions that the file ends inside of: the bytes
// of it the file holds, of how many.
struct CutIntro {
    int64_t held = 0;
    int64_t length = 0;
    friend bool operator==(const CutIntro&, const CutIntro&) = default;
};
// The intro block at offset, when it carries the mark of one of Kestrane's own versions and
// the image ends before that version's block does; nothing for a whole block, one of
// another version or no block.
std::optional<CutIntro> CutShortIntro(std::span<const uint8_t> image, int64_t offset);

// The bytes the intro block at offset takes up at least once its picture is in: the
// block's length for one of Kestrane's own versions (OwnIntroVersions), else the 1.x
// block's, IntroBlockSpan.
int64_t IntroBlockLeast(std::span<const uint8_t> image, int64_t offset);

// How many bytes from offset the intro block at offset takes up: up to the end of the
// image, less a run of filler bytes (0xFF or 0x00) that pads the image past the intro's
// own block (IntroBlockLeast), as images padded to a cartridge size are.
int64_t InstalledIntroLength(std::span<const uint8_t> image, int64_t offset);

}  // namespace kestrane
