// PNG files without a compression library (the web build has none): the rows go into
// stored deflate blocks. Larger than libpng's files, with the same pixels.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "imageio/PngEncoder.h"
#include "util/Crc32.h"

namespace kestrane {

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view kind, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), kind.begin(), kind.end());
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(std::span<const uint8_t>(out).subspan(start)));
}

}  // namespace

std::vector<uint8_t> EncodePng(const Bitmap& bitmap) {
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // Each row: filter type 0 (none), then R, G, B, or a palette index.
    const bool indexed = IsIndexed(bitmap.Format());
    std::vector<uint8_t> rows;
    rows.reserve((static_cast<size_t>(width) * (indexed ? 1 : 3) + 1) * height);
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            if (indexed) {
                rows.push_back(static_cast<uint8_t>(bitmap.RawPixel(x, y)));
                continue;
            }
            const Rgb c = bitmap.GetPixel(x, y);
            rows.insert(rows.end(), {c.r, c.g, c.b});
        }
    }

    std::vector<uint8_t> zlib{0x78, 0x01};
    size_t at = 0;
    do {
        const size_t size = std::min<size_t>(rows.size() - at, 65535);
        const bool last = at + size == rows.size();
        zlib.push_back(last ? 1 : 0);
        zlib.insert(zlib.end(), {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                 static_cast<uint8_t>(~size), static_cast<uint8_t>(~size >> 8)});
        zlib.insert(zlib.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                    rows.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < rows.size());
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(zlib, b << 16 | a);

    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    // 8 bits, RGB (2) or palette (3), no interlace.
    header.insert(header.end(), {8, static_cast<uint8_t>(indexed ? 3 : 2), 0, 0, 0});

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    if (indexed) {
        std::vector<uint8_t> palette;
        for (const Rgb c : PngPaletteOf(bitmap)) palette.insert(palette.end(), {c.r, c.g, c.b});
        PutChunk(png, "PLTE", palette);
    }
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace kestrane
