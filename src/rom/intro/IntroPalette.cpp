#include "rom/intro/IntroPalette.h"

#include <algorithm>

#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroReasons.h"
#include "util/ByteAccess.h"
#include "util/HexText.h"

namespace kestrane {

static_assert(PaletteSize == PaletteLineSize && PaletteAreaSize == PaletteAreaBytes,
              "the intro block holds palette line 0 in the palette area that palette files carry");

PaletteLine ReadPaletteLine(std::span<const uint8_t> image, int64_t introStart) {
    RequireIntroBlock(image, introStart);
    return PaletteLineOfBytes(SliceOf(image, introStart + PaletteOffset, PaletteSize));
}

PaletteArea ReadPaletteArea(std::span<const uint8_t> image, int64_t introStart) {
    RequireIntroBlock(image, introStart);
    PaletteArea bytes{};
    const auto source = SliceOf(image, introStart + PaletteOffset, PaletteAreaSize);
    std::copy(source.begin(), source.end(), bytes.begin());
    return bytes;
}

void PaletteChange::Check(std::span<const uint8_t> image, int64_t introStart) const {
    if (file && static_cast<int64_t>(file->size()) > PaletteAreaSize) {
        throw Error(ErrorKind::TooBig, IntroReason::PaletteFileTooLarge,
                    {.number1 = static_cast<int64_t>(file->size())});
    }
    if (file || line0) RequireIntroBlock(image, introStart);
}

void PaletteChange::Write(Bytes& image, int64_t introStart) const {
    if (file) CopyInto(image, introStart + PaletteOffset, *file);
    if (line0) {
        for (size_t i = 0; i < line0->size(); ++i) {
            // The byte-swapped word written lowest byte first: the colour word high byte first.
            const auto swapped = static_cast<uint16_t>(Swap16((*line0)[i]));
            WriteLE16(image, introStart + PaletteOffset + 2 * static_cast<int64_t>(i), swapped);
        }
    }
}

void ApplyPaletteWords(Bytes& image, int64_t introStart, const PaletteLine& words) {
    const PaletteChange change{.line0 = words};
    change.Check(image, introStart);
    change.Write(image, introStart);
}

void ApplyPaletteFile(Bytes& image, int64_t introStart, std::span<const uint8_t> paletteFile) {
    const PaletteChange change{.file = Bytes(paletteFile.begin(), paletteFile.end())};
    change.Check(image, introStart);
    change.Write(image, introStart);
}

}  // namespace kestrane
