// The web build's picture readers: the pixels the browser decoded, taken as libpng, libjpeg
// and giflib give them elsewhere (RGB; 32 bits when the file has transparency; a GIF's
// transparent colour white), with the same size limit, checked on the header before the
// browser is asked.
#include "imageio/BrowserPictures.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "imageio/PictureReaders.h"
#include "picture/Picture.h"

namespace kestrane::imageio {

namespace {

constexpr uint32_t GifTransparentPixel = 0xFFFFFF;

std::vector<std::pair<std::vector<uint8_t>, BrowserPicture>>& Pictures() {
    static std::vector<std::pair<std::vector<uint8_t>, BrowserPicture>> pictures;
    return pictures;
}

bool StartsWith(std::span<const uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

const char* FormatOf(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return "PNG";
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return "JPEG";
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return "GIF";
    return nullptr;
}

int64_t Big16(std::span<const uint8_t> bytes, size_t at) {
    return int64_t{bytes[at]} << 8 | bytes[at + 1];
}

// The size a header declares; nothing when the header is cut before it.
std::optional<std::pair<int64_t, int64_t>> DeclaredSize(std::span<const uint8_t> bytes,
                                                        std::string_view format) {
    if (format == "PNG") {
        if (bytes.size() < 24) return std::nullopt;
        return std::pair{Big16(bytes, 16) << 16 | Big16(bytes, 18),
                         Big16(bytes, 20) << 16 | Big16(bytes, 22)};
    }
    if (format == "GIF") {
        if (bytes.size() < 10) return std::nullopt;
        return std::pair{int64_t{bytes[7]} << 8 | bytes[6], int64_t{bytes[9]} << 8 | bytes[8]};
    }
    // JPEG: the segments up to the first frame header (SOF0 to SOF15 but DHT, JPG, DAC).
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

// Whether the native reader makes a 32-bit bitmap: a PNG with an alpha channel or a
// transparent colour (tRNS before the pixels), a GIF whose first frame has a transparent
// colour (the last graphic control block before it).
bool HasTransparency(std::span<const uint8_t> bytes, std::string_view format) {
    if (format == "PNG") {
        if (bytes.size() > 25 && (bytes[25] == 4 || bytes[25] == 6)) return true;
        size_t at = 8;
        while (at + 8 <= bytes.size()) {
            const size_t length = static_cast<size_t>(Big16(bytes, at) << 16 | Big16(bytes, at + 2));
            const std::string_view kind(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
            if (kind == "tRNS") return true;
            if (kind == "IDAT" || length > bytes.size()) return false;
            at += 12 + length;
        }
        return false;
    }
    if (format != "GIF" || bytes.size() < 13) return false;
    size_t at = 13;
    if (bytes[10] & 0x80) at += 3u << ((bytes[10] & 7) + 1);
    bool transparent = false;
    while (at + 2 <= bytes.size() && bytes[at] == 0x21) {
        const uint8_t label = bytes[at + 1];
        at += 2;
        if (label == 0xF9 && at + 2 <= bytes.size() && bytes[at] >= 4) transparent = (bytes[at + 1] & 1) != 0;
        while (at < bytes.size() && bytes[at] != 0) at += 1 + size_t{bytes[at]};
        ++at;
    }
    return transparent;
}

Bitmap ReadBrowserPicture(const char* format, std::span<const uint8_t> bytes) {
    if (const auto declared = DeclaredSize(bytes, format))
        RequireReadableSize(format, declared->first, declared->second);
    const auto& pictures = Pictures();
    const auto found = std::find_if(pictures.begin(), pictures.end(), [&](const auto& entry) {
        return std::equal(entry.first.begin(), entry.first.end(), bytes.begin(), bytes.end());
    });
    if (found == pictures.end())
        throw DecodeError(DecodeError::Cause::Damaged, format, "the browser was not asked to decode it");
    const BrowserPicture& picture = found->second;
    if (!picture.failure.empty()) throw DecodeError(DecodeError::Cause::Damaged, format, picture.failure);
    RequireReadableSize(format, picture.width, picture.height);
    const int width = static_cast<int>(picture.width);
    const int height = static_cast<int>(picture.height);
    if (picture.rgba.size() != static_cast<size_t>(width) * height * 4)
        throw DecodeError(DecodeError::Cause::Damaged, format,
                          "its pixels did not come whole from the browser");

    const bool transparency = HasTransparency(bytes, format);
    const bool gif = std::string_view(format) == "GIF";
    Bitmap bitmap(width, height, transparency ? PixelFormat::Bpp32 : PixelFormat::Bpp24);
    const uint8_t* p = picture.rgba.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 4) {
            const uint32_t color = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            bitmap.SetRawPixel(x, y, gif && transparency && p[3] == 0 ? GifTransparentPixel : color);
        }
    }
    return bitmap;
}

}  // namespace

bool BrowserShouldDecode(std::span<const uint8_t> bytes) {
    const char* format = FormatOf(bytes);
    if (!format) return false;
    const auto declared = DeclaredSize(bytes, format);
    return !declared || (declared->first > 0 && declared->second > 0 &&
                         PictureSizeReadable(declared->first, declared->second));
}

void AddBrowserPicture(std::span<const uint8_t> bytes, BrowserPicture picture) {
    Pictures().emplace_back(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::move(picture));
}

void ClearBrowserPictures() {
    Pictures().clear();
}

Bitmap ReadPng(std::span<const uint8_t> bytes) {
    return ReadBrowserPicture("PNG", bytes);
}

Bitmap ReadJpeg(std::span<const uint8_t> bytes) {
    return ReadBrowserPicture("JPEG", bytes);
}

Bitmap ReadGif(std::span<const uint8_t> bytes) {
    return ReadBrowserPicture("GIF", bytes);
}

}  // namespace kestrane::imageio
