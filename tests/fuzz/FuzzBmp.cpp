// libFuzzer target for the BMP reader: any bytes must either give a picture or be refused
// with Error(InvalidGraphic); a picture read must survive writing and reading back, and the
// 16-colour preparation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture/BmpFile.h"
#include "picture/Picture.h"
#include "util/Error.h"

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A few bytes of run-length data may describe a picture of up to 64 Mi pixels, which the
// reader accepts. Filling such pictures would take the fuzzer's time from the parsing it is
// here to explore; the size limits themselves are covered by the unit tests.
bool ClaimsHugeCompressedPicture(const uint8_t* data, size_t size) {
    if (size < 34 || U32(data + 14) == 12) return false;
    const int64_t width = static_cast<int32_t>(U32(data + 18));
    const int64_t height = static_cast<int32_t>(U32(data + 22));
    const uint32_t compression = U32(data + 30);
    return (compression == 1 || compression == 2) && std::llabs(width) * std::llabs(height) > (1 << 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    if (ClaimsHugeCompressedPicture(data, size)) return 0;
    Bitmap bitmap;
    try {
        bitmap = ReadBmp(std::span<const uint8_t>(data, size));
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::InvalidGraphic) std::abort();
        return 0;
    }
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) std::abort();
    if (static_cast<int64_t>(bitmap.Width()) * bitmap.Height() > (1 << 16)) return 0;
    if (!(ReadBmp(WriteBmp(bitmap)) == bitmap)) std::abort();
    PictureOptions options;
    options.greyscale = (size & 1) != 0;
    options.transparentNumber = 1 + static_cast<int>(size % 16);
    const PreparedPicture prepared = PreparePicture(bitmap, options);
    if (prepared.bitmap.Format() != PixelFormat::Bpp4 || prepared.bitmap.ColorTable().size() != 16) std::abort();
    EncodeWorkingCopy(prepared.bitmap);
    return 0;
}
