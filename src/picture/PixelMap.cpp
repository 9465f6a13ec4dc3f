#include "picture/PixelMap.h"

#include <algorithm>
#include <string>

#include "picture/LittleEndian.h"
#include "picture/PictureReasons.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/WritePlan.h"

namespace kestrane {

namespace {
constexpr int BytesPerRow = 160;
constexpr int Bands = 28;
constexpr int TilesPerBand = 40;
}  // namespace

std::vector<uint8_t> PixelDataToPixelMap(std::span<const uint8_t> pixelData, bool keepColorNumbers) {
    if (pixelData.size() < static_cast<size_t>(PixelDataSize)) {
        throw Error(ErrorKind::WrongInput, PictureReason::PixelDataShort,
                    {.number1 = static_cast<int64_t>(pixelData.size()), .number2 = PixelDataSize});
    }
    // By default every byte is complemented: colour n becomes 15 - n.
    const uint8_t flip = keepColorNumbers ? 0x00 : 0xFF;
    std::vector<uint8_t> map(PixelMapSize);
    size_t out = 0;
    for (int band = 0; band < Bands; ++band) {
        const size_t bandStart = static_cast<size_t>(band) * 8 * BytesPerRow;
        for (int tile = 0; tile < TilesPerBand; ++tile) {
            for (int row = 0; row < 8; ++row) {
                const size_t in = bandStart + row * BytesPerRow + 4 * tile;
                for (int b = 0; b < 4; ++b) map[out++] = pixelData[in + b] ^ flip;
            }
        }
    }
    return map;
}

std::vector<uint8_t> PictureToPixelMap(const Bitmap& picture, bool keepColorNumbers) {
    if (picture.Format() != PixelFormat::Bpp4 || picture.Width() != 320 || picture.Height() != 224) {
        throw Error(ErrorKind::WrongInput, PictureReason::NoPixelMap);
    }
    // The working copy's pixel bytes: its stored rows run from the picture's top row down.
    std::vector<uint8_t> pixelData(PixelDataSize);
    for (int y = 0; y < 224; ++y) {
        for (int c = 0; c < BytesPerRow; ++c) {
            pixelData[y * BytesPerRow + c] = static_cast<uint8_t>((picture.RawPixel(2 * c, y) & 15) << 4 |
                                                                  (picture.RawPixel(2 * c + 1, y) & 15));
        }
    }
    return PixelDataToPixelMap(pixelData, keepColorNumbers);
}

}  // namespace kestrane
