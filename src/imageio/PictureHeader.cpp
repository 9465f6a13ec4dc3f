#include "imageio/PictureHeader.h"

#include <algorithm>
#include <string>

#include "picture/Picture.h"
#include "util/ByteAccess.h"

namespace kestrane::imageio {

namespace {

bool StartsWith(std::span<const uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

int64_t Big16(std::span<const uint8_t> bytes, size_t at) {
    return ReadBE16(bytes, static_cast<int64_t>(at));
}

}  // namespace

const char* PictureFormatOf(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return "PNG";
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return "JPEG";
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return "GIF";
    return nullptr;
}

std::optional<std::pair<int64_t, int64_t>> DeclaredPictureSize(std::span<const uint8_t> bytes,
                                                               std::string_view format) {
    if (format == "PNG") {
        if (bytes.size() < 24) return std::nullopt;
        return std::pair{int64_t{ReadBE32(bytes, 16)}, int64_t{ReadBE32(bytes, 20)}};
    }
    if (format == "GIF") {
        if (bytes.size() < 10) return std::nullopt;
        return std::pair{int64_t{ReadLE16(bytes, 6)}, int64_t{ReadLE16(bytes, 8)}};
    }
    if (format != "JPEG") return std::nullopt;
    // The segments up to the first frame header (SOF0 to SOF15 but DHT, JPG, DAC).
    size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (at + 9 > bytes.size()) return std::nullopt;
            return std::pair{Big16(bytes, at + 7), Big16(bytes, at + 5)};
        }
        at += 2 + static_cast<size_t>(Big16(bytes, at + 2));
    }
    return std::nullopt;
}

void RequireReadableSize(std::string_view format, int64_t width, int64_t height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0)
        throw DecodeError(DecodeError::Cause::Damaged, std::string(format), "its size of " + size + " pixels is empty");
    if (!PictureSizeReadable(width, height)) {
        throw DecodeError(DecodeError::Cause::TooLarge, std::string(format),
                          "its size of " + size + " pixels is larger than this program reads");
    }
}

}  // namespace kestrane::imageio
