#include "ScreenModel.h"

#include <array>
#include <sstream>

namespace kestrane::e2e {

int MednafenLevel(int nibble) {
    return (nibble & 0xE) * 17;
}

int BlastemLevel(int nibble) {
    static constexpr std::array<int, 8> Levels{0, 49, 87, 119, 146, 174, 206, 255};
    return Levels[(nibble >> 1) & 7];
}

namespace {

// The four-line extension behind the tiles: "KPL4", version 1, a zero byte, palette lines
// 1 to 3 (48 big-endian words) from byte 6, then 2 bits a tile from byte 102, tile 4k in
// bits 7-6 of byte k.
constexpr size_t TileBytes = 35840;
constexpr size_t ExtensionSize = 512;

bool HasLineExtension(std::span<const uint8_t> pixelMap) {
    if (pixelMap.size() < TileBytes + ExtensionSize) return false;
    const uint8_t* extension = pixelMap.data() + TileBytes;
    return extension[0] == 'K' && extension[1] == 'P' && extension[2] == 'L' && extension[3] == '4' &&
           extension[4] == 1;
}

}  // namespace

QImage PredictIntroScreen(std::span<const uint8_t> pixelMap, std::span<const uint8_t> palette, int step,
                          int (*level)(int)) {
    const int limit = 2 * step;
    const bool fourLines = HasLineExtension(pixelMap);
    auto colourOf = [&](const uint8_t* word) {
        const int value = (word[0] << 8) | word[1];
        auto faded = [&](int shift) { return level(std::min((value >> shift) & 0xE, limit)); };
        return qRgb(faded(0), faded(4), faded(8));
    };
    std::array<std::array<QRgb, 16>, 4> colours{};
    for (int entry = 0; entry < 16; ++entry) colours[0][entry] = colourOf(&palette[2 * entry]);
    if (fourLines) {
        for (int line = 1; line < 4; ++line) {
            for (int entry = 0; entry < 16; ++entry) {
                colours[line][entry] = colourOf(&pixelMap[TileBytes + 6 + 32 * (line - 1) + 2 * entry]);
            }
        }
    }
    QImage screen(320, 224, QImage::Format_RGB32);
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int tile = 40 * (y / 8) + x / 8;
            const size_t offset = 32 * static_cast<size_t>(tile) + 4 * (y % 8) + (x % 8) / 2;
            const int index = (x % 2 == 0) ? pixelMap[offset] >> 4 : pixelMap[offset] & 0x0F;
            int line = 0;
            if (fourLines) line = (pixelMap[TileBytes + 102 + tile / 4] >> (6 - 2 * (tile % 4))) & 3;
            // Colour 0 of every line is transparent: the backdrop, line 0's colour 0, shows.
            screen.setPixel(x, y, index == 0 ? colours[0][0] : colours[line][index]);
        }
    }
    return screen;
}

QImage SolidScreen(QRgb colour) {
    QImage screen(320, 224, QImage::Format_RGB32);
    screen.fill(colour);
    return screen;
}

QImage BandsScreen(const std::vector<QRgb>& bands) {
    QImage screen(320, 224, QImage::Format_RGB32);
    const int height = 224 / static_cast<int>(bands.size());
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x)
            screen.setPixel(x, y, bands[std::min<size_t>(y / height, bands.size() - 1)]);
    }
    return screen;
}

int64_t CountDifferences(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return static_cast<int64_t>(std::max(a.width() * a.height(), b.width() * b.height()));
    int64_t count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    }
    return count;
}

std::string FirstDifference(const QImage& actual, const QImage& expected) {
    std::ostringstream text;
    if (actual.size() != expected.size()) {
        text << "size " << actual.width() << "x" << actual.height() << " instead of " << expected.width()
             << "x" << expected.height();
        return text.str();
    }
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb got = actual.pixel(x, y), want = expected.pixel(x, y);
            if ((got & 0xFFFFFF) != (want & 0xFFFFFF)) {
                text << "pixel (" << x << ", " << y << ") is " << qRed(got) << "," << qGreen(got) << ","
                     << qBlue(got) << " instead of " << qRed(want) << "," << qGreen(want) << ","
                     << qBlue(want);
                return text.str();
            }
        }
    }
    return {};
}

std::string Describe(const std::vector<Segment>& segments) {
    std::ostringstream text;
    for (const Segment& segment : segments) {
        text << segment.what << "@" << segment.first << "x" << segment.count << " ";
    }
    return text.str();
}

}  // namespace kestrane::e2e
