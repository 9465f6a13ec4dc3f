#include "picture/PictureReasons.h"

namespace kestrane {

namespace {

#define KESTRANE_WORDS(id) static_cast<uint16_t>(PictureReason::id), #id

constexpr ReasonWords Words[] = {
    {KESTRANE_WORDS(PictureSizeWrong), "The image {file} is {1}x{2} pixels; it should be 320x224 pixels.",
     NamesFile},
    {KESTRANE_WORDS(NoPixels), "The picture has no pixels to convert."},
    {KESTRANE_WORDS(PixelDataShort), "The pixel data holds {1} {1:byte|bytes} instead of {2}."},
    {KESTRANE_WORDS(NoPixelMap), "Only a 4-bit picture of 320x224 pixels has a pixel map."},
    {KESTRANE_WORDS(NoLineExtension), "Only a 320x224 picture of 2 to 4 palette lines has a line extension."},
    {KESTRANE_WORDS(NotIndexed), "Only an indexed picture can be shown through a palette."},
    {KESTRANE_WORDS(PixelPastPalette), "A pixel names palette entry {1}; a palette line has 16."},
    {KESTRANE_WORDS(BitmapFileTooLarge), "The picture is too large for a bitmap file."},
    {KESTRANE_WORDS(BitmapEndsInside), "the file ends inside {part}"},
    {KESTRANE_WORDS(BitmapMaskPastPixel), "its {part} reaches past the {1} bits of a pixel"},
    {KESTRANE_WORDS(BitmapMaskNotOneRun), "its {part} is not one run of bits"},
    {KESTRANE_WORDS(BitmapNoSignature), "it does not start with the bitmap signature \"BM\""},
    {KESTRANE_WORDS(BitmapHeaderSizeUnknown),
     "its header size of {1} {1:byte|bytes} belongs to no known bitmap format"},
    {KESTRANE_WORDS(BitmapSizeEmpty), "its size of {1}x{2} pixels is empty"},
    {KESTRANE_WORDS(BitmapSizeTooLarge), "its size of {1}x{2} pixels is larger than this program reads"},
    {KESTRANE_WORDS(BitmapDepthUnknown), "its {1} bits per pixel is not a bitmap format"},
    {KESTRANE_WORDS(BitmapOs2Compression),
     "it uses an OS/2 compression method (Huffman or RLE24) this program does not read"},
    {KESTRANE_WORDS(BitmapRle8Depth), "it is RLE8 compressed with {1} bits per pixel instead of 8"},
    {KESTRANE_WORDS(BitmapRle4Depth), "it is RLE4 compressed with {1} bits per pixel instead of 4"},
    {KESTRANE_WORDS(BitmapBitFieldsDepth),
     "it has bit-field masks with {1} bits per pixel instead of 16 or 32"},
    {KESTRANE_WORDS(BitmapEmbeddedPicture),
     "its pixels are JPEG or PNG data, which this program does not read inside a bitmap"},
    {KESTRANE_WORDS(BitmapCompressionUnknown), "its compression method {1} is unknown"},
    {KESTRANE_WORDS(BitmapTooManyColours), "it claims {1} colours, more than {2}-bit pixels can use"},
    {KESTRANE_WORDS(BitmapPixelsPastEnd),
     "its pixel data runs past the end of the file ({1} {1:byte|bytes} from offset {2}, {3} there)"},
    {KESTRANE_WORDS(BitmapPixelsCutShort), "its pixel data runs past the end of the file"},
    {KESTRANE_WORDS(BitmapDataOffsetOutside),
     "its pixel data offset {1} lies outside the pixel data area of the file"},
    {KESTRANE_WORDS(BitmapRleOffPicture), "its compressed pixel data runs off the picture"},
    {KESTRANE_WORDS(BitmapRleNoEnd), "its compressed pixel data ends before the end-of-picture mark"},
    {KESTRANE_WORDS(BitmapRleCutMove), "its compressed pixel data ends inside a move"},
    {KESTRANE_WORDS(BitmapRleCutRun), "its compressed pixel data ends inside a literal run"},
    {KESTRANE_WORDS(PictureTooLarge), "{file} is too large: {text}.", NamesFile},
    {KESTRANE_WORDS(PictureDamaged), "{file} is a damaged {other} picture: {text}.", NamesFile},
    {KESTRANE_WORDS(PictureUnknown), "{file} is not a picture file that can be read.", NamesFile},
    {KESTRANE_WORDS(PictureNotAsDrawn),
     "The picture {file} cannot be taken as drawn: its 8x8 tile in column {1}, row {2} (counted from 0; "
     "colours "
     "{text}) {cause}.",
     NamesFile},
    {KESTRANE_WORDS(TileTooManyColours), "has more than 16 colours"},
    {KESTRANE_WORDS(TileColourOffLevel), "has a colour that is not one of the console's 512"},
    {KESTRANE_WORDS(TileLinesMixed), "takes its colours from more than one palette line"},
    {KESTRANE_WORDS(TileFifthLine), "would need a fifth palette line"},
    {KESTRANE_WORDS(TileBackdropNotShared),
     "needs entry 0 of its line for another colour than line 0's entry 0, the backdrop"},
    {KESTRANE_WORDS(TileLineSearchLimit),
     "would need a fifth palette line as far as the search went: it stopped at its limit of {3} steps, and "
     "the picture may fit in four all the same"},
};
#undef KESTRANE_WORDS

static_assert(WordsFollowCodes(Words, static_cast<size_t>(PictureReason::Count)),
              "the words must follow PictureReason");

}  // namespace

constinit const ErrorDomain PictureErrors{"PictureReason", Words};

}  // namespace kestrane
