#include "rom/intro/InstalledIntro.h"

#include <algorithm>

#include "rom/intro/IntroLayout.h"
#include "util/ByteAccess.h"

namespace kestrane {

bool HasIntroMark(std::span<const uint8_t> image, int64_t offset) {
    if (offset < 0 || !FitsIn(offset, IntroVersionOffset + 2, image.size())) return false;
    const auto mark = SliceOf(image, offset + IntroMarkOffset, static_cast<int64_t>(IntroMark.size()));
    return std::equal(mark.begin(), mark.end(), IntroMark.begin(), IntroMark.end(),
                      [](uint8_t byte, char c) { return byte == static_cast<uint8_t>(c); });
}

std::optional<IntroVersion> IntroVersionAt(std::span<const uint8_t> image, int64_t offset) {
    if (!HasIntroMark(image, offset)) return std::nullopt;
    return IntroVersion{ReadU8(image, offset + IntroVersionOffset),
                        ReadU8(image, offset + IntroVersionOffset + 1)};
}

std::optional<int64_t> FindInstalledIntro(std::span<const uint8_t> image) {
    if (!FitsIn(ResetVectorPosition, 4, image.size())) return std::nullopt;
    const int64_t vector = ReadBE32(image, ResetVectorPosition);
    // The 68000 starts only at even addresses, and the vector table itself is no intro.
    if (vector % 2 != 0 || vector < ResetVectorPosition + 4) return std::nullopt;
    if (!HasIntroMark(image, vector)) return std::nullopt;
    return vector;
}

std::optional<int64_t> OwnIntroBlockLength(IntroVersion version) {
    for (const OwnIntroVersion& own : OwnIntroVersions) {
        if (own.major == version.major && own.minor == version.minor) return own.blockLength;
    }
    return std::nullopt;
}

std::optional<CutIntro> CutShortIntro(std::span<const uint8_t> image, int64_t offset) {
    const std::optional<IntroVersion> version = IntroVersionAt(image, offset);
    if (!version) return std::nullopt;
    const std::optional<int64_t> length = OwnIntroBlockLength(*version);
    const int64_t held = static_cast<int64_t>(image.size()) - offset;
    if (!length || held >= *length) return std::nullopt;
    return CutIntro{held, *length};
}

int64_t IntroBlockLeast(std::span<const uint8_t> image, int64_t offset) {
    const std::optional<IntroVersion> version = IntroVersionAt(image, offset);
    const std::optional<int64_t> own = version ? OwnIntroBlockLength(*version) : std::nullopt;
    return own.value_or(IntroBlockSpan);
}

int64_t InstalledIntroLength(std::span<const uint8_t> image, int64_t offset) {
    auto end = static_cast<int64_t>(image.size());
    if (offset < 0 || end <= offset) return 0;
    const uint8_t filler = image[static_cast<size_t>(end - 1)];
    if (filler == 0xFF || filler == 0x00) {
        // The block's own last bytes may be filler too: a 2.0 block ends in padding.
        const int64_t least = offset + IntroBlockLeast(image, offset);
        while (end > least && image[static_cast<size_t>(end - 1)] == filler) --end;
    }
    return end - offset;
}

}  // namespace kestrane
