// The web build's picture readers: the pixels the browser decoded, taken as libpng, libjpeg
// and giflib give them elsewhere (RGB; 32 bits when the file has transparency; a GIF's
// transparent colour white, the screen's background colour around its first frame), with
// the same size limit, checked on the header before the browser is asked.
#include "imageio/BrowserPictures.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "imageio/PictureReaders.h"
#include "picture/Picture.h"
#include "util/ByteAccess.h"

namespace kestrane::imageio {

namespace {

constexpr uint32_t GifTransparentPixel = 0xFFFFFF;

std::vector<std::pair<std::vector<uint8_t>, BrowserPicture>>& Pictures() {
    static std::vector<std::pair<std::vector<uint8_t>, BrowserPicture>> pictures;
    return pictures;
}

// Whether a PNG has an alpha channel or a transparent colour (tRNS before the pixels): the
// native reader then makes a 32-bit bitmap.
bool PngHasTransparency(std::span<const uint8_t> bytes) {
    if (bytes.size() > 25 && (bytes[25] == 4 || bytes[25] == 6)) return true;
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const size_t length = ReadBE32(bytes, static_cast<int64_t>(at));
        const std::string_view kind(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        if (kind == "tRNS") return true;
        if (kind == "IDAT" || length > bytes.size()) return false;
        at += 12 + length;
    }
    return false;
}

// What giflib's reader takes from a GIF besides the first frame's pixels: the transparent
// colour (of the last graphic control block before the frame), and the frame's place on the
// screen, around which it paints the screen's background colour where a browser leaves
// transparent pixels.
struct GifFacts {
    bool transparent = false;
    int64_t left = 0, top = 0, width = 0, height = 0;  // the first frame; 0 wide when not found
    uint32_t background = 0;
};

GifFacts ReadGifFacts(std::span<const uint8_t> bytes) {
    GifFacts facts;
    if (bytes.size() < 13) return facts;
    size_t at = 13;
    const size_t tableSize = (bytes[10] & 0x80) ? size_t{3} << ((bytes[10] & 7) + 1) : 0;
    const std::span<const uint8_t> table = bytes.subspan(at, std::min(tableSize, bytes.size() - at));
    at += tableSize;
    int transparentIndex = -1;
    while (at + 2 <= bytes.size() && bytes[at] == 0x21) {
        const uint8_t label = bytes[at + 1];
        at += 2;
        if (label == 0xF9 && at + 5 <= bytes.size() && bytes[at] >= 4)
            transparentIndex = (bytes[at + 1] & 1) ? bytes[at + 4] : -1;
        while (at < bytes.size() && bytes[at] != 0) at += 1 + size_t{bytes[at]};
        ++at;
    }
    facts.transparent = transparentIndex >= 0;
    if (at + 9 <= bytes.size() && bytes[at] == 0x2C) {
        auto little16 = [&](size_t i) { return int64_t{ReadLE16(bytes, static_cast<int64_t>(i))}; };
        facts.left = little16(at + 1);
        facts.top = little16(at + 3);
        facts.width = little16(at + 5);
        facts.height = little16(at + 7);
    }
    if (tableSize > 0) {
        const int index = bytes[11];
        if (index == transparentIndex) {
            facts.background = GifTransparentPixel;
        } else if (static_cast<size_t>(index) * 3 + 3 <= table.size()) {
            facts.background =
                uint32_t{table[index * 3]} << 16 | uint32_t{table[index * 3 + 1]} << 8 | table[index * 3 + 2];
        }
    }
    return facts;
}

Bitmap ReadBrowserPicture(const char* format, std::span<const uint8_t> bytes) {
    if (const auto declared = DeclaredPictureSize(bytes, format))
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

    const bool gif = std::string_view(format) == "GIF";
    const GifFacts facts = gif ? ReadGifFacts(bytes) : GifFacts{};
    const bool transparency =
        gif ? facts.transparent : std::string_view(format) == "PNG" && PngHasTransparency(bytes);
    auto inFrame = [&](int x, int y) {
        return facts.width == 0 || (x >= facts.left && x < facts.left + facts.width && y >= facts.top &&
                                    y < facts.top + facts.height);
    };
    Bitmap bitmap(width, height, transparency ? PixelFormat::Bpp32 : PixelFormat::Bpp24);
    const uint8_t* p = picture.rgba.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 4) {
            uint32_t color = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            if (gif && !inFrame(x, y)) {
                color = facts.background;
            } else if (gif && transparency && p[3] == 0) {
                color = GifTransparentPixel;
            }
            bitmap.SetRawPixel(x, y, color);
        }
    }
    return bitmap;
}

}  // namespace

bool BrowserShouldDecode(std::span<const uint8_t> bytes) {
    const char* format = PictureFormatOf(bytes);
    if (!format) return false;
    const auto declared = DeclaredPictureSize(bytes, format);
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
