// Pictures of shadowed tiles and of palettes that change between tile rows (MoreColours.h):
// the screen they show and the planner that makes them.
#include "picture/MoreColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "picture/ColorSpace.h"
#include "picture/LineSearch.h"
#include "picture/PaletteSearch.h"
#include "picture/PictureReasons.h"
#include "util/Error.h"

namespace kestrane {

using namespace palette_search;

Rgb ShadowedColorOfWord(uint16_t word) {
    // Only the level table differs from a normal tile: a red step of 7 (word 0x000E) comes out at
    // 130, the last entry of ShadowLevels.
    return ConsoleColorOfWord(word, ShadowLevels);
}

bool MoreColoursPicture::UsesShadow() const {
    return std::any_of(tileShadow.begin(), tileShadow.end(), [](uint8_t s) { return s != 0; });
}

// Judged by the writes alone, so a boundary that names a line but holds no words does not count.
bool MoreColoursPicture::UsesRows() const {
    return std::any_of(rowChanges.begin(), rowChanges.end(), [](const RowChange& c) { return !c.writes.empty(); });
}

// Replays the boundaries above the row in order, so a later write to the same entry wins. Row 0
// gives topLines unchanged; row 3 applies boundaries 0, 1 and 2.
std::array<PaletteLine, 3> LinesAtRow(const MoreColoursPicture& picture, int row) {
    std::array<PaletteLine, 3> lines = picture.topLines;
    for (int b = 0; b < row && b < RowBoundaryCount; ++b) {
        const RowChange& change = picture.rowChanges[b];
        // A line outside 1 to 3 is passed over because line - 1 indexes an array of three; this
        // also skips boundaries without a change.
        if (change.line < 1 || change.line > 3) continue;
        for (const PaletteWrite& write : change.writes) {
            if (write.entry >= 1 && write.entry <= 15) lines[change.line - 1][write.entry] = write.word;
        }
    }
    return lines;
}

// Stops at the first broken rule. On success `broken` is left as it was, so callers go by the
// return value.
bool KeepsScreenRules(const MoreColoursPicture& picture, std::string* broken) {
    auto fail = [&](const std::string& why) {
        if (broken) *broken = why;
        return false;
    };
    if (picture.pixels.Width() != ScreenWidth || picture.pixels.Height() != ScreenHeight ||
        picture.pixels.Format() != PixelFormat::Bpp4) {
        return fail("the pixels are not a 4-bit 320x224 picture");
    }
    // Checked before the loops below, which index both vectors by tile number without bounds
    // checks.
    if (picture.tileLine.size() != static_cast<size_t>(ScreenTileCount) ||
        picture.tileShadow.size() != static_cast<size_t>(ScreenTileCount)) {
        return fail("the tiles' lines or shadows are not 1120");
    }
    for (int t = 0; t < ScreenTileCount; ++t) {
        if (picture.tileLine[t] > 3) return fail("tile " + std::to_string(t) + " has a line past 3");
        if (picture.tileShadow[t] > 1) return fail("tile " + std::to_string(t) + " has a shadow past 1");
    }
    for (int r = 0; r < RowBoundaryCount; ++r) {
        const RowChange& change = picture.rowChanges[r];
        const std::string where = "the boundary below row " + std::to_string(r);
        if (change.line == 0) {
            if (!change.writes.empty()) return fail(where + " writes into line 0");
            continue;
        }
        if (change.line > 3) return fail(where + " writes into a line past 3");
        if (change.writes.empty() || change.writes.size() > static_cast<size_t>(MaxRowWrites)) {
            return fail(where + " has " + std::to_string(change.writes.size()) + " writes");
        }
        // Starts afresh at each boundary: an entry may be written again further down the screen,
        // but not twice in one boundary.
        std::array<bool, 16> seen{};
        for (const PaletteWrite& write : change.writes) {
            if (write.entry < 1 || write.entry > 15) return fail(where + " writes entry " + std::to_string(write.entry));
            if (seen[write.entry]) return fail(where + " writes entry " + std::to_string(write.entry) + " twice");
            seen[write.entry] = true;
            // The mask covers the top nibble and the low bit of the other three: 0x0EEE passes,
            // 0x0001 and 0x1000 do not.
            if ((write.word & 0xF111) != 0) return fail(where + " writes a word the console does not take whole");
        }
        // Row r is still being drawn while these words go out. For boundary 2 this looks at tiles
        // 80 to 119.
        for (int x = 0; x < ScreenTilesAcross; ++x) {
            if (picture.tileLine[r * ScreenTilesAcross + x] == change.line) {
                return fail(where + " writes into line " + std::to_string(change.line) + ", which row " +
                            std::to_string(r) + " uses");
            }
        }
    }
    return true;
}

Bitmap DrawMoreColoursScreen(const MoreColoursPicture& picture, const ColorSteps& steps,
                             const ColorSteps& shadowSteps) {
    std::string broken;
    // The drawing below relies on this check for its indexing, line - 1 into three lines included.
    if (!KeepsScreenRules(picture, &broken)) ThrowInternal("The picture breaks a rule of the screen: " + broken + ".");
    Bitmap screen(ScreenWidth, ScreenHeight, PixelFormat::Bpp24);
    for (int row = 0; row < ScreenTileRows; ++row) {
        const std::array<PaletteLine, 3> lines = LinesAtRow(picture, row);
        for (int y = row * TileSide; y < (row + 1) * TileSide; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                // For example, pixel (100, 50) lies in row 6, column 12, which is tile 252.
                const int tile = row * ScreenTilesAcross + x / TileSide;
                const uint8_t line = picture.tileLine[tile];
                const uint32_t entry = picture.pixels.RawPixel(x, y) & 15;
                const uint16_t word = entry == 0 ? picture.line0[0]
                                      : line == 0 ? picture.line0[entry]
                                                  : lines[line - 1][entry];
                // The shadow goes by tile, not by entry, so backdrop pixels in a shadowed tile
                // darken too.
                screen.SetPixel(x, y, ConsoleColorOfWord(word, picture.tileShadow[tile] ? shadowSteps : steps));
            }
        }
    }
    return screen;
}

MoreColoursPicture MoreColoursOfFourLines(const AutoPalettePicture& picture) {
    if (picture.bitmap.Width() != ScreenWidth || picture.bitmap.Height() != ScreenHeight) {
        throw Error(ErrorKind::WrongInput, PictureReason::PictureSizeWrong,
                    {.number1 = picture.bitmap.Width(), .number2 = picture.bitmap.Height()});
    }
    MoreColoursPicture result;
    result.pixels = picture.bitmap;
    result.line0 = picture.words;
    // Both bounds are needed: missing lines stay zero, and lines past the third are ignored.
    for (size_t k = 0; k < picture.extraLines.size() && k < result.topLines.size(); ++k)
        result.topLines[k] = picture.extraLines[k];
    result.tileLine = picture.tileLine.empty() ? std::vector<uint8_t>(ScreenTileCount, 0) : picture.tileLine;
    result.tileShadow.assign(ScreenTileCount, 0);
    return result;
}

// Averages the distances themselves, not their squares: two pixels off by 3 and 5 give 4.
// ShownErrorAgainst in the planner repeats this sum in the same order, so change both together.
double ShownErrorCie76(const Bitmap& screen, const Bitmap& source) {
    if (screen.Width() != source.Width() || screen.Height() != source.Height()) {
        ThrowInternal("A screen is measured against a source of another size.");
    }
    double sum = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x)
            sum += std::sqrt(SquaredDistance(CieLabOf(screen.GetPixel(x, y)), CieLabOf(source.GetPixel(x, y))));
    }
    const double count = static_cast<double>(source.Width()) * source.Height();
    // A picture without pixels gives 0 instead of a division by zero.
    return count > 0 ? sum / count : 0;
}

int ColoursOnScreen(const Bitmap& screen) {
    std::vector<uint32_t> colors;
    colors.reserve(static_cast<size_t>(screen.Width()) * screen.Height());
    for (int y = 0; y < screen.Height(); ++y) {
        for (int x = 0; x < screen.Width(); ++x) {
            const Rgb c = screen.GetPixel(x, y);
            // One number per colour, so equal colours compare equal: (1, 2, 3) becomes 0x010203.
            colors.push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
        }
    }
    // std::unique drops only neighbouring repeats, hence the sort: 5, 3, 5 becomes 3, 5, 5 and
    // counts as 2.
    std::sort(colors.begin(), colors.end());
    return static_cast<int>(std::unique(colors.begin(), colors.end()) - colors.begin());
}

}  // namespace kestrane
