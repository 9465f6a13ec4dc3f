// GIF pictures through giflib: the first frame, as it shows on the logical screen. The
// whole file is walked to its trailer, so a file that ends early is refused even when
// its first frame is whole.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "imageio/PictureReaders.h"
#include "picture/Picture.h"

namespace kestrane::imageio {

namespace {

struct GifSource {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

int ReadSource(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), source->bytes.size() - source->at);
    std::memcpy(out, source->bytes.data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

[[noreturn]] void Fail(int code) {
    // giflib names a screen descriptor it could not read in full "not detected".
    const bool endsEarly =
        code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON || code == D_GIF_ERR_NO_SCRN_DSCR;
    const char* text = GifErrorString(code);
    throw DecodeError(DecodeError::Cause::Damaged, "GIF",
                      endsEarly ? "it ends early"
                      : text    ? text
                                : "giflib error " + std::to_string(code));
}

// Transparent pixels read as white, as Qt's reader gives them without their alpha.
constexpr uint32_t TransparentPixel = 0xFFFFFF;

class GifReader {
  public:
    explicit GifReader(std::span<const uint8_t> bytes) {
        source_.bytes = bytes;
        int error = 0;
        gif_ = DGifOpen(&source_, &ReadSource, &error);
        if (!gif_) Fail(error);
    }
    ~GifReader() { DGifCloseFile(gif_, nullptr); }
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;

    Bitmap Read() {
        std::optional<Bitmap> first;
        int transparent = NO_TRANSPARENT_COLOR;  // of the graphic control block before the first frame
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        do {
            Check(DGifGetRecordType(gif_, &type));
            if (type == IMAGE_DESC_RECORD_TYPE) {
                Check(DGifGetImageDesc(gif_));
                if (first) {
                    SkipFrame();
                } else {
                    first = ReadFirstFrame(transparent);
                }
            } else if (type == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                Check(DGifGetExtension(gif_, &code, &block));
                if (code == GRAPHICS_EXT_FUNC_CODE && block && !first) {
                    GraphicsControlBlock control;
                    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                        transparent = control.TransparentColor;
                }
                while (block) Check(DGifGetExtensionNext(gif_, &block));
            }
        } while (type != TERMINATE_RECORD_TYPE);
        if (!first) throw DecodeError(DecodeError::Cause::Damaged, "GIF", "it has no picture in it");
        return std::move(*first);
    }

  private:
    void Check(int result) const {
        if (result == GIF_ERROR) Fail(gif_->Error);
    }

    Bitmap ReadFirstFrame(int transparent) {
        const GifImageDesc& frame = gif_->Image;
        const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif_->SColorMap;
        if (!colors) throw DecodeError(DecodeError::Cause::Damaged, "GIF", "it has no colour table");
        const int64_t right = int64_t{frame.Left} + frame.Width;
        const int64_t bottom = int64_t{frame.Top} + frame.Height;
        RequireReadableSize("GIF", frame.Width, frame.Height);
        RequireReadableSize("GIF", std::max<int64_t>(gif_->SWidth, right),
                            std::max<int64_t>(gif_->SHeight, bottom));
        const int width = static_cast<int>(std::max<int64_t>(gif_->SWidth, right));
        const int height = static_cast<int>(std::max<int64_t>(gif_->SHeight, bottom));

        auto colorOf = [&](int index) -> uint32_t {
            if (index == transparent) return TransparentPixel;
            if (index < 0 || index >= colors->ColorCount) return 0;  // past the table: black
            const GifColorType& c = colors->Colors[index];
            return (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
        };
        // Around the frame, the screen's background colour.
        const uint32_t background = gif_->SColorMap ? colorOf(gif_->SBackGroundColor) : 0;
        Bitmap bitmap(width, height,
                      transparent == NO_TRANSPARENT_COLOR ? PixelFormat::Bpp24 : PixelFormat::Bpp32);
        if (frame.Left != 0 || frame.Top != 0 || right != width || bottom != height) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) bitmap.SetRawPixel(x, y, background);
        }

        // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2,
        // then every 2nd from 1.
        std::vector<int> order;
        order.reserve(frame.Height);
        if (frame.Interlace) {
            const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < frame.Height; y += steps[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < frame.Height; ++y) order.push_back(y);
        }
        std::vector<GifPixelType> line(frame.Width);
        for (int y : order) {
            Check(DGifGetLine(gif_, line.data(), frame.Width));
            for (int x = 0; x < frame.Width; ++x)
                bitmap.SetRawPixel(frame.Left + x, frame.Top + y, colorOf(line[x]));
        }
        return bitmap;
    }

    // A later frame's data, read without decoding it.
    void SkipFrame() {
        int codeSize = 0;
        GifByteType* block = nullptr;
        Check(DGifGetCode(gif_, &codeSize, &block));
        while (block) Check(DGifGetCodeNext(gif_, &block));
    }

    GifSource source_;
    GifFileType* gif_ = nullptr;
};

}  // namespace

Bitmap ReadGif(std::span<const uint8_t> bytes) {
    return GifReader(bytes).Read();
}

}  // namespace kestrane::imageio
