#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrane::e2e {

// Output level of a colour-word component (its 4-bit field) in an emulator: the console
// uses the upper three bits only.
int MednafenLevel(int nibble);  // (nibble & 0xE) x 17
int BlastemLevel(int nibble);   // 0, 49, 87, 119, 146, 174, 206, 255

// What the intro shows at fade step `step` (0 black to 7 the palette itself) for a
// pixel map (1120 tiles, tile n at column n mod 40, row n div 40) and palette line 0
// (32 bytes, big-endian colour words), through the given level table. A pixel map with
// the four-line extension behind its tiles gives each tile its line, lines 1 to 3 coming
// from the extension; colour 0 of every line shows the backdrop, line 0's colour 0.
QImage PredictIntroScreen(std::span<const uint8_t> pixelMap, std::span<const uint8_t> palette, int step,
                          int (*level)(int) = MednafenLevel);

QImage SolidScreen(QRgb colour);
// Horizontal bands of equal height, top to bottom.
QImage BandsScreen(const std::vector<QRgb>& bands);

// Number of pixels that differ (images of different sizes differ everywhere).
int64_t CountDifferences(const QImage& a, const QImage& b);
// The first differing pixel with both colours, for failure messages; empty when equal.
std::string FirstDifference(const QImage& actual, const QImage& expected);

// One stretch of consecutive frames that look the same.
struct Segment {
    std::string what;  // the name of the known screen, or "other"
    int first = 0;
    int count = 0;
};

struct KnownScreen {
    std::string name;
    QImage image;
};

// Names each frame by the first known screen it equals pixel for pixel and joins
// equal neighbours.
template <typename FrameSource>
std::vector<Segment> Timeline(const FrameSource& frames, int count, const std::vector<KnownScreen>& known) {
    std::vector<Segment> segments;
    for (int index = 0; index < count; ++index) {
        const QImage frame = frames(index);
        std::string what = "other";
        for (const KnownScreen& screen : known) {
            if (frame == screen.image) {
                what = screen.name;
                break;
            }
        }
        if (!segments.empty() && segments.back().what == what) {
            ++segments.back().count;
        } else {
            segments.push_back({what, index, 1});
        }
    }
    return segments;
}

// "black@0x4 step1@4x1 ..." for messages.
std::string Describe(const std::vector<Segment>& segments);

}  // namespace kestrane::e2e
