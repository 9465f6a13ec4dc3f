#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "palette/PaletteLine.h"
#include "util/Bytes.h"

namespace kestrane {

// The palette part of the intro block: the 64-byte palette area, line 0 (16 colour words,
// high byte first, entry 0 also the backdrop) and then line 1.

// Palette line 0 of the intro block at introStart, and its whole palette area. Refuse an
// image without a block there (NoIntroBlockAt).
PaletteLine ReadPaletteLine(std::span<const uint8_t> image, int64_t introStart);
PaletteArea ReadPaletteArea(std::span<const uint8_t> image, int64_t introStart);

// What to change of it, in this order: a palette file (at most 64 bytes; a shorter one
// changes only its own bytes) copied to the area, then line 0 as words.
struct PaletteChange {
    std::optional<Bytes> file{};
    std::optional<PaletteLine> line0{};

    // Refuses a file of more than 64 bytes (TooBig, PaletteFileTooLarge) and an image
    // without a block at introStart (NoIntroBlockAt).
    void Check(std::span<const uint8_t> image, int64_t introStart) const;
    // After Check.
    void Write(Bytes& image, int64_t introStart) const;
    // The palette shows as it is.
    PaletteChange Shown() const { return *this; }
};

// Each of them checked and written.
void ApplyPaletteWords(Bytes& image, int64_t introStart, const PaletteLine& words);
void ApplyPaletteFile(Bytes& image, int64_t introStart, std::span<const uint8_t> paletteFile);

}  // namespace kestrane
