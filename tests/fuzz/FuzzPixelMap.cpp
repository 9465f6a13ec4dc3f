// libFuzzer target for "Convert bmp to bin" on a working copy: anything that is not a 4-bit
// 320x224 bitmap with its pixels at byte 118 is refused with Error(WrongInput), leaving the
// working copy and writing nothing; an accepted copy gives a 35840-byte pixel map and is
// deleted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/FileIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    namespace fs = std::filesystem;
    const fs::path copy = fuzz::ScratchFile("picture.bmp_copy", {data, size});
    const fs::path output = fuzz::ScratchFolder() / "picture.bin";
    RemoveFileQuietly(output);
    try {
        ConvertWorkingCopy(copy, output, (size & 1) != 0);
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::WrongInput || !fs::exists(copy) || fs::exists(output)) std::abort();
        return 0;
    }
    std::error_code ec;
    if (fs::exists(copy) || fs::file_size(output, ec) != static_cast<uintmax_t>(PixelMapSize)) std::abort();
    return 0;
}
