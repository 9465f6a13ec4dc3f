// libFuzzer target for the pixel map that Convert bmp to bin makes of the picture a file
// gives: a picture the BMP reader takes becomes a 35840-byte pixel map when it is 4-bit and
// 320x224, and is refused with Error(WrongInput) otherwise; the bytes themselves taken as
// pixel data give a pixel map, or a refusal when they are too few.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture/BmpFile.h"
#include "picture/PixelMap.h"
#include "util/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    const std::span<const uint8_t> bytes(data, size);
    const bool keep = (size & 1) != 0;
    try {
        if (PixelDataToPixelMap(bytes, keep).size() != static_cast<size_t>(PixelMapSize)) std::abort();
        if (size < static_cast<size_t>(PixelDataSize)) std::abort();
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::WrongInput || size >= static_cast<size_t>(PixelDataSize)) std::abort();
    }
    Bitmap picture;
    try {
        picture = ReadBmp(bytes);
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::InvalidGraphic) std::abort();
        return 0;
    }
    const bool fits = picture.Format() == PixelFormat::Bpp4 && picture.Width() == 320 && picture.Height() == 224;
    try {
        if (PictureToPixelMap(picture, keep).size() != static_cast<size_t>(PixelMapSize) || !fits) std::abort();
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::WrongInput || fits) std::abort();
    }
    return 0;
}
