#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "picture/AutoPalette.h"
#include "util/Bytes.h"

namespace kestrane {

// The picture part of the intro block: the 36352-byte picture area at PictureOffset, a
// pixel map (tile n of 32 bytes at column n mod 40, row n div 40), palette lines 1 to 3
// riding behind its 1120 tiles (LineExtension.h).

// The picture area of the intro block at introStart as far as the image holds it (empty
// when the image ends before it).
std::span<const uint8_t> ReadPictureArea(std::span<const uint8_t> image, int64_t introStart);

// What to change of it: a pixel map of at most 36352 bytes, or a picture of more colours
// (MoreColoursPart.h: 36992 bytes, its part behind the picture area).
struct PictureChange {
    std::optional<Bytes> pixelMap{};

    // Refuses a map longer than the area (TooBig, PixelMapTooLarge), one that carries the
    // lines' mark without the whole extension (PixelMapLinesCut), a map of more colours
    // that is not whole (MoreColoursMapCut) or that the intro cannot show
    // (MoreColoursMapInvalid), or one into an intro without room for its part
    // (NoMoreColoursRoom: Kestrane's versions before 2.0), an image without a block at
    // introStart (NoIntroBlockAt) and a picture that would end past the cartridge window
    // (TooBig, PictureEndsPastWindow).
    void Check(std::span<const uint8_t> image, int64_t introStart) const;
    // After Check. The image grows when it is shorter. A map of more colours is written
    // whole, its part at MoreColoursOffset. A map without the lines' mark put over a
    // picture with palette lines clears the extension's mark, so the new picture shows with
    // line 0 alone; any map other than one of more colours zeroes the part of a 2.0 block
    // (or a part that holds its mark), so the new picture shows without shadows or row words.
    void Write(Bytes& image, int64_t introStart) const;
    // The picture shows as it is.
    PictureChange Shown() const { return *this; }
};

// A pixel map checked and written.
void ApplyPicture(Bytes& image, int64_t introStart, std::span<const uint8_t> pixelMap);

// The size check of Own picture, applied to FileSizeOf's result (-1 passes): at most the
// picture area, or a map of more colours.
bool PictureSizeAllowed(int64_t pictureSize);

// The pixel map of a prepared 320x224 picture: its values are the palette entries
// themselves; a picture of several lines gets the extension behind its tiles (36352
// bytes), one of one line is the 35840 bytes of tiles alone.
Bytes AutoPalettePixelMap(const AutoPalettePicture& picture);

}  // namespace kestrane
