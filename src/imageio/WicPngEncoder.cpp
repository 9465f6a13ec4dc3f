// The preview's PNG writer on Windows: the Windows Imaging Component's PNG encoder, into
// a stream in memory.
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imageio/ImageIoReasons.h"
#include "imageio/PngEncoder.h"
#include "imageio/WicSupport.h"
#include "util/Error.h"

namespace kestrane {

using imageio::Com;
using imageio::ComScope;

std::vector<uint8_t> EncodePng(const Bitmap& bitmap) {
    auto fail = [](HRESULT result) {
        char code[16];
        std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(result));
        return Error(ErrorKind::Io, ImageIoReason::PngFailed,
                     {.text = std::string("the PNG encoder of Windows failed (0x") + code + ")"});
    };
    ComScope com;
    Com<IWICImagingFactory> factory;
    HRESULT result = imageio::CreateWicFactory(factory);
    if (FAILED(result)) throw fail(result);

    const UINT width = static_cast<UINT>(bitmap.Width());
    const UINT height = static_cast<UINT>(bitmap.Height());
    // An indexed picture goes in as 8-bit indices with its palette, any other as BGR.
    const bool indexed = IsIndexed(bitmap.Format());
    const UINT stride = width * (indexed ? 1 : 3);
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            if (indexed) {
                pixels[static_cast<size_t>(y) * stride + x] =
                    static_cast<uint8_t>(bitmap.RawPixel(static_cast<int>(x), static_cast<int>(y)));
                continue;
            }
            const Rgb color = bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y));
            uint8_t* bgr = &pixels[static_cast<size_t>(y) * stride + x * 3];
            bgr[0] = color.b;
            bgr[1] = color.g;
            bgr[2] = color.r;
        }
    }

    Com<IStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    const WICPixelFormatGUID wanted = indexed ? GUID_WICPixelFormat8bppIndexed : GUID_WICPixelFormat24bppBGR;
    WICPixelFormatGUID format = wanted;
    if (FAILED(result = CreateStreamOnHGlobal(nullptr, TRUE, stream.out())) ||
        FAILED(result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
        FAILED(result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(result = encoder->CreateNewFrame(frame.out(), nullptr)) ||
        FAILED(result = frame->Initialize(nullptr)) || FAILED(result = frame->SetSize(width, height)) ||
        FAILED(result = frame->SetPixelFormat(&format))) {
        throw fail(result);
    }
    if (!IsEqualGUID(format, wanted)) throw fail(E_FAIL);
    if (indexed) {
        std::vector<WICColor> colors;
        for (const Rgb c : PngPaletteOf(bitmap))
            colors.push_back(0xFF000000u | (WICColor{c.r} << 16) | (WICColor{c.g} << 8) | c.b);
        Com<IWICPalette> palette;
        if (FAILED(result = factory->CreatePalette(palette.out())) ||
            FAILED(result = palette->InitializeCustom(colors.data(), static_cast<UINT>(colors.size()))) ||
            FAILED(result = frame->SetPalette(palette.get()))) {
            throw fail(result);
        }
    }
    if (FAILED(result = frame->WritePixels(height, stride, static_cast<UINT>(pixels.size()), pixels.data())) ||
        FAILED(result = frame->Commit()) || FAILED(result = encoder->Commit())) {
        throw fail(result);
    }
    STATSTG stat{};
    if (FAILED(result = stream->Stat(&stat, STATFLAG_NONAME))) throw fail(result);
    std::vector<uint8_t> png(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    ULONG got = 0;
    if (FAILED(result = stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(result = stream->Read(png.data(), static_cast<ULONG>(png.size()), &got)) || got != png.size()) {
        throw fail(FAILED(result) ? result : E_FAIL);
    }
    return png;
}

}  // namespace kestrane
