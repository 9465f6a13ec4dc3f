// libFuzzer target for palette file import: the file's bytes go through the import
// operation into an intro block at a position the input chooses. A file of more than 64
// bytes, an odd position and one without a whole intro block are refused; an accepted file
// changes exactly its own bytes of the palette area, and the palette that comes back is the
// one the image now holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzSupport.h"
#include "ops/IntroOperations.h"
#include "rom/intro/IntroLayout.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    // Two bytes choose where the intro block starts, odd and past the image included.
    const fuzz::Split split = fuzz::SplitNumber(data, size, 2);
    const int64_t introStart = static_cast<int64_t>(split.number) - 256;
    const std::span<const uint8_t> file = split.rest;

    const Bytes image(MinPayloadSize + 65536, 0x5A);
    // A whole block at an even position (the 68000 runs no code at an odd one).
    const bool blockFits = introStart >= 0 && introStart % 2 == 0 &&
                           introStart + MinPayloadSize <= static_cast<int64_t>(image.size());
    PaletteImport imported;
    try {
        imported = ImportPaletteFile(image, introStart, file);
    } catch (const Error& e) {
        const bool tooBig = static_cast<int64_t>(file.size()) > PaletteAreaSize;
        if (e.kind() == ErrorKind::TooBig ? !tooBig : tooBig || blockFits) std::abort();
        return 0;
    }
    if (!blockFits || static_cast<int64_t>(file.size()) > PaletteAreaSize) std::abort();
    if (imported.image.size() != image.size()) std::abort();
    for (size_t i = 0; i < image.size(); ++i) {
        const int64_t inFile = static_cast<int64_t>(i) - (introStart + PaletteOffset);
        const uint8_t expected =
            inFile >= 0 && inFile < static_cast<int64_t>(file.size()) ? file[inFile] : image[i];
        if (imported.image[i] != expected) std::abort();
    }
    const PaletteArea area = ReadPaletteArea(imported.image, introStart);
    if (!std::equal(file.begin(), file.end(), area.begin())) std::abort();
    if (imported.palette != PaletteLineOfBytes(area)) std::abort();
    return 0;
}
