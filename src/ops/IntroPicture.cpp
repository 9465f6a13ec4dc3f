#include "ops/IntroPicture.h"

#include <algorithm>

#include "picture/PictureReasons.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"
#include "rom/intro/PictureArea.h"
#include "picture/PixelMap.h"
#include "util/Error.h"

namespace kestrane {

namespace {

// A picture given its own palette as the choices ask: taken as drawn when it fits (asDrawn
// set), otherwise searched and reduced, or under exact refused.
AutoPalettePicture ChooseOwnPalette(const Bitmap& picture, const PictureChoices& choices, bool& asDrawn) {
    const Bitmap grey = choices.options.greyscale ? Greyscale(picture) : Bitmap();
    const Bitmap& source = choices.options.greyscale ? grey : picture;
    ExactFit fit = FitAsDrawn(source);
    asDrawn = fit.picture.has_value();
    if (fit.picture) return std::move(*fit.picture);
    if (choices.exact) throw MisfitError(*fit.misfit);
    return PrepareAutoPalette(source, choices.dither, choices.lines);
}

// A four-line picture in the form of the palette search's.
AutoPalettePicture FourLinesOf(const MoreColoursPicture& picture) {
    return {.bitmap = picture.pixels,
            .words = picture.line0,
            .extraLines = {picture.topLines.begin(), picture.topLines.end()},
            .tileLine = picture.tileLine};
}

// The entries of line 0 that no pixel shows: entry 0 (the backdrop) shows in every line.
std::array<bool, 16> UnusedEntriesOfLine0(const Bitmap& bitmap, const std::vector<uint8_t>& tileLine) {
    std::array<bool, 16> unused;
    unused.fill(true);
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const size_t tile = static_cast<size_t>(y / 8) * 40 + x / 8;
            const uint32_t entry = bitmap.RawPixel(x, y) & 15;
            if (entry == 0 || tileLine.empty() || tileLine[tile] == 0) unused[entry] = false;
        }
    }
    return unused;
}

}  // namespace

IntroPicture PrepareIntroPicture(const Bitmap& picture, const PictureChoices& choices) {
    if (!HasPictureSize(picture)) {
        throw Error(ErrorKind::WrongInput, PictureReason::PictureSizeWrong,
                    {.number1 = picture.Width(), .number2 = picture.Height()});
    }
    if (choices.MoreColours() && (choices.exact || !choices.autoPalette)) {
        ThrowInternal("a picture of more colours is made with the auto palette and not taken exactly as drawn");
    }
    IntroPicture result;
    if (!choices.autoPalette) {
        const PreparedPicture prepared = PreparePicture(picture, choices.options);
        result.bitmap = prepared.bitmap;
        result.pixelMap = PictureToPixelMap(result.bitmap, choices.invert);
        result.shown = prepared.bitmap;
        result.unusedEntries = prepared.unusedMarks();
        return result;
    }
    AutoPalettePicture prepared;
    if (choices.MoreColours()) {
        const Bitmap grey = choices.options.greyscale ? Greyscale(picture) : Bitmap();
        const Bitmap& source = choices.options.greyscale ? grey : picture;
        // A picture that fits the console as drawn shows exactly with four fixed lines.
        ExactFit fit = FitAsDrawn(source);
        result.asDrawn = fit.picture.has_value();
        if (fit.picture) {
            prepared = std::move(*fit.picture);
        } else {
            MoreColoursPicture more = PrepareMoreColours(
                source, {.shadow = choices.shadow, .rowPalettes = choices.rowPalettes, .dither = choices.dither});
            if (more.UsesShadow() || more.UsesRows()) {
                result.bitmap = more.pixels;
                result.palette = more.line0;
                result.pixelMap = MoreColoursPixelMap(more);
                result.shown = DrawMoreColoursScreen(more);
                result.unusedEntries = UnusedEntriesOfLine0(more.pixels, more.tileLine);
                const int used = 1 + *std::max_element(more.tileLine.begin(), more.tileLine.end());
                result.usedLines.assign(more.topLines.begin(), more.topLines.begin() + (used - 1));
                result.moreColours = std::move(more);
                return result;
            }
            // Neither technique helped: the four-line picture the planner fell back to.
            prepared = FourLinesOf(more);
        }
    } else {
        prepared = ChooseOwnPalette(picture, choices, result.asDrawn);
    }
    // Lines no tile uses are not the picture's: neither its map nor its PNG carries them,
    // so that the picture read back as drawn gives the same map. With none in use it is a
    // picture of one line, whose map is its tiles alone.
    prepared.extraLines = ExtraLinesInUse(prepared);
    if (prepared.extraLines.empty()) prepared.tileLine.clear();
    result.lines = LinesPicture(prepared);
    result.bitmap = prepared.bitmap;
    result.palette = prepared.words;
    result.usedLines = prepared.extraLines;
    result.pixelMap = AutoPalettePixelMap(prepared);
    result.shown = RenderAsConsoleShows(prepared);
    result.unusedEntries = UnusedEntriesOfLine0(prepared.bitmap, prepared.tileLine);
    return result;
}

std::vector<PaletteLine> ExtraLinesInUse(const AutoPalettePicture& picture) {
    const int used = picture.tileLine.empty()
                         ? 1
                         : 1 + *std::max_element(picture.tileLine.begin(), picture.tileLine.end());
    std::vector<PaletteLine> lines;
    for (size_t line = 0; line + 1 < static_cast<size_t>(used) && line < picture.extraLines.size(); ++line) {
        lines.push_back(picture.extraLines[line]);
    }
    return lines;
}

}  // namespace kestrane
