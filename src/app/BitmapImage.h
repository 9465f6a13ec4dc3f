#pragma once

#include <QImage>

#include "picture/Bitmap.h"

namespace kestrane::app {

// A core picture as a Qt image, for the labels that show pictures.
inline QImage ToQImage(const Bitmap& picture) {
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.Width(); ++x) {
            const Rgb c = picture.GetPixel(x, y);
            line[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return image;
}

}  // namespace kestrane::app
