// Pictures the auto palette tests share, drawn from formulas.
#pragma once

#include <cmath>
#include <cstdint>

#include "picture/Bitmap.h"
#include "picture/ColorSpace.h"
#include "picture/Picture.h"

namespace kestrane::test_pictures {

// Hue across, lightness down to 1 - darkening at the bottom: every region of colour
// space at once, many hues as a plasma or a colourful logo has.
inline Bitmap Rainbow(int width = PictureWidth, int height = PictureHeight, double darkening = 1.0) {
    Bitmap bitmap(width, height, PixelFormat::Bpp24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double h = 6.0 * x / width, v = 1.0 - darkening * y / height;
            const double f = h - std::floor(h);
            const double rgb[6][3] = {{1, f, 0},     {1 - f, 1, 0}, {0, 1, f},
                                      {0, 1 - f, 1}, {f, 0, 1},     {1, 0, 1 - f}};
            const auto& c = rgb[static_cast<int>(h) % 6];
            auto component = [&](double k) { return static_cast<uint8_t>(std::lround(255 * k * v)); };
            bitmap.SetPixel(x, y, {component(c[0]), component(c[1]), component(c[2])});
        }
    }
    return bitmap;
}

// Black at the left to white at the right.
inline Bitmap GreyRamp(int width = PictureWidth, int height = PictureHeight) {
    Bitmap bitmap(width, height, PixelFormat::Bpp24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto g = static_cast<uint8_t>(x * 255 / (width - 1));
            bitmap.SetPixel(x, y, {g, g, g});
        }
    }
    return bitmap;
}

// The mean CIEDE2000 difference between a picture and what is shown of it.
inline double MeanDifference(const Bitmap& source, const Bitmap& shown) {
    double sum = 0;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            sum += Ciede2000(CieLabOf(source.GetPixel(x, y)), CieLabOf(shown.GetPixel(x, y)));
    return sum / (static_cast<double>(source.Width()) * source.Height());
}

}  // namespace kestrane::test_pictures
