#include "picture/ExactPicture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "palette/PaletteLines.h"
#include "picture/PictureReasons.h"

namespace kestrane {

namespace {

constexpr int TileSide = 8;
constexpr size_t LineEntries = 16;

int StepOf(uint8_t level) {
    const auto at = std::find(ConsoleLevels.begin(), ConsoleLevels.end(), level);
    return at == ConsoleLevels.end() ? -1 : static_cast<int>(at - ConsoleLevels.begin());
}

// The word whose colour is nearest, for palette entries no pixel shows.
uint16_t NearestWord(Rgb color) {
    auto step = [](uint8_t level) {
        int best = 0;
        for (int s = 1; s < static_cast<int>(ConsoleLevels.size()); ++s) {
            if (std::abs(ConsoleLevels[s] - level) < std::abs(ConsoleLevels[best] - level)) best = s;
        }
        return best;
    };
    return WordOfSteps({step(color.r), step(color.g), step(color.b)});
}

// Dark to light as the eye weighs the channels; the word breaks ties.
bool Darker(uint16_t a, uint16_t b) {
    auto weight = [](uint16_t word) {
        const Rgb c = ConsoleColorOfWord(word);
        return 299 * c.r + 587 * c.g + 114 * c.b;
    };
    const int wa = weight(a), wb = weight(b);
    return wa != wb ? wa < wb : a < b;
}

// The tiles of a picture, row by row, each pixel's index and colour with it.
class Tiles {
  public:
    explicit Tiles(const Bitmap& picture)
        : picture_(picture), across_((picture.Width() + TileSide - 1) / TileSide),
          down_((picture.Height() + TileSide - 1) / TileSide) {}

    int Count() const { return across_ * down_; }
    int Column(int tile) const { return tile % across_; }
    int Row(int tile) const { return tile / across_; }

    template <typename Visit>
    void ForEachPixel(int tile, Visit visit) const {
        const int x0 = Column(tile) * TileSide, y0 = Row(tile) * TileSide;
        for (int y = y0; y < std::min(y0 + TileSide, picture_.Height()); ++y)
            for (int x = x0; x < std::min(x0 + TileSide, picture_.Width()); ++x) visit(x, y);
    }

    std::vector<Rgb> Colors(int tile) const {
        std::vector<Rgb> colors;
        ForEachPixel(tile, [&](int x, int y) {
            const Rgb c = picture_.GetPixel(x, y);
            if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
        });
        return colors;
    }

    // An off-level tile names its off-level colours first.
    TileMisfit Misfit(ErrorReason why, int tile) const {
        std::vector<Rgb> colors = Colors(tile);
        if (why == PictureReason::TileColourOffLevel) {
            std::stable_partition(colors.begin(), colors.end(), [](Rgb c) { return !WordOfLevelColor(c); });
        }
        return {why, Column(tile), Row(tile), std::move(colors)};
    }

  private:
    const Bitmap& picture_;
    int across_;
    int down_;
};

// The picture's pixels made palette entries, with its lines and each tile's line.
AutoPalettePicture Assemble(const Bitmap& picture, const std::vector<PaletteLine>& lines,
                            const std::vector<uint8_t>& tileLine, const std::vector<uint8_t>& entries) {
    AutoPalettePicture result;
    std::vector<Rgb> shown;
    for (const uint16_t word : lines[0]) shown.push_back(ConsoleColorOfWord(word));
    result.bitmap = Bitmap(picture.Width(), picture.Height(), PixelFormat::Bpp4, shown);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            result.bitmap.SetRawPixel(x, y, entries[static_cast<size_t>(y) * picture.Width() + x]);
    result.words = lines[0];
    if (lines.size() > 1) {
        result.extraLines.assign(lines.begin() + 1, lines.end());
        result.tileLine = tileLine;
    }
    return result;
}

bool AllOnLevels(const std::vector<Rgb>& colors) {
    return std::all_of(colors.begin(), colors.end(), [](Rgb c) { return WordOfLevelColor(c).has_value(); });
}

// An indexed picture: line index / 16, entry index % 16, as drawn.
ExactFit FitIndexed(const Bitmap& picture, const std::vector<uint8_t>& indices, const std::vector<Rgb>& palette) {
    const Tiles tiles(picture);
    const int width = picture.Width();
    const Rgb backdrop = palette.empty() ? Rgb{} : palette[0];
    std::vector<uint8_t> tileLine(tiles.Count());
    int topLine = 0;
    for (int tile = 0; tile < tiles.Count(); ++tile) {
        if (!AllOnLevels(tiles.Colors(tile))) return {{}, tiles.Misfit(PictureReason::TileColourOffLevel, tile)};
        int line = -1;
        bool mixed = false, backdropShared = true;
        tiles.ForEachPixel(tile, [&](int x, int y) {
            const uint8_t index = indices[static_cast<size_t>(y) * width + x];
            if (line < 0) line = index / LineEntries;
            if (index / LineEntries != static_cast<size_t>(line)) mixed = true;
            if (index % LineEntries == 0 && picture.GetPixel(x, y) != backdrop) backdropShared = false;
        });
        if (mixed) return {{}, tiles.Misfit(PictureReason::TileLinesMixed, tile)};
        if (line >= PaletteLineCount) return {{}, tiles.Misfit(PictureReason::TileFifthLine, tile)};
        if (!backdropShared) return {{}, tiles.Misfit(PictureReason::TileBackdropNotShared, tile)};
        tileLine[tile] = static_cast<uint8_t>(line);
        topLine = std::max(topLine, line);
    }
    std::vector<PaletteLine> lines(topLine + 1);
    for (size_t i = 0; i < lines.size() * LineEntries; ++i) {
        if (i < palette.size()) {
            lines[i / LineEntries][i % LineEntries] = WordOfLevelColor(palette[i]).value_or(NearestWord(palette[i]));
        }
    }
    std::vector<uint8_t> entries(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) entries[i] = indices[i] % LineEntries;
    return {Assemble(picture, lines, tileLine, entries), {}};
}

// The tiles' sets of colours without the backdrop, each once: the largest first, then by
// its first tile.
using TileSets = std::vector<std::pair<std::set<uint16_t>, int>>;

TileSets SetsOfTiles(const std::vector<std::set<uint16_t>>& tileWords) {
    std::map<std::set<uint16_t>, int> firstTile;
    for (int tile = 0; tile < static_cast<int>(tileWords.size()); ++tile) firstTile.emplace(tileWords[tile], tile);
    TileSets sets(firstTile.begin(), firstTile.end());
    std::sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a.second < b.second;
    });
    return sets;
}

// The lines' colours (15 at most each, entry 0 being the backdrop) and each set's line.
struct Packing {
    std::vector<std::set<uint16_t>> lines;
    std::map<std::set<uint16_t>, size_t> lineOfSet;
};

// Each set in turn in the line it adds the fewest colours to, a new line when none has
// room. Fails naming the first tile of the set that would need a fifth line.
std::optional<Packing> PackGreedily(const TileSets& sets, int& misfitTile) {
    Packing packing;
    std::vector<std::set<uint16_t>>& packed = packing.lines;
    for (const auto& [words, tile] : sets) {
        size_t best = packed.size();
        size_t bestAdded = LineEntries;
        for (size_t line = 0; line < packed.size(); ++line) {
            size_t added = 0;
            for (const uint16_t word : words) added += packed[line].count(word) == 0;
            if (packed[line].size() + added < LineEntries && added < bestAdded) {
                best = line;
                bestAdded = added;
            }
        }
        if (best == packed.size()) {
            if (packed.size() == static_cast<size_t>(PaletteLineCount)) {
                misfitTile = tile;
                return std::nullopt;
            }
            packed.emplace_back();
        }
        packed[best].insert(words.begin(), words.end());
        packing.lineOfSet[words] = best;
    }
    return packing;
}

enum class SearchEnd { Found, NoPacking, OutOfSteps };

// Every way of putting the sets into at most four lines, depth first, until one fits, none
// can, or the steps (one a set placed) run out. Sets inside another set go with it; a
// branch ends once the colours still to be placed outnumber the lines' free entries.
SearchEnd SearchPacking(const TileSets& sets, int64_t& stepsLeft, Packing& packing) {
    constexpr int Room = LineEntries - 1;
    // Four lines hold 60 colours at most: the sets' colours, numbered, are bits of a word.
    std::vector<uint16_t> colours;
    for (const auto& entry : sets) colours.insert(colours.end(), entry.first.begin(), entry.first.end());
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    if (colours.size() > static_cast<size_t>(Room * PaletteLineCount)) return SearchEnd::NoPacking;
    auto bitsOf = [&](const std::set<uint16_t>& words) {
        uint64_t bits = 0;
        for (const uint16_t word : words)
            bits |= uint64_t{1} << (std::lower_bound(colours.begin(), colours.end(), word) - colours.begin());
        return bits;
    };
    auto size = [](uint64_t bits) { return std::popcount(bits); };

    std::vector<uint64_t> items;
    for (const auto& entry : sets) {
        const uint64_t bits = bitsOf(entry.first);
        // Sorted largest first: a set holding this one comes before it.
        if (bits != 0 && std::none_of(items.begin(), items.end(), [&](uint64_t i) { return (bits & ~i) == 0; }))
            items.push_back(bits);
    }
    const size_t count = items.size();
    std::vector<uint64_t> rest(count + 1, 0);  // the colours of items i and after
    for (size_t i = count; i-- > 0;) rest[i] = rest[i + 1] | items[i];

    struct Level {
        std::array<uint8_t, PaletteLineCount> choices{};  // lines to try, in order
        uint8_t tried = 0, choiceCount = 0;
        uint8_t line = 0;     // the line the item went to
        uint64_t before = 0;  // that line's colours before it
    };
    std::vector<Level> levels(count);
    std::array<uint64_t, PaletteLineCount> lines{};
    int open = 0;
    // The choices at a depth: each open line with room, the fewest colours added first
    // (a line the set adds nothing to the only one), then a new line.
    auto choose = [&](size_t depth) {
        Level& level = levels[depth];
        level.tried = level.choiceCount = 0;
        uint64_t used = 0;
        int free = Room * (PaletteLineCount - open);
        for (int l = 0; l < open; ++l) {
            used |= lines[l];
            free += Room - size(lines[l]);
        }
        if (size(rest[depth] & ~used) > free) return;
        std::array<std::pair<int, uint8_t>, PaletteLineCount> fits{};
        size_t fitCount = 0;
        for (int l = 0; l < open; ++l) {
            const int added = size(items[depth] & ~lines[l]);
            if (added == 0) {
                level.choices[0] = static_cast<uint8_t>(l);
                level.choiceCount = 1;
                return;
            }
            if (size(lines[l]) + added > Room) continue;
            // In order as they come, each after the lines that add fewer.
            size_t at = fitCount++;
            for (; at > 0 && fits[at - 1].first > added; --at) fits[at] = fits[at - 1];
            fits[at] = {added, static_cast<uint8_t>(l)};
        }
        for (size_t f = 0; f < fitCount; ++f) level.choices[level.choiceCount++] = fits[f].second;
        if (open < PaletteLineCount) level.choices[level.choiceCount++] = static_cast<uint8_t>(open);
    };

    size_t depth = 0;
    if (count > 0) choose(0);
    while (depth < count) {
        Level& level = levels[depth];
        if (level.tried == level.choiceCount) {
            if (depth == 0) return SearchEnd::NoPacking;
            const Level& back = levels[--depth];
            lines[back.line] = back.before;
            if (back.before == 0) --open;  // only a new line was empty
            continue;
        }
        if (stepsLeft == 0) return SearchEnd::OutOfSteps;
        --stepsLeft;
        level.line = level.choices[level.tried++];
        if (level.line == open) ++open;
        level.before = lines[level.line];
        lines[level.line] |= items[depth];
        if (++depth < count) choose(depth);
    }

    packing.lines.assign(static_cast<size_t>(std::max(open, 1)), {});
    for (size_t c = 0; c < colours.size(); ++c) {
        for (int l = 0; l < open; ++l) {
            if (lines[l] >> c & 1) packing.lines[l].insert(colours[c]);
        }
    }
    // Every set in the first line that holds it.
    for (const auto& entry : sets) {
        const uint64_t bits = bitsOf(entry.first);
        size_t line = 0;
        while (static_cast<int>(line) + 1 < open && (bits & ~lines[line]) != 0) ++line;
        packing.lineOfSet[entry.first] = line;
    }
    return SearchEnd::Found;
}

// A true-colour picture: its tiles' colours packed into lines.
ExactFit FitTrueColor(const Bitmap& picture) {
    const Tiles tiles(picture);
    std::vector<std::set<uint16_t>> tileWords(tiles.Count());
    std::map<uint16_t, int> tilesShowing;
    for (int tile = 0; tile < tiles.Count(); ++tile) {
        const std::vector<Rgb> colors = tiles.Colors(tile);
        if (!AllOnLevels(colors)) return {{}, tiles.Misfit(PictureReason::TileColourOffLevel, tile)};
        if (colors.size() > LineEntries) return {{}, tiles.Misfit(PictureReason::TileTooManyColours, tile)};
        for (const Rgb c : colors) {
            tileWords[tile].insert(*WordOfLevelColor(c));
            ++tilesShowing[*WordOfLevelColor(c)];
        }
    }

    // A tile of 16 colours fills its line: the backdrop must be one of them.
    std::set<uint16_t> candidates;
    for (const auto& [word, count] : tilesShowing) candidates.insert(word);
    for (int tile = 0; tile < tiles.Count(); ++tile) {
        if (tileWords[tile].size() < LineEntries) continue;
        std::set<uint16_t> kept;
        std::set_intersection(candidates.begin(), candidates.end(), tileWords[tile].begin(), tileWords[tile].end(),
                              std::inserter(kept, kept.begin()));
        if (kept.empty()) return {{}, tiles.Misfit(PictureReason::TileBackdropNotShared, tile)};
        candidates = std::move(kept);
    }
    // The backdrop the colour in the most tiles (the lowest word of those), the others after it.
    std::vector<uint16_t> backdrops(candidates.begin(), candidates.end());
    std::stable_sort(backdrops.begin(), backdrops.end(),
                     [&](uint16_t a, uint16_t b) { return tilesShowing[a] > tilesShowing[b]; });
    const std::vector<std::set<uint16_t>> shown = std::move(tileWords);
    auto without = [&](uint16_t backdrop) {
        std::vector<std::set<uint16_t>> words = shown;
        for (std::set<uint16_t>& tile : words) tile.erase(backdrop);
        return words;
    };

    // The greedy packing first; where it fails, a search over every backdrop, bounded.
    uint16_t backdrop = backdrops[0];
    tileWords = without(backdrop);
    int misfitTile = 0;
    std::optional<Packing> packing = PackGreedily(SetsOfTiles(tileWords), misfitTile);
    // Four lines hold 60 colours besides the backdrop: a picture of more fits with no backdrop.
    if (!packing && tilesShowing.size() <= static_cast<size_t>((LineEntries - 1) * PaletteLineCount + 1)) {
        int64_t stepsLeft = ExactPackingSteps;
        bool outOfSteps = false;
        for (const uint16_t each : backdrops) {
            std::vector<std::set<uint16_t>> words = without(each);
            Packing found;
            const SearchEnd end = SearchPacking(SetsOfTiles(words), stepsLeft, found);
            if (end == SearchEnd::Found) {
                backdrop = each;
                tileWords = std::move(words);
                packing = std::move(found);
                break;
            }
            if (end == SearchEnd::OutOfSteps) {
                outOfSteps = true;
                break;
            }
        }
        if (outOfSteps) return {{}, tiles.Misfit(PictureReason::TileLineSearchLimit, misfitTile)};
    }
    if (!packing) return {{}, tiles.Misfit(PictureReason::TileFifthLine, misfitTile)};
    std::vector<std::set<uint16_t>>& packed = packing->lines;
    std::map<std::set<uint16_t>, size_t>& lineOfSet = packing->lineOfSet;
    if (packed.empty()) packed.emplace_back();

    // Line 0 holds the most tiles (tiles of the backdrop alone go with it).
    std::vector<int> tilesOnLine(packed.size());
    for (int tile = 0; tile < tiles.Count(); ++tile) {
        if (!tileWords[tile].empty()) ++tilesOnLine[lineOfSet[tileWords[tile]]];
    }
    std::vector<size_t> order(packed.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return tilesOnLine[a] > tilesOnLine[b]; });
    std::vector<size_t> rank(packed.size());
    std::vector<PaletteLine> lines(packed.size());
    for (size_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = r;
        std::vector<uint16_t> words(packed[order[r]].begin(), packed[order[r]].end());
        std::sort(words.begin(), words.end(), Darker);
        lines[r][0] = backdrop;
        std::copy(words.begin(), words.end(), lines[r].begin() + 1);
    }

    std::vector<uint8_t> tileLine(tiles.Count());
    std::vector<uint8_t> entries(static_cast<size_t>(picture.Width()) * picture.Height());
    for (int tile = 0; tile < tiles.Count(); ++tile) {
        const size_t line = tileWords[tile].empty() ? 0 : rank[lineOfSet[tileWords[tile]]];
        tileLine[tile] = static_cast<uint8_t>(line);
        tiles.ForEachPixel(tile, [&](int x, int y) {
            const uint16_t word = *WordOfLevelColor(picture.GetPixel(x, y));
            const auto at = std::find(lines[line].begin(), lines[line].end(), word);
            entries[static_cast<size_t>(y) * picture.Width() + x] = static_cast<uint8_t>(at - lines[line].begin());
        });
    }
    return {Assemble(picture, lines, tileLine, entries), {}};
}

}  // namespace

std::optional<uint16_t> WordOfLevelColor(Rgb color) {
    const int r = StepOf(color.r), g = StepOf(color.g), b = StepOf(color.b);
    if (r < 0 || g < 0 || b < 0) return std::nullopt;
    return WordOfSteps({r, g, b});
}

ExactFit FitAsDrawn(const Bitmap& picture) {
    if (picture.Width() <= 0 || picture.Height() <= 0) throw Error(ErrorKind::WrongInput, PictureReason::NoPixels);
    if (IsIndexed(picture.Format())) {
        std::vector<uint8_t> indices;
        indices.reserve(static_cast<size_t>(picture.Width()) * picture.Height());
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) indices.push_back(static_cast<uint8_t>(picture.RawPixel(x, y)));
        return FitIndexed(picture, indices, picture.ColorTable());
    }
    if (!picture.FileIndices().empty()) return FitIndexed(picture, picture.FileIndices(), picture.FilePalette());
    return FitTrueColor(picture);
}

std::string ColorsText(const std::vector<Rgb>& colors) {
    // Enough to show a 17th colour; a photo's tile of 64 would only hide the point.
    constexpr size_t Shown = 17;
    std::string text;
    for (size_t i = 0; i < colors.size(); ++i) {
        if (i == Shown) return text + " ...";
        const Rgb c = colors[i];
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c.r, c.g, c.b);
        if (!text.empty()) text += ' ';
        text += hex;
    }
    return text;
}

Error MisfitError(const TileMisfit& misfit) {
    return Error(ErrorKind::WrongInput, PictureReason::PictureNotAsDrawn,
                 {.text = ColorsText(misfit.colors), .number1 = misfit.column, .number2 = misfit.row,
                  .number3 = misfit.why == PictureReason::TileLineSearchLimit ? ExactPackingSteps : 0,
                  .cause = misfit.why});
}

Bitmap LinesPicture(const AutoPalettePicture& picture) {
    const Bitmap& entries = picture.bitmap;
    size_t lineCount = 1;
    for (const uint8_t line : picture.tileLine) lineCount = std::max<size_t>(lineCount, line + 1u);
    lineCount = std::min(lineCount, picture.extraLines.size() + 1);
    std::vector<Rgb> table;
    for (size_t line = 0; line < lineCount; ++line) {
        for (const uint16_t word : line == 0 ? picture.words : picture.extraLines[line - 1])
            table.push_back(ConsoleColorOfWord(word));
    }
    Bitmap indexed(entries.Width(), entries.Height(), PixelFormat::Bpp8, std::move(table));
    const int across = (entries.Width() + TileSide - 1) / TileSide;
    for (int y = 0; y < entries.Height(); ++y) {
        for (int x = 0; x < entries.Width(); ++x) {
            const size_t tile = static_cast<size_t>(y / TileSide) * across + x / TileSide;
            const size_t line = tile < picture.tileLine.size() ? std::min<size_t>(picture.tileLine[tile], lineCount - 1) : 0;
            indexed.SetRawPixel(x, y, static_cast<uint32_t>(line * LineEntries + (entries.RawPixel(x, y) & 15)));
        }
    }
    return indexed;
}

}  // namespace kestrane
