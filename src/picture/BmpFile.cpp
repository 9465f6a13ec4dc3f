#include "picture/BmpFile.h"

#include <bit>
#include <string>

#include "picture/LittleEndian.h"
#include "picture/PictureReasons.h"
#include "util/Error.h"

namespace kestrane {

namespace {

constexpr int64_t MaxSide = 16384;
constexpr int64_t MaxPixels = 64ll * 1024 * 1024;
constexpr uint64_t FileHeaderSize = 14;
constexpr uint64_t InfoHeaderSize = 40;

enum class Coding { Rgb, Rle8, Rle4, BitFields };

[[noreturn]] void Refuse(ErrorReason reason, ErrorFacts facts = {}) {
    throw Error(ErrorKind::InvalidGraphic, reason, std::move(facts));
}

// One colour channel of a bit-field pixel.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

Channel ChannelOf(uint32_t mask, int bitsPerPixel, FilePart name) {
    if (mask == 0) return {};
    if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) {
        Refuse(PictureReason::BitmapMaskPastPixel, {.number1 = bitsPerPixel, .part = name});
    }
    Channel c{mask, std::countr_zero(mask), std::popcount(mask)};
    if (std::countr_one(mask >> c.shift) != c.bits) {
        Refuse(PictureReason::BitmapMaskNotOneRun, {.part = name});
    }
    return c;
}

// A channel value widened (or narrowed) to 8 bits: narrower values repeat their bits,
// so a full 5-bit value gives 255; wider ones keep their top 8 bits.
uint8_t ChannelValue(uint32_t pixel, const Channel& c) {
    if (c.bits == 0) return 0;
    const uint32_t v = (pixel & c.mask) >> c.shift;
    if (c.bits >= 8) return static_cast<uint8_t>(v >> (c.bits - 8));
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << c.bits) | v;
        filled += c.bits;
    }
    return static_cast<uint8_t>(out >> (filled - 8));
}

struct Header {
    uint64_t headerSize = 0;
    bool core = false;
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    Coding coding = Coding::Rgb;
    uint32_t colorsUsed = 0;
    uint64_t dataOffset = 0;
    uint64_t tableOffset = 0;  // the colour table follows the header and any separate masks
    uint32_t masks[3] = {0, 0, 0};
};

Header ReadHeader(const LittleEndianReader& in) {
    Header h;
    if (in.Size() < 2 || in.U8(0, FilePart::FileHeader) != 'B' || in.U8(1, FilePart::FileHeader) != 'M') {
        Refuse(PictureReason::BitmapNoSignature);
    }
    h.dataOffset = in.U32(10, FilePart::FileHeader);
    h.headerSize = in.U32(14, FilePart::BitmapHeader);
    switch (h.headerSize) {
        case 12:   // BITMAPCOREHEADER (OS/2 1.x)
        case 40:   // BITMAPINFOHEADER
        case 52:   // with RGB masks
        case 56:   // with RGBA masks
        case 64:   // OS/2 2.x
        case 108:  // BITMAPV4HEADER
        case 124:  // BITMAPV5HEADER
            break;
        default:
            Refuse(PictureReason::BitmapHeaderSizeUnknown, {.number1 = static_cast<int64_t>(h.headerSize)});
    }
    in.Require(FileHeaderSize, h.headerSize, FilePart::BitmapHeader);
    h.core = h.headerSize == 12;
    uint32_t compression = 0;
    if (h.core) {
        h.width = in.U16(18, FilePart::BitmapHeader);
        h.height = in.U16(20, FilePart::BitmapHeader);
        h.bitsPerPixel = in.U16(24, FilePart::BitmapHeader);
    } else {
        h.width = in.I32(18, FilePart::BitmapHeader);
        const int64_t height = in.I32(22, FilePart::BitmapHeader);
        h.topDown = height < 0;
        h.height = h.topDown ? -height : height;
        h.bitsPerPixel = in.U16(28, FilePart::BitmapHeader);
        compression = in.U32(30, FilePart::BitmapHeader);
        h.colorsUsed = in.U32(46, FilePart::BitmapHeader);
    }
    if (h.width <= 0 || h.height <= 0)
        Refuse(PictureReason::BitmapSizeEmpty, {.number1 = h.width, .number2 = h.height});
    if (h.width > MaxSide || h.height > MaxSide || h.width * h.height > MaxPixels) {
        Refuse(PictureReason::BitmapSizeTooLarge, {.number1 = h.width, .number2 = h.height});
    }
    const int bpp = h.bitsPerPixel;
    const bool bppKnown = h.core ? (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24)
                                 : (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32);
    if (!bppKnown) Refuse(PictureReason::BitmapDepthUnknown, {.number1 = bpp});

    h.tableOffset = FileHeaderSize + h.headerSize;
    if (h.headerSize == 64 && (compression == 3 || compression == 4)) {
        Refuse(PictureReason::BitmapOs2Compression);
    }
    switch (compression) {
        case 0:
            h.coding = Coding::Rgb;
            break;
        case 1:
            if (bpp != 8)
                Refuse(PictureReason::BitmapRle8Depth, {.number1 = bpp});
            h.coding = Coding::Rle8;
            break;
        case 2:
            if (bpp != 4)
                Refuse(PictureReason::BitmapRle4Depth, {.number1 = bpp});
            h.coding = Coding::Rle4;
            break;
        case 3:
        case 6:  // BI_ALPHABITFIELDS: a fourth mask, for alpha, which a picture here does not use
            if (bpp != 16 && bpp != 32) {
                Refuse(PictureReason::BitmapBitFieldsDepth, {.number1 = bpp});
            }
            h.coding = Coding::BitFields;
            if (h.headerSize == InfoHeaderSize) {
                const uint64_t maskBytes = compression == 6 ? 16 : 12;
                in.Require(h.tableOffset, maskBytes, FilePart::BitFieldMasks);
                h.tableOffset += maskBytes;
            }
            for (int i = 0; i < 3; ++i) h.masks[i] = in.U32(54 + 4 * i, FilePart::BitFieldMasks);
            break;
        case 4:
        case 5:
            Refuse(PictureReason::BitmapEmbeddedPicture);
        default:
            Refuse(PictureReason::BitmapCompressionUnknown, {.number1 = compression});
    }
    if (h.coding == Coding::Rgb && bpp == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.coding == Coding::Rgb && bpp == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }
    return h;
}

std::vector<Rgb> ReadColorTable(const LittleEndianReader& in, const Header& h) {
    if (h.bitsPerPixel > 8) return {};
    const uint32_t capacity = 1u << h.bitsPerPixel;
    const uint32_t count = h.colorsUsed == 0 ? capacity : h.colorsUsed;
    if (count > capacity) {
        Refuse(PictureReason::BitmapTooManyColours,
               {.number1 = static_cast<int64_t>(count), .number2 = h.bitsPerPixel});
    }
    const uint64_t entrySize = h.core ? 3 : 4;
    auto bytes = in.Bytes(h.tableOffset, count * entrySize, FilePart::ColourTable);
    std::vector<Rgb> table(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = &bytes[i * entrySize];
        table[i] = {e[2], e[1], e[0]};
    }
    return table;
}

void ReadUncompressed(const LittleEndianReader& in, const Header& h, Bitmap& bitmap) {
    const auto width = static_cast<uint64_t>(h.width);
    const auto height = static_cast<uint64_t>(h.height);
    const uint64_t rowBytes = (width * h.bitsPerPixel + 7) / 8;
    const uint64_t stride = (width * h.bitsPerPixel + 31) / 32 * 4;
    // The last row's padding is often left out; the pixels themselves must all be there.
    const uint64_t needed = stride * (height - 1) + rowBytes;
    if (!in.Holds(h.dataOffset, needed)) {
        Refuse(PictureReason::BitmapPixelsPastEnd,
               {.number1 = static_cast<int64_t>(needed),
                .number2 = static_cast<int64_t>(h.dataOffset),
                .number3 = static_cast<int64_t>(in.Size() - h.dataOffset)});
    }
    auto data = in.Bytes(h.dataOffset, needed, FilePart::PixelData);

    const Channel red = ChannelOf(h.masks[0], h.bitsPerPixel, FilePart::RedMask);
    const Channel green = ChannelOf(h.masks[1], h.bitsPerPixel, FilePart::GreenMask);
    const Channel blue = ChannelOf(h.masks[2], h.bitsPerPixel, FilePart::BlueMask);
    const PixelFormat format = bitmap.Format();

    for (uint64_t s = 0; s < height; ++s) {
        const uint8_t* row = &data[s * stride];
        const int y = static_cast<int>(h.topDown ? s : height - 1 - s);
        for (uint64_t x = 0; x < width; ++x) {
            uint32_t value = 0;
            switch (h.bitsPerPixel) {
                case 1:
                    value = (row[x / 8] >> (7 - x % 8)) & 1;
                    break;
                case 4:
                    value = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
                    break;
                case 8:
                    value = row[x];
                    break;
                case 24: {
                    const uint8_t* p = &row[3 * x];
                    value = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
                    break;
                }
                case 16:
                case 32: {
                    const uint8_t* p = &row[x * (h.bitsPerPixel / 8)];
                    const uint32_t raw = h.bitsPerPixel == 16
                                             ? uint32_t{p[0]} | uint32_t{p[1]} << 8
                                             : uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                                   uint32_t{p[3]} << 24;
                    if (format == PixelFormat::Bpp15) {
                        value = raw & 0x7FFF;
                    } else if (format == PixelFormat::Bpp16) {
                        value = raw;
                    } else {
                        value = uint32_t{ChannelValue(raw, red)} << 16 |
                                uint32_t{ChannelValue(raw, green)} << 8 | ChannelValue(raw, blue);
                    }
                    break;
                }
            }
            bitmap.SetRawPixel(static_cast<int>(x), y, value);
        }
    }
}

void ReadRunLength(std::span<const uint8_t> file, const Header& h, Bitmap& bitmap) {
    const bool fourBits = h.coding == Coding::Rle4;
    const int64_t width = h.width;
    const int64_t height = h.height;
    const uint64_t end = file.size();
    uint64_t pos = h.dataOffset;
    int64_t x = 0;
    int64_t s = 0;  // stored row
    // Pixels past the end of a row are dropped, as Windows does: some encoders compress the
    // row padding too. Pixels below the last row mean a broken stream.
    auto put = [&](uint32_t index) {
        if (s >= height) Refuse(PictureReason::BitmapRleOffPicture);
        if (x < width) {
            bitmap.SetRawPixel(static_cast<int>(x), static_cast<int>(h.topDown ? s : height - 1 - s), index);
        }
        ++x;
    };
    for (;;) {
        if (end - pos < 2) Refuse(PictureReason::BitmapRleNoEnd);
        const uint8_t count = file[pos];
        const uint8_t value = file[pos + 1];
        pos += 2;
        if (count > 0) {  // a run of one index, or for RLE4 of two alternating ones
            for (int i = 0; i < count; ++i) put(fourBits ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        } else if (value == 0) {  // end of line
            x = 0;
            ++s;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // move right and down
            if (end - pos < 2) Refuse(PictureReason::BitmapRleCutMove);
            x += file[pos];
            s += file[pos + 1];
            pos += 2;
        } else {  // `value` literal indexes, padded to an even number of bytes
            const uint64_t bytes = fourBits ? (value + 1u) / 2 : value;
            if (end - pos < bytes) Refuse(PictureReason::BitmapRleCutRun);
            for (int i = 0; i < value; ++i) {
                put(fourBits ? (file[pos + i / 2] >> (i % 2 == 0 ? 4 : 0)) & 15 : file[pos + i]);
            }
            pos += bytes + (bytes & 1);
            if (pos > end) pos = end;
        }
    }
}

PixelFormat FormatOf(const Header& h) {
    switch (h.bitsPerPixel) {
        case 1:
            return PixelFormat::Bpp1;
        case 4:
            return PixelFormat::Bpp4;
        case 8:
            return PixelFormat::Bpp8;
        case 16:
            if (h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F)
                return PixelFormat::Bpp15;
            if (h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F)
                return PixelFormat::Bpp16;
            return PixelFormat::Bpp24;  // other masks: their colours, widened to 8 bits
        case 24:
            return PixelFormat::Bpp24;
        default:
            return PixelFormat::Bpp32;
    }
}

}  // namespace

Bitmap ReadBmp(std::span<const uint8_t> file) {
    const LittleEndianReader in(file);
    const Header h = ReadHeader(in);
    std::vector<Rgb> table = ReadColorTable(in, h);
    if (h.dataOffset < FileHeaderSize + h.headerSize || h.dataOffset >= in.Size()) {
        Refuse(PictureReason::BitmapDataOffsetOutside, {.number1 = static_cast<int64_t>(h.dataOffset)});
    }
    if (h.coding == Coding::Rgb || h.coding == Coding::BitFields) {
        // Checked before the picture is allocated, so a short file never costs a large allocation.
        const uint64_t rowBytes = (static_cast<uint64_t>(h.width) * h.bitsPerPixel + 7) / 8;
        if (!in.Holds(h.dataOffset, rowBytes)) Refuse(PictureReason::BitmapPixelsCutShort);
    }
    Bitmap bitmap(static_cast<int>(h.width), static_cast<int>(h.height), FormatOf(h), std::move(table));
    if (h.coding == Coding::Rle4 || h.coding == Coding::Rle8) {
        ReadRunLength(file, h, bitmap);
    } else {
        ReadUncompressed(in, h, bitmap);
    }
    return bitmap;
}

std::vector<uint8_t> WriteBmp(const Bitmap& bitmap) {
    const PixelFormat format = bitmap.Format();
    const int bpp = BitsPerPixel(format);
    const auto width = static_cast<uint64_t>(bitmap.Width());
    const auto height = static_cast<uint64_t>(bitmap.Height());
    const uint64_t stride = (width * bpp + 31) / 32 * 4;
    const uint64_t imageSize = stride * height;
    const bool bitFields = format == PixelFormat::Bpp16;
    const uint64_t tableBytes = IsIndexed(format) ? 4 * bitmap.ColorTable().size() : (bitFields ? 12 : 0);
    const uint64_t dataOffset = FileHeaderSize + InfoHeaderSize + tableBytes;
    const uint64_t fileSize = dataOffset + imageSize;
    if (fileSize > 0xFFFFFFFFu) throw Error(ErrorKind::TooBig, PictureReason::BitmapFileTooLarge);

    std::vector<uint8_t> out;
    out.reserve(fileSize);
    LittleEndianWriter w(out);
    w.U8('B');
    w.U8('M');
    w.U32(static_cast<uint32_t>(fileSize));
    w.U32(0);
    w.U32(static_cast<uint32_t>(dataOffset));
    w.U32(InfoHeaderSize);
    w.U32(static_cast<uint32_t>(width));
    w.U32(static_cast<uint32_t>(height));  // positive: bottom-up
    w.U16(1);
    w.U16(bpp);
    w.U32(bitFields ? 3 : 0);
    w.U32(static_cast<uint32_t>(imageSize));
    w.U32(0);  // horizontal resolution: not given
    w.U32(0);  // vertical resolution: not given
    w.U32(IsIndexed(format) ? static_cast<uint32_t>(bitmap.ColorTable().size()) : 0);
    w.U32(0);  // every colour is important
    if (IsIndexed(format)) {
        for (const Rgb& c : bitmap.ColorTable()) {
            w.U8(c.b);
            w.U8(c.g);
            w.U8(c.r);
            w.U8(0);
        }
    } else if (bitFields) {
        w.U32(0xF800);
        w.U32(0x07E0);
        w.U32(0x001F);
    }
    for (uint64_t s = 0; s < height; ++s) {
        const int y = static_cast<int>(height - 1 - s);
        const size_t rowStart = out.size();
        out.resize(rowStart + stride, 0);
        uint8_t* row = &out[rowStart];
        for (uint64_t x = 0; x < width; ++x) {
            const uint32_t v = bitmap.RawPixel(static_cast<int>(x), y);
            switch (format) {
                case PixelFormat::Bpp1:
                    row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8));
                    break;
                case PixelFormat::Bpp4:
                    row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 == 0 ? 4 : 0));
                    break;
                case PixelFormat::Bpp8:
                    row[x] = static_cast<uint8_t>(v);
                    break;
                case PixelFormat::Bpp15:
                case PixelFormat::Bpp16:
                    row[2 * x] = static_cast<uint8_t>(v);
                    row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                case PixelFormat::Bpp24:
                    row[3 * x] = static_cast<uint8_t>(v);
                    row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                    row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                    break;
                case PixelFormat::Bpp32:
                    row[4 * x] = static_cast<uint8_t>(v);
                    row[4 * x + 1] = static_cast<uint8_t>(v >> 8);
                    row[4 * x + 2] = static_cast<uint8_t>(v >> 16);
                    break;
            }
        }
    }
    return out;
}

}  // namespace kestrane
