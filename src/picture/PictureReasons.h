#pragma once

#include <cstdint>

#include "util/ErrorReason.h"

namespace kestrane {

// The picture's reasons: its size and pixels, the bitmap reader's findings, and a picture that cannot be
// taken as drawn. Their words are in PictureReasons.cpp; the facts each names are beside it.
enum class PictureReason : uint16_t {
    // Pictures.
    PictureSizeWrong,  // file, 1 x 2: its size
    NoPixels,
    PixelDataShort,  // 1: bytes held, 2: bytes needed
    NoPixelMap,
    NoLineExtension,
    NotIndexed,
    PixelPastPalette,  // 1: the entry
    BitmapFileTooLarge,
    // Bitmap files, as the bitmap reader finds them.
    BitmapEndsInside,     // part
    BitmapMaskPastPixel,  // part: the mask, 1: bits per pixel
    BitmapMaskNotOneRun,  // part: the mask
    BitmapNoSignature,
    BitmapHeaderSizeUnknown,  // 1: the header's size
    BitmapSizeEmpty,          // 1 x 2
    BitmapSizeTooLarge,       // 1 x 2
    BitmapDepthUnknown,       // 1: bits per pixel
    BitmapOs2Compression,
    BitmapRle8Depth,       // 1: bits per pixel
    BitmapRle4Depth,       // 1: bits per pixel
    BitmapBitFieldsDepth,  // 1: bits per pixel
    BitmapEmbeddedPicture,
    BitmapCompressionUnknown,  // 1: the method
    BitmapTooManyColours,      // 1: colours claimed, 2: bits per pixel
    BitmapPixelsPastEnd,       // 1: bytes needed, 2: their offset, 3: bytes there
    BitmapPixelsCutShort,
    BitmapDataOffsetOutside,  // 1: the offset
    BitmapRleOffPicture,
    BitmapRleNoEnd,
    BitmapRleCutMove,
    BitmapRleCutRun,
    PictureTooLarge,  // file, text: the decoder's limit
    PictureDamaged,   // file, other: the format, text: the decoder's finding
    PictureUnknown,   // file
    // A picture that cannot be taken as drawn: file the picture (filled in by the front end),
    // 1, 2 the tile's column and row, text its colours, cause one of the tile's faults below.
    PictureNotAsDrawn,
    TileTooManyColours,
    TileColourOffLevel,
    TileLinesMixed,
    TileFifthLine,
    TileBackdropNotShared,
    TileLineSearchLimit,  // 3: the search's steps
    Count
};

extern const ErrorDomain PictureErrors;
constexpr const ErrorDomain& ReasonDomain(PictureReason) {
    return PictureErrors;
}

}  // namespace kestrane
