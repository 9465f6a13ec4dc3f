#include "picture/AutoPalette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "picture/ColorSpace.h"
#include "picture/PaletteSearch.h"
#include "picture/PictureReasons.h"
#include "picture/PixelMap.h"
#include "util/Error.h"

namespace kestrane {

using namespace palette_search;

PaletteLine ChooseConsolePalette(const Bitmap& source) {
    if (source.Width() <= 0 || source.Height() <= 0) {
        throw Error(ErrorKind::WrongInput, PictureReason::NoPixels);
    }
    std::vector<Sample> samples = Histogram(source, HistogramBits);
    std::vector<int> palette = RefinePalette(samples, InitialPalette(samples));
    palette = PolishPalette(samples.size() > CoarseAbove ? Histogram(source, CoarseHistogramBits) : samples,
                            palette);

    const auto& labs = ConsoleLabs();
    std::sort(palette.begin(), palette.end(), [&](int x, int y) {
        if (labs[x].L != labs[y].L) return labs[x].L < labs[y].L;
        return x < y;
    });
    PaletteLine words{};
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = WordOfConsoleIndex(palette[std::min(i, palette.size() - 1)]);
    }
    return words;
}

AutoPalettePicture PrepareAutoPalette(const Bitmap& source, const DitherOptions& dither, int lineCount) {
    if (dither.strength < 0 || dither.strength > 100) {
        ThrowInternal("The dithering strength " + std::to_string(dither.strength) +
                      " is not between 0 and 100.");
    }
    AutoPalettePicture result;
    if (lineCount == 1) {
        result.words = ChooseConsolePalette(source);
        std::vector<Rgb> shown;
        for (uint16_t word : result.words) shown.push_back(ConsoleColorOfWord(word));
        result.bitmap = MapToPalette(source, shown, dither);
        return result;
    }
    PaletteLineChoice choice = ChooseConsolePaletteLines(source, lineCount, dither);
    std::vector<std::vector<Rgb>> shown;
    for (const PaletteLine& line : choice.lines) {
        shown.emplace_back();
        for (uint16_t word : line) shown.back().push_back(ConsoleColorOfWord(word));
    }
    result.bitmap = MapToPaletteLines(source, shown, choice.tileLine, dither);
    result.words = choice.lines[0];
    result.extraLines.assign(choice.lines.begin() + 1, choice.lines.end());
    result.tileLine = std::move(choice.tileLine);
    return result;
}

Bitmap RenderAsConsoleShows(const Bitmap& picture, const PaletteLine& words) {
    if (!IsIndexed(picture.Format())) {
        throw Error(ErrorKind::WrongInput, PictureReason::NotIndexed);
    }
    Bitmap shown(picture.Width(), picture.Height(), PixelFormat::Bpp24);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t entry = picture.RawPixel(x, y);
            if (entry >= words.size()) {
                throw Error(ErrorKind::WrongInput, PictureReason::PixelPastPalette, {.number1 = entry});
            }
            shown.SetPixel(x, y, ConsoleColorOfWord(words[entry]));
        }
    }
    return shown;
}

Bitmap RenderAsConsoleShows(const AutoPalettePicture& picture) {
    if (picture.extraLines.empty()) return RenderAsConsoleShows(picture.bitmap, picture.words);
    const Bitmap& indexed = picture.bitmap;
    const int tilesAcross = (indexed.Width() + 7) / 8;
    Bitmap shown(indexed.Width(), indexed.Height(), PixelFormat::Bpp24);
    for (int y = 0; y < indexed.Height(); ++y) {
        for (int x = 0; x < indexed.Width(); ++x) {
            const size_t tile = static_cast<size_t>(y / 8) * tilesAcross + x / 8;
            const uint8_t line = tile < picture.tileLine.size() ? picture.tileLine[tile] : 0;
            const uint32_t entry = indexed.RawPixel(x, y) & 15;
            const PaletteLine& words =
                line == 0 || line > picture.extraLines.size() ? picture.words : picture.extraLines[line - 1];
            shown.SetPixel(x, y, ConsoleColorOfWord(entry == 0 ? picture.words[0] : words[entry]));
        }
    }
    return shown;
}

PaletteLines PaletteLinesOf(const AutoPalettePicture& picture) {
    if (picture.extraLines.empty() || picture.extraLines.size() >= PaletteLineCount ||
        picture.tileLine.size() != static_cast<size_t>(PictureTileCount)) {
        throw Error(ErrorKind::WrongInput, PictureReason::NoLineExtension);
    }
    PaletteLines lines;
    std::copy(picture.extraLines.begin(), picture.extraLines.end(), lines.extra.begin());
    std::copy(picture.tileLine.begin(), picture.tileLine.end(), lines.tileLine.begin());
    return lines;
}

}  // namespace kestrane
