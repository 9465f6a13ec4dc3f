#include "palette/PaletteLine.h"

#include <algorithm>
#include <string>

#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane {

std::array<uint8_t, PaletteLineSize> BytesOfPaletteLine(const PaletteLine& line) {
    std::array<uint8_t, PaletteLineSize> bytes{};
    for (size_t i = 0; i < line.size(); ++i) WriteBE16(bytes, 2 * static_cast<int64_t>(i), line[i]);
    return bytes;
}

PaletteLine PaletteLineOfBytes(std::span<const uint8_t> bytes) {
    if (static_cast<int64_t>(bytes.size()) < PaletteLineSize) {
        ThrowInternal("a palette line needs 32 bytes, not " + std::to_string(bytes.size()));
    }
    PaletteLine line{};
    for (size_t i = 0; i < line.size(); ++i) line[i] = ReadBE16(bytes, 2 * static_cast<int64_t>(i));
    return line;
}

PaletteArea PaletteFileOf(const PaletteLine& line) {
    PaletteArea file{};
    const auto bytes = BytesOfPaletteLine(line);
    std::copy(bytes.begin(), bytes.end(), file.begin());
    return file;
}

Rgb ConsoleColorOfWord(uint16_t word, const ColorSteps& steps) {
    auto level = [&](int shift) { return steps[(word >> (shift + 1)) & 7]; };
    return Rgb{level(0), level(4), level(8)};
}

}  // namespace kestrane
