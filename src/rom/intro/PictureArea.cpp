#include "rom/intro/PictureArea.h"

#include <algorithm>

#include "picture/PixelMap.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroReasons.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"
#include "util/ByteAccess.h"

namespace kestrane {

static_assert(PixelMapSize == LineExtensionOffset, "the extension lies right behind the tiles");

std::span<const uint8_t> ReadPictureArea(std::span<const uint8_t> image, int64_t introStart) {
    const int64_t pictureStart = introStart + PictureOffset;
    if (pictureStart >= static_cast<int64_t>(image.size())) return {};
    const int64_t available = static_cast<int64_t>(image.size()) - pictureStart;
    return SliceOf(image, pictureStart, std::min<int64_t>(available, PictureAreaLimit));
}

namespace {

// A map of lines of version 2 or with the more-colours part's mark: a picture of more
// colours, whole or not.
bool IsMoreColoursKind(std::span<const uint8_t> map) {
    return CarriesMoreColoursPart(map) ||
           (HasLineExtensionMark(map, LineExtensionOffset) &&
            FitsIn(LineExtensionOffset + 4, 1, map.size()) &&
            ReadU8(map, LineExtensionOffset + 4) == MoreColoursExtensionVersion);
}

// A 2.0 block: one of Kestrane's own versions whose block holds the part.
bool IsOwnMoreColoursBlock(std::span<const uint8_t> image, int64_t introStart) {
    const std::optional<IntroVersion> version = IntroVersionAt(image, introStart);
    const std::optional<int64_t> own = version ? OwnIntroBlockLength(*version) : std::nullopt;
    return own && *own >= MoreColoursBlockLength;
}

}  // namespace

void PictureChange::Check(std::span<const uint8_t> image, int64_t introStart) const {
    if (!pixelMap) return;
    const auto length = static_cast<int64_t>(pixelMap->size());
    if (IsMoreColoursKind(*pixelMap)) {
        if (length != MoreColoursPixelMapSize || !CarriesMoreColoursPart(*pixelMap)) {
            throw Error(ErrorKind::WrongInput, IntroReason::MoreColoursMapCut, {.number1 = length});
        }
        std::string broken;
        if (!MoreColoursOfPixelMap(*pixelMap, PaletteLine{}, &broken)) {
            throw Error(ErrorKind::WrongInput, IntroReason::MoreColoursMapInvalid, {.text = broken});
        }
        RequireIntroBlock(image, introStart);
        // Only an intro that reads the part shows the picture; any other would show its
        // tiles through the wrong lines.
        if (!HasMoreColoursRoom(image, introStart)) {
            const IntroVersion version = IntroVersionAt(image, introStart).value_or(IntroVersion{});
            throw Error(ErrorKind::WrongInput, IntroReason::NoMoreColoursRoom,
                        {.number1 = version.major, .number2 = version.minor});
        }
    } else {
        if (length > PictureAreaLimit) {
            throw Error(ErrorKind::TooBig, IntroReason::PixelMapTooLarge, {.number1 = length});
        }
        // A map that carries the lines' mark but stops short of the whole extension would show
        // its tiles with the rest of the old picture's lines.
        if (HasLineExtensionMark(*pixelMap, LineExtensionOffset) && length != LinePixelMapSize) {
            throw Error(ErrorKind::WrongInput, IntroReason::PixelMapLinesCut, {.number1 = length});
        }
        RequireIntroBlock(image, introStart);
    }
    const int64_t end = introStart + PictureOffset + length;
    if (end > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, IntroReason::PictureEndsPastWindow, {.number1 = end});
    }
}

void PictureChange::Write(Bytes& image, int64_t introStart) const {
    if (!pixelMap) return;
    const int64_t end = introStart + PictureOffset + static_cast<int64_t>(pixelMap->size());
    if (static_cast<int64_t>(image.size()) < end) image.resize(static_cast<size_t>(end), 0x00);
    // A picture of more colours goes in as one piece: its tiles, its lines and its part lie in
    // the block as in the map.
    CopyInto(image, introStart + PictureOffset, *pixelMap);
    if (CarriesMoreColoursPart(*pixelMap)) return;
    // A picture of one line must not show with the lines of the picture it replaces, nor a
    // map whose last bytes begin the mark finish it with the old one's.
    const int64_t mark = introStart + PictureOffset + LineExtensionOffset;
    if (!HasLineExtensionMark(*pixelMap, LineExtensionOffset) && HasLineExtensionMark(image, mark)) {
        for (size_t i = 0; i < LineExtensionMark.size(); ++i) WriteU8(image, mark + static_cast<int64_t>(i), 0);
    }
    // Nor any other picture with the shadows and row words of one of more colours: the part
    // of a 2.0 block is zeroed, and so is a part left in an intro of another version.
    const int64_t part = introStart + MoreColoursOffset;
    if (FitsIn(part, MoreColoursPartSize, image.size()) &&
        (IsOwnMoreColoursBlock(image, introStart) || HasMoreColoursPartMark(image, part))) {
        std::fill_n(image.begin() + part, MoreColoursPartSize, uint8_t{0});
    }
}

void ApplyPicture(Bytes& image, int64_t introStart, std::span<const uint8_t> pixelMap) {
    const PictureChange change{.pixelMap = Bytes(pixelMap.begin(), pixelMap.end())};
    change.Check(image, introStart);
    change.Write(image, introStart);
}

bool PictureSizeAllowed(int64_t pictureSize) {
    return pictureSize <= PictureAreaLimit || pictureSize == MoreColoursPixelMapSize;
}

Bytes AutoPalettePixelMap(const AutoPalettePicture& picture) {
    // Without the complement: pixel value n shows palette entry n.
    const std::vector<uint8_t> tiles = PictureToPixelMap(picture.bitmap, true);
    if (picture.extraLines.empty()) return tiles;
    return PixelMapWithLines(tiles, PaletteLinesOf(picture));
}

}  // namespace kestrane
