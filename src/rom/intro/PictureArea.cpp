#include "rom/intro/PictureArea.h"

#include <algorithm>

#include "picture/PixelMap.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroReasons.h"
#include "rom/intro/LineExtension.h"
#include "util/ByteAccess.h"

namespace kestrane {

static_assert(PixelMapSize == LineExtensionOffset, "the extension lies right behind the tiles");

std::span<const uint8_t> ReadPictureArea(std::span<const uint8_t> image, int64_t introStart) {
    const int64_t pictureStart = introStart + PictureOffset;
    if (pictureStart >= static_cast<int64_t>(image.size())) return {};
    const int64_t available = static_cast<int64_t>(image.size()) - pictureStart;
    return SliceOf(image, pictureStart, std::min<int64_t>(available, PictureAreaLimit));
}

void PictureChange::Check(std::span<const uint8_t> image, int64_t introStart) const {
    if (!pixelMap) return;
    const auto length = static_cast<int64_t>(pixelMap->size());
    if (length > PictureAreaLimit) {
        throw Error(ErrorKind::TooBig, IntroReason::PixelMapTooLarge, {.number1 = length});
    }
    // A map that carries the lines' mark but stops short of the whole extension would show its
    // tiles with the rest of the old picture's lines.
    if (HasLineExtensionMark(*pixelMap, LineExtensionOffset) && length != LinePixelMapSize) {
        throw Error(ErrorKind::WrongInput, IntroReason::PixelMapLinesCut, {.number1 = length});
    }
    RequireIntroBlock(image, introStart);
    const int64_t end = introStart + PictureOffset + length;
    if (end > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, IntroReason::PictureEndsPastWindow, {.number1 = end});
    }
}

void PictureChange::Write(Bytes& image, int64_t introStart) const {
    if (!pixelMap) return;
    const int64_t end = introStart + PictureOffset + static_cast<int64_t>(pixelMap->size());
    if (static_cast<int64_t>(image.size()) < end) image.resize(static_cast<size_t>(end), 0x00);
    CopyInto(image, introStart + PictureOffset, *pixelMap);
    // A picture of one line must not show with the lines of the picture it replaces, nor a
    // map whose last bytes begin the mark finish it with the old one's.
    const int64_t mark = introStart + PictureOffset + LineExtensionOffset;
    if (!HasLineExtensionMark(*pixelMap, LineExtensionOffset) && HasLineExtensionMark(image, mark)) {
        for (size_t i = 0; i < LineExtensionMark.size(); ++i) WriteU8(image, mark + static_cast<int64_t>(i), 0);
    }
}

void ApplyPicture(Bytes& image, int64_t introStart, std::span<const uint8_t> pixelMap) {
    const PictureChange change{.pixelMap = Bytes(pixelMap.begin(), pixelMap.end())};
    change.Check(image, introStart);
    change.Write(image, introStart);
}

bool PictureSizeAllowed(int64_t pictureSize) {
    return pictureSize <= PictureAreaLimit;
}

Bytes AutoPalettePixelMap(const AutoPalettePicture& picture) {
    // Without the complement: pixel value n shows palette entry n.
    const std::vector<uint8_t> tiles = PictureToPixelMap(picture.bitmap, true);
    if (picture.extraLines.empty()) return tiles;
    return PixelMapWithLines(tiles, PaletteLinesOf(picture));
}

}  // namespace kestrane
