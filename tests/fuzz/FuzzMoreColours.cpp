// libFuzzer target for the pixel map of a picture of more colours: the input becomes the
// line extension and the part behind a map's tiles (the marks and versions put in, so that
// the decoder gets past them), the first tiles too where it is longer. A map is read back or
// refused with its reason, never more; a map read back keeps the screen rules, draws, and
// comes out of its encoding as the same picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "picture/MoreColours.h"
#include "util/Bytes.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    constexpr size_t Tail = LineExtensionSize + MoreColoursPartSize;
    Bytes map(static_cast<size_t>(MoreColoursPixelMapSize), 0);
    const size_t tail = std::min(size, Tail);
    std::copy(data, data + tail, map.end() - static_cast<std::ptrdiff_t>(Tail));
    std::copy(data + tail, data + std::min(size, tail + static_cast<size_t>(LineExtensionOffset)), map.begin());
    const size_t extension = static_cast<size_t>(LineExtensionOffset);
    const size_t part = extension + LineExtensionSize;
    std::copy(LineExtensionMark.begin(), LineExtensionMark.end(), map.begin() + static_cast<std::ptrdiff_t>(extension));
    map[extension + 4] = MoreColoursExtensionVersion;
    std::copy(MoreColoursPartMark.begin(), MoreColoursPartMark.end(), map.begin() + static_cast<std::ptrdiff_t>(part));
    map[part + 4] = MoreColoursPartVersion;
    PaletteLine line0{};
    for (size_t i = 0; i < line0.size(); ++i) line0[i] = static_cast<uint16_t>((0x0123 * i) & 0x0EEE);

    std::string broken;
    const std::optional<MoreColoursPicture> picture = MoreColoursOfPixelMap(map, line0, &broken);
    if (!picture) {
        if (broken.empty()) std::abort();
        return 0;
    }
    if (!KeepsScreenRules(*picture)) std::abort();
    (void)DrawMoreColoursScreen(*picture);
    const Bytes again = MoreColoursPixelMap(*picture);
    if (picture->UsesShadow() || picture->UsesRows()) {
        const std::optional<MoreColoursPicture> back = MoreColoursOfPixelMap(again, line0);
        if (!back || !(*back == *picture)) std::abort();
    }
    return 0;
}
