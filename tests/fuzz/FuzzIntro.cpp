// libFuzzer target for recognising an installed intro: the reset vector may point anywhere,
// the mark may be cut at the end of the image. What is found must carry the mark and lie
// inside the image; the file entry used by edit must agree with the in-memory one, and refuses
// only an intro of one of our own versions that the image ends inside of.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "rom/RomReasons.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/ReopenIntro.h"
#include "util/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    const std::span<const uint8_t> image(data, size);
    const std::optional<int64_t> at = FindInstalledIntro(image);
    if (at) {
        if (*at < 0 || *at >= static_cast<int64_t>(size) || !HasIntroMark(image, *at) ||
            !IntroVersionAt(image, *at)) {
            std::abort();
        }
    }
    // Arbitrary offsets, negative and far past the end among them.
    for (int64_t offset :
         {int64_t{-1}, int64_t{0}, static_cast<int64_t>(size) - IntroMarkOffset - 15,
          static_cast<int64_t>(size) - IntroMarkOffset - 16, static_cast<int64_t>(size), int64_t{1} << 40}) {
        if (HasIntroMark(image, offset) != IntroVersionAt(image, offset).has_value()) std::abort();
    }
    try {
        const std::optional<ReopenedRom> opened = OpenInstalledIntro("game.bin", image);
        if (opened.has_value() != at.has_value() || (opened && opened->RomSize != *at)) std::abort();
    } catch (const Error& error) {
        // Only an intro of ours cut short is refused.
        if (error.reason() != RomReason::IntroCutShort || !at || !CutShortIntro(image, *at)) std::abort();
    }
    return 0;
}
