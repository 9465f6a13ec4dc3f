// PNG pictures through libpng, with its messages kept for our own line: libpng never
// prints, and a file that ends early or whose data break the format is refused.
#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "imageio/PictureReaders.h"
#include "picture/Picture.h"

namespace kestrane::imageio {

namespace {

struct PngSource {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    std::string failure;  // the first error, in libpng's words or ours
};

void ReadSource(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes.size() - source->at) png_error(png, "it ends early");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

void OnError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    if (source->failure.empty()) source->failure = message;
    png_longjmp(png, 1);
}

// Warnings are about ancillary data (a colour profile, a text chunk) that libpng then
// ignores: the picture itself is whole.
void OnWarning(png_structp, png_const_charp) {}

// Each step that can fail jumps back into a function of its own that owns nothing with a
// destructor, so that the jump skips none.
bool ReadHeader(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

// 8 bits per channel, RGB or RGBA: palettes and low-depth greys expanded, a transparent
// colour made an alpha channel, 16-bit channels rounded to 8, greys made RGB. No gamma
// correction: the stored values are the picture, as Qt's reader takes them. Each pixel
// takes four bytes laid out as the bitmap's 0x00RRGGBB in memory (RGB given a zero filler,
// alpha in the top byte, cleared after), so that rows are read straight into the bitmap.
bool ChooseOutput(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// A palette picture's indices, one byte a pixel, to be kept beside its colours.
bool ChooseIndexedOutput(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Reads every row, then the chunks after the pixels up to the end mark.
bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

class PngReader {
  public:
    explicit PngReader(std::span<const uint8_t> bytes) {
        source_.bytes = bytes;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source_, &OnError, &OnWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) throw std::bad_alloc();
        png_set_read_fn(png_, &source_, &ReadSource);
        // Any size the format allows reaches our own limit, which says "too large".
        png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    Bitmap Read() {
        if (!ReadHeader(png_, info_)) Fail();
        RequireReadableSize("PNG", png_get_image_width(png_, info_), png_get_image_height(png_, info_));
        if (png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE) return ReadIndexed();
        if (!ChooseOutput(png_, info_)) Fail();
        const int width = static_cast<int>(png_get_image_width(png_, info_));
        const int height = static_cast<int>(png_get_image_height(png_, info_));
        const bool alpha = (png_get_color_type(png_, info_) & PNG_COLOR_MASK_ALPHA) != 0;
        if (png_get_channels(png_, info_) != 4 || png_get_rowbytes(png_, info_) != static_cast<size_t>(width) * 4)
            throw DecodeError(DecodeError::Cause::Damaged, "PNG", "its pixel layout cannot be read");
        Bitmap bitmap(width, height, alpha ? PixelFormat::Bpp32 : PixelFormat::Bpp24);
        std::vector<png_bytep> rows(height);
        for (int y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(bitmap.MutableRow(y));
        if (!ReadRows(png_, rows.data())) Fail();
        if (alpha) {
            for (int y = 0; y < height; ++y) {
                uint32_t* row = bitmap.MutableRow(y);
                for (int x = 0; x < width; ++x) row[x] &= 0xFFFFFFu;
            }
        }
        return bitmap;
    }

  private:
    // The rows, each of the given length, or DecodeError when libpng's layout differs.
    std::vector<uint8_t> ReadPixels(size_t stride, int height) {
        if (png_get_rowbytes(png_, info_) != stride)
            throw DecodeError(DecodeError::Cause::Damaged, "PNG", "its pixel layout cannot be read");
        std::vector<uint8_t> pixels(stride * height);
        std::vector<png_bytep> rows(height);
        for (int y = 0; y < height; ++y) rows[y] = pixels.data() + stride * y;
        if (!ReadRows(png_, rows.data())) Fail();
        return pixels;
    }

    // Colours as before (RGB, or RGBA with a transparency chunk), and the file's indices
    // and palette kept with them. An index past the palette shows black, as libpng's
    // expansion does.
    Bitmap ReadIndexed() {
        if (!ChooseIndexedOutput(png_, info_)) Fail();
        const int width = static_cast<int>(png_get_image_width(png_, info_));
        const int height = static_cast<int>(png_get_image_height(png_, info_));
        std::vector<uint8_t> indices = ReadPixels(static_cast<size_t>(width), height);
        png_colorp entries = nullptr;
        int count = 0;
        std::vector<Rgb> palette;
        if (png_get_PLTE(png_, info_, &entries, &count) == PNG_INFO_PLTE) {
            for (int i = 0; i < count; ++i) palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
        }
        const uint8_t top = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
        if (palette.size() <= top) palette.resize(size_t{top} + 1);
        const bool alpha = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
        Bitmap bitmap(width, height, alpha ? PixelFormat::Bpp32 : PixelFormat::Bpp24);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, palette[indices[static_cast<size_t>(y) * width + x]]);
        }
        bitmap.KeepFileIndices(std::move(indices), std::move(palette));
        return bitmap;
    }

    [[noreturn]] void Fail() const {
        throw DecodeError(DecodeError::Cause::Damaged, "PNG",
                          source_.failure.empty() ? "libpng stopped" : source_.failure);
    }

    PngSource source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

Bitmap ReadPng(std::span<const uint8_t> bytes) {
    return PngReader(bytes).Read();
}

}  // namespace kestrane::imageio
