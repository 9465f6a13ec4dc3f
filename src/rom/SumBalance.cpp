#include "rom/SumBalance.h"

#include <optional>
#include <utility>

#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "util/ByteAccess.h"

namespace kestrane {

namespace {
constexpr int64_t FirstSummedByte = 0x200;
}  // namespace

uint16_t RomWordSum(std::span<const uint8_t> image) {
    // Every word of the image, twice an install: read in place, the loop bounds its reads.
    uint32_t sum = 0;
    size_t at = FirstSummedByte;
    for (; at + 1 < image.size(); at += 2) sum += (uint32_t{image[at]} << 8) | image[at + 1];
    if (at < image.size()) sum += uint32_t{image[at]} << 8;
    return static_cast<uint16_t>(sum);
}

bool ReservesBalanceWord(std::span<const uint8_t> image, int64_t introStart) {
    const std::optional<IntroVersion> version = IntroVersionAt(image, introStart);
    return version && std::pair(version->major, version->minor) >= std::pair(1, 4);
}

void ApplySumBalance(Bytes& image, int64_t introStart, uint16_t sum) {
    if (!ReservesBalanceWord(image, introStart)) return;
    const int64_t at = introStart + BalanceOffset;
    // A block at an odd position never runs; one at an even position puts the word past
    // 0x200 (the block starts past the vectors), where it counts once, whole, in the sum.
    if (at % 2 != 0 || !FitsIn(at, 2, image.size())) return;
    const auto missing = static_cast<uint16_t>(sum - RomWordSum(image));
    WriteBE16(image, at, static_cast<uint16_t>(ReadBE16(image, at) + missing));
}

}  // namespace kestrane
