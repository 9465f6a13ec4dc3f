#include "imageio/ImageDecoders.h"

#include <optional>
#include <string_view>

#include "imageio/PictureReaders.h"

namespace kestrane {

// The format is told by the first bytes, whatever the file's name says.
std::optional<Bitmap> DecodeOtherPicture(std::span<const uint8_t> bytes) {
    const char* format = imageio::PictureFormatOf(bytes);
    if (!format) return std::nullopt;
    const std::string_view name(format);
    if (name == "PNG") return imageio::ReadPng(bytes);
    if (name == "JPEG") return imageio::ReadJpeg(bytes);
    return imageio::ReadGif(bytes);
}

}  // namespace kestrane
