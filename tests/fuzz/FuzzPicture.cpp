// libFuzzer target for the picture files other than BMP: the picture loader with the PNG,
// JPEG and GIF readers, as both programs load pictures. Any bytes must give a picture or be
// refused with Error(InvalidGraphic); a picture read must survive the 16-colour preparation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "imageio/ImageDecoders.h"
#include "picture/Picture.h"
#include "util/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    static const PictureLoader loader = FilePictureLoader();
    Bitmap bitmap;
    try {
        bitmap = loader.Load(fuzz::ScratchFile("picture", {data, size}));
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::InvalidGraphic) std::abort();
        return 0;
    }
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) std::abort();
    // Large pictures are legal; preparing them would take the fuzzer's time from parsing.
    if (static_cast<int64_t>(bitmap.Width()) * bitmap.Height() > (1 << 16)) return 0;
    PictureOptions options;
    options.greyscale = (size & 1) != 0;
    const PreparedPicture prepared = PreparePicture(bitmap, options);
    if (prepared.bitmap.Format() != PixelFormat::Bpp4 || prepared.bitmap.Width() != bitmap.Width())
        std::abort();
    return 0;
}
