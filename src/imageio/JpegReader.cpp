// JPEG pictures through libjpeg. Its messages are kept for our own line and never printed;
// a warning (data that end early or break the format) refuses the picture, since libjpeg
// would fill what is missing with grey.
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "imageio/PictureReaders.h"
#include "picture/Picture.h"

namespace kestrane::imageio {

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands its address back to the handlers
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endsEarly;
};

JpegErrors& ErrorsOf(j_common_ptr info) {
    return *reinterpret_cast<JpegErrors*>(info->err);
}

[[noreturn]] void Stop(j_common_ptr info) {
    JpegErrors& errors = ErrorsOf(info);
    errors.endsEarly = info->err->msg_code == JWRN_JPEG_EOF;
    info->err->format_message(info, errors.message);
    std::longjmp(errors.jump, 1);
}

void OnError(j_common_ptr info) {
    Stop(info);
}

// Level -1 is a warning about damaged data; higher levels are traces.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0) Stop(info);
}

void OnOutput(j_common_ptr) {}

// Each step that can fail jumps back into a function of its own that owns nothing with a
// destructor, so that the jump skips none.
bool Create(jpeg_decompress_struct* info, JpegErrors& errors, std::span<const uint8_t> bytes) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    return true;
}

bool ReadHeader(jpeg_decompress_struct* info, JpegErrors& errors) {
    if (setjmp(errors.jump)) return false;
    jpeg_read_header(info, TRUE);
    return true;
}

bool Start(jpeg_decompress_struct* info, JpegErrors& errors) {
    if (setjmp(errors.jump)) return false;
    // CMYK stays CMYK (libjpeg does not turn it into RGB); everything else becomes RGB.
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(info);
    return true;
}

bool ReadRows(jpeg_decompress_struct* info, JpegErrors& errors, uint8_t* pixels, size_t stride) {
    if (setjmp(errors.jump)) return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = pixels + stride * info->output_scanline;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

class JpegReader {
  public:
    explicit JpegReader(std::span<const uint8_t> bytes) {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = &OnError;
        errors_.manager.emit_message = &OnMessage;
        errors_.manager.output_message = &OnOutput;
        if (!Create(&info_, errors_, bytes)) Fail();
    }
    ~JpegReader() { jpeg_destroy_decompress(&info_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    Bitmap Read() {
        if (!ReadHeader(&info_, errors_)) Fail();
        RequireReadableSize("JPEG", info_.image_width, info_.image_height);
        if (!Start(&info_, errors_)) Fail();
        const int width = static_cast<int>(info_.output_width);
        const int height = static_cast<int>(info_.output_height);
        const int channels = info_.output_components;
        if (channels != 3 && channels != 4)
            throw DecodeError(DecodeError::Cause::Damaged, "JPEG", "its colour layout cannot be read");
        const size_t stride = static_cast<size_t>(width) * channels;
        std::vector<uint8_t> pixels(stride * height);
        if (!ReadRows(&info_, errors_, pixels.data(), stride)) Fail();

        Bitmap bitmap(width, height, PixelFormat::Bpp24);
        for (int y = 0; y < height; ++y) {
            const uint8_t* p = pixels.data() + stride * y;
            for (int x = 0; x < width; ++x, p += channels) {
                uint32_t r = p[0], g = p[1], b = p[2];
                if (channels == 4) {
                    // Adobe's inverted CMYK, as Qt's reader takes it.
                    const uint32_t k = p[3];
                    r = r * k / 255;
                    g = g * k / 255;
                    b = b * k / 255;
                }
                bitmap.SetRawPixel(x, y, (r << 16) | (g << 8) | b);
            }
        }
        return bitmap;
    }

  private:
    [[noreturn]] void Fail() const {
        throw DecodeError(DecodeError::Cause::Damaged, "JPEG",
                          errors_.endsEarly ? "it ends early" : std::string(errors_.message));
    }

    jpeg_decompress_struct info_{};
    JpegErrors errors_{};
};

}  // namespace

Bitmap ReadJpeg(std::span<const uint8_t> bytes) {
    return JpegReader(bytes).Read();
}

}  // namespace kestrane::imageio
