#include "imageio/ImageDecoders.h"

#include <algorithm>
#include <optional>
#include <string>

#include "imageio/PictureReaders.h"
#include "picture/Picture.h"

namespace kestrane {

namespace imageio {

void RequireReadableSize(const char* format, int64_t width, int64_t height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0)
        throw DecodeError(DecodeError::Cause::Damaged, format, "its size of " + size + " pixels is empty");
    if (!PictureSizeReadable(width, height)) {
        throw DecodeError(DecodeError::Cause::TooLarge, format,
                          "its size of " + size + " pixels is larger than this program reads");
    }
}

}  // namespace imageio

namespace {

bool StartsWith(std::span<const uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

}  // namespace

// The format is told by the first bytes, whatever the file's name says.
std::optional<Bitmap> DecodeOtherPicture(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return imageio::ReadPng(bytes);
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return imageio::ReadJpeg(bytes);
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return imageio::ReadGif(bytes);
    return std::nullopt;
}

}  // namespace kestrane
