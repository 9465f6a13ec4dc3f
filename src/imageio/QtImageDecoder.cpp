#include "imageio/QtImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <limits>
#include <optional>

#include "picture/Picture.h"

namespace kestrane {

namespace {

// Same limits as our own BMP reader, checked before Qt allocates the picture.
constexpr int MaxSide = 16384;
constexpr int64_t MaxPixels = 64ll * 1024 * 1024;

std::optional<Bitmap> DecodeWithQt(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide ||
                           static_cast<int64_t>(size.width()) * size.height() > MaxPixels)) {
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() > MaxSide || image.height() > MaxSide) return std::nullopt;

    const bool alpha = image.hasAlphaChannel();
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    Bitmap bitmap(image.width(), image.height(), alpha ? PixelFormat::Bpp32 : PixelFormat::Bpp24);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) bitmap.SetRawPixel(x, y, line[x] & 0x00FFFFFFu);
    }
    return bitmap;
}

}  // namespace

void RegisterQtImageDecoder() {
    SetImageDecoder(&DecodeWithQt);
}

}  // namespace kestrane
