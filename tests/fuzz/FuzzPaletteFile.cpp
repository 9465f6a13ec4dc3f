// libFuzzer target for palette file import: the file is read as the import reads it and
// copied into an intro block at a position the input chooses. A file of more than 64 bytes
// and a position without a whole intro block are refused with the image untouched; an
// accepted file changes exactly its own bytes of the palette area.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "rom/IntroBlock.h"
#include "rom/RomOperations.h"
#include "util/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    // Two bytes choose where the intro block starts, odd and past the image included.
    const fuzz::Split split = fuzz::SplitNumber(data, size, 2);
    const int64_t introStart = static_cast<int64_t>(split.number) - 256;
    Bytes file;
    try {
        file = ReadPaletteFile(fuzz::ScratchFile("palette.bin", split.rest));
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::TooBig || split.rest.size() <= PaletteAreaSize) std::abort();
        return 0;
    }
    if (!std::equal(file.begin(), file.end(), split.rest.begin(), split.rest.end())) std::abort();

    Bytes image(MinPayloadSize + 65536, 0x5A);
    const Bytes before = image;
    try {
        ApplyPaletteFile(image, introStart, file);
    } catch (const Error&) {
        if (image != before) std::abort();
        return 0;
    }
    if (introStart < 0 || introStart + MinPayloadSize > static_cast<int64_t>(image.size())) std::abort();
    for (size_t i = 0; i < image.size(); ++i) {
        const int64_t inFile = static_cast<int64_t>(i) - (introStart + PaletteOffset);
        const uint8_t expected =
            inFile >= 0 && inFile < static_cast<int64_t>(file.size()) ? file[inFile] : before[i];
        if (image[i] != expected) std::abort();
    }
    const PaletteArea area = ReadPaletteArea(image, introStart);
    if (!std::equal(file.begin(), file.end(), area.begin())) std::abort();
    return 0;
}
