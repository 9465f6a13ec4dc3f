#include "rom/intro/Preview.h"

#include <algorithm>
#include <optional>
#include <string>

#include "rom/intro/IntroReasons.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"
#include "rom/intro/PictureArea.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane {

namespace {

constexpr int TileSide = 8;
constexpr int TileBytes = 32;
constexpr int TilesAcross = ScreenWidth / TileSide;                 // 40
constexpr int TileCount = TilesAcross * (ScreenHeight / TileSide);  // 1120

uint32_t RawOf(Rgb color) {
    return (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
}

}  // namespace

Bitmap RenderIntroScreen(std::span<const uint8_t> pixelMap, const PaletteLine& palette,
                         const ColorSteps& steps) {
    const std::optional<PaletteLines> lines = LinesOfPixelMap(pixelMap);
    std::array<std::array<uint32_t, 16>, PaletteLineCount> shown{};
    for (int line = 0; line < (lines ? PaletteLineCount : 1); ++line) {
        const PaletteLine& words = line == 0 ? palette : lines->extra[line - 1];
        for (size_t i = 0; i < words.size(); ++i) shown[line][i] = RawOf(ConsoleColorOfWord(words[i], steps));
    }

    Bitmap screen(ScreenWidth, ScreenHeight, PixelFormat::Bpp24);
    for (int tile = 0; tile < TileCount; ++tile) {
        const int left = (tile % TilesAcross) * TileSide;
        const int top = (tile / TilesAcross) * TileSide;
        const auto& colors = shown[lines ? lines->tileLine[tile] : 0];
        for (int row = 0; row < TileSide; ++row) {
            for (int column = 0; column < TileSide; ++column) {
                const size_t at = static_cast<size_t>(tile) * TileBytes + row * 4 + column / 2;
                const uint8_t byte = at < pixelMap.size() ? pixelMap[at] : 0;
                const int index = column % 2 == 0 ? byte >> 4 : byte & 0xF;
                // Colour 0 of every line is transparent and shows the backdrop, line 0's colour 0.
                screen.SetRawPixel(left + column, top + row, index == 0 ? shown[0][0] : colors[index]);
            }
        }
    }
    return screen;
}

Bitmap RenderInstalledIntro(std::span<const uint8_t> image, int64_t introStart, const ColorSteps& steps,
                            const ColorSteps& shadowSteps) {
    if (!FitsIn(introStart + PaletteOffset, PaletteSize, image.size())) {
        throw Error(ErrorKind::WrongInput, IntroReason::PaletteCutShort, {.number1 = introStart});
    }
    // A picture of more colours shows through its part: shadowed tiles and the lines of each row.
    if (const std::optional<MoreColoursPicture> picture = ReadMoreColoursPicture(image, introStart)) {
        return DrawMoreColoursScreen(*picture, steps, shadowSteps);
    }
    const PaletteLine palette = PaletteLineOfBytes(SliceOf(image, introStart + PaletteOffset, PaletteSize));
    const std::span<const uint8_t> pixelMap = ReadPictureArea(image, introStart);
    return RenderIntroScreen(pixelMap, palette, steps);
}

Bitmap ScaleBitmap(const Bitmap& bitmap, int factor) {
    if (factor < 1 || factor > 8) {
        throw Error(ErrorKind::WrongInput, IntroReason::ScaleInvalid, {.number1 = factor});
    }
    Bitmap scaled(bitmap.Width() * factor, bitmap.Height() * factor, bitmap.Format(), bitmap.ColorTable());
    for (int y = 0; y < scaled.Height(); ++y) {
        for (int x = 0; x < scaled.Width(); ++x)
            scaled.SetRawPixel(x, y, bitmap.RawPixel(x / factor, y / factor));
    }
    return scaled;
}

}  // namespace kestrane
