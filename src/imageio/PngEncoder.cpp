// PNG files through libpng, built in memory; libpng's messages are kept, never printed.
#include "imageio/PngEncoder.h"

#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "imageio/ImageIoReasons.h"
#include "util/Error.h"

namespace kestrane {

namespace {

struct PngTarget {
    std::vector<uint8_t> bytes;
    std::string failure;
};

void WriteTarget(png_structp png, png_bytep data, size_t count) {
    auto& bytes = static_cast<PngTarget*>(png_get_io_ptr(png))->bytes;
    bytes.insert(bytes.end(), data, data + count);
}

void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    if (target->failure.empty()) target->failure = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Owns nothing with a destructor, so that libpng's error jump skips none.
// A palette (at most 256 entries) makes a palette PNG, one byte a pixel.
bool WriteRows(png_structp png, png_infop info, int width, int height, png_bytepp rows,
               const std::vector<png_color>& palette) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, palette.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Bitmap& bitmap) {
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const bool indexed = IsIndexed(bitmap.Format());
    const size_t bytesPerPixel = indexed ? 1 : 3;
    std::vector<png_color> palette;
    if (indexed) {
        for (const Rgb c : PngPaletteOf(bitmap)) palette.push_back({c.r, c.g, c.b});
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bytesPerPixel);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = rows[y] = pixels.data() + static_cast<size_t>(width) * bytesPerPixel * y;
        for (int x = 0; x < width; ++x) {
            if (indexed) {
                *p++ = static_cast<uint8_t>(bitmap.RawPixel(x, y));
                continue;
            }
            const Rgb c = bitmap.GetPixel(x, y);
            *p++ = c.r;
            *p++ = c.g;
            *p++ = c.b;
        }
    }
    PngTarget target;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, &OnError, &OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info) {
        png_set_write_fn(png, &target, &WriteTarget, &Flush);
        written = WriteRows(png, info, width, height, rows.data(), palette);
    }
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw Error(ErrorKind::Io, ImageIoReason::PngFailed,
                    {.text = target.failure.empty() ? std::string("out of memory") : target.failure});
    }
    return std::move(target.bytes);
}

}  // namespace kestrane
