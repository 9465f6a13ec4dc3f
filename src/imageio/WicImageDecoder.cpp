// The Windows Imaging Component as the core's decoder for PNG, JPEG and GIF, from the bytes
// the core has already read. A file of these formats that Windows cannot decode whole is
// refused as damaged.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "imageio/ImageDecoders.h"
#include "imageio/PictureHeader.h"
#include "imageio/WicSupport.h"
#include "picture/Picture.h"

namespace kestrane {

namespace {

using imageio::Com;
using imageio::ComScope;

bool SameFormat(const WICPixelFormatGUID& a, const WICPixelFormatGUID& b) {
    return IsEqualGUID(a, b) != 0;
}

// Whether the frame carries transparency: a format with an alpha channel, or a colour
// table with a transparent entry (GIF, indexed PNG). Such pictures become 32-bit
// bitmaps, the others 24-bit, as with Qt's readers.
bool HasAlpha(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
    WICPixelFormatGUID format{};
    if (FAILED(frame->GetPixelFormat(&format))) return false;
    for (const WICPixelFormatGUID& alpha :
         {GUID_WICPixelFormat32bppBGRA, GUID_WICPixelFormat32bppRGBA, GUID_WICPixelFormat32bppPBGRA,
          GUID_WICPixelFormat32bppPRGBA, GUID_WICPixelFormat64bppRGBA, GUID_WICPixelFormat64bppBGRA,
          GUID_WICPixelFormat64bppPRGBA, GUID_WICPixelFormat16bppBGRA5551, GUID_WICPixelFormat128bppRGBAFloat}) {
        if (SameFormat(format, alpha)) return true;
    }
    for (const WICPixelFormatGUID& indexed : {GUID_WICPixelFormat1bppIndexed, GUID_WICPixelFormat2bppIndexed,
                                              GUID_WICPixelFormat4bppIndexed, GUID_WICPixelFormat8bppIndexed}) {
        if (!SameFormat(format, indexed)) continue;
        Com<IWICPalette> palette;
        BOOL alpha = FALSE;
        if (SUCCEEDED(factory->CreatePalette(palette.out())) && SUCCEEDED(frame->CopyPalette(palette.get())) &&
            SUCCEEDED(palette->HasAlpha(&alpha))) {
            return alpha != FALSE;
        }
    }
    return false;
}

// A palette PNG's indices and palette, kept beside its colours (Bitmap::FileIndices) as
// libpng's reader keeps them. When Windows gives either no way, the colours alone remain.
void KeepPaletteIndices(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, Bitmap& bitmap) {
    WICPixelFormatGUID format{};
    if (FAILED(frame->GetPixelFormat(&format))) return;
    int bits = 0;
    const std::pair<WICPixelFormatGUID, int> indexed[] = {{GUID_WICPixelFormat1bppIndexed, 1},
                                                          {GUID_WICPixelFormat2bppIndexed, 2},
                                                          {GUID_WICPixelFormat4bppIndexed, 4},
                                                          {GUID_WICPixelFormat8bppIndexed, 8}};
    for (const auto& [guid, depth] : indexed) {
        if (SameFormat(format, guid)) bits = depth;
    }
    Com<IWICPalette> palette;
    UINT count = 0;
    if (bits == 0 || FAILED(factory->CreatePalette(palette.out())) || FAILED(frame->CopyPalette(palette.get())) ||
        FAILED(palette->GetColorCount(&count)) || count == 0) {
        return;
    }
    std::vector<WICColor> colors(count);
    UINT got = 0;
    if (FAILED(palette->GetColors(count, colors.data(), &got))) return;
    const size_t width = static_cast<size_t>(bitmap.Width());
    const size_t stride = (width * bits + 7) / 8;
    std::vector<uint8_t> packed(stride * bitmap.Height());
    if (FAILED(frame->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(packed.size()), packed.data())))
        return;
    // Pixels are packed from the highest bits of each byte down.
    std::vector<uint8_t> indices(width * bitmap.Height());
    for (size_t y = 0; y < static_cast<size_t>(bitmap.Height()); ++y) {
        for (size_t x = 0; x < width; ++x) {
            const size_t bit = x * bits;
            const int shift = 8 - bits - static_cast<int>(bit % 8);
            indices[y * width + x] = static_cast<uint8_t>((packed[y * stride + bit / 8] >> shift) & ((1 << bits) - 1));
        }
    }
    std::vector<Rgb> rgb;
    for (UINT i = 0; i < got; ++i) {
        rgb.push_back({static_cast<uint8_t>(colors[i] >> 16), static_cast<uint8_t>(colors[i] >> 8),
                       static_cast<uint8_t>(colors[i])});
    }
    const uint8_t top = *std::max_element(indices.begin(), indices.end());
    if (rgb.size() <= top) rgb.resize(size_t{top} + 1);
    bitmap.KeepFileIndices(std::move(indices), std::move(rgb));
}

std::string Reason(HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(result));
    return std::string("Windows cannot decode it (0x") + code + ")";
}

}  // namespace

std::optional<Bitmap> DecodeOtherPicture(std::span<const uint8_t> bytes) {
    const char* format = imageio::PictureFormatOf(bytes);
    if (!format) return std::nullopt;
    auto damaged = [&](HRESULT result) { return DecodeError(DecodeError::Cause::Damaged, format, Reason(result)); };
    if (bytes.size() > std::numeric_limits<DWORD>::max()) {
        throw DecodeError(DecodeError::Cause::TooLarge, format, "the file is larger than this program reads");
    }
    // The header's size first, so that a picture too large is not called damaged by Windows.
    if (const auto declared = imageio::DeclaredPictureSize(bytes, format))
        imageio::RequireReadableSize(format, declared->first, declared->second);
    ComScope com;
    Com<IWICImagingFactory> factory;
    HRESULT result = imageio::CreateWicFactory(factory);
    if (FAILED(result)) throw damaged(result);
    Com<IWICStream> stream;
    if (FAILED(result = factory->CreateStream(stream.out())) ||
        FAILED(result = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                                     static_cast<DWORD>(bytes.size())))) {
        throw damaged(result);
    }
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    if (FAILED(result = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                         decoder.out())) ||
        FAILED(result = decoder->GetFrame(0, frame.out()))) {
        throw damaged(result);
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(result = frame->GetSize(&width, &height))) throw damaged(result);
    imageio::RequireReadableSize(format, width, height);
    const bool alpha = HasAlpha(factory.get(), frame.get());

    // Every format converts to 32-bit BGRA, 16-bit PNGs included (24-bit BGR does not
    // take those everywhere).
    Com<IWICBitmapSource> converted;
    if (FAILED(result = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), converted.out()))) {
        throw damaged(result);
    }
    const UINT stride = width * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
    if (FAILED(result = converted->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data()))) {
        throw damaged(result);
    }
    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), alpha ? PixelFormat::Bpp32 : PixelFormat::Bpp24);
    for (UINT y = 0; y < height; ++y) {
        const uint8_t* line = pixels.data() + static_cast<size_t>(y) * stride;
        for (UINT x = 0; x < width; ++x) {
            const uint8_t* bgra = line + x * 4;
            bitmap.SetRawPixel(static_cast<int>(x), static_cast<int>(y),
                               (uint32_t{bgra[2]} << 16) | (uint32_t{bgra[1]} << 8) | bgra[0]);
        }
    }
    if (std::string_view(format) == "PNG") KeepPaletteIndices(factory.get(), frame.get(), bitmap);
    return bitmap;
}

}  // namespace kestrane
