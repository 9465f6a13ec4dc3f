#include "picture/Bitmap.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "picture/Picture.h"
#include "util/Error.h"

namespace kestrane {

namespace {

// 5- and 6-bit components widen by repeating their top bits, so 31 and 63 reach 255.
uint8_t Widen5(uint32_t c) {
    return static_cast<uint8_t>((c << 3) | (c >> 2));
}
uint8_t Widen6(uint32_t c) {
    return static_cast<uint8_t>((c << 2) | (c >> 4));
}

uint32_t Packed(Rgb c) {
    return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

int SquaredDistance(Rgb a, Rgb b) {
    const int dr = int{a.r} - b.r;
    const int dg = int{a.g} - b.g;
    const int db = int{a.b} - b.b;
    return dr * dr + dg * dg + db * db;
}

constexpr int CellSide = 16;  // values of a component in one cell of the nearest-colour finder

}  // namespace

int BitsPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::Bpp1:
            return 1;
        case PixelFormat::Bpp4:
            return 4;
        case PixelFormat::Bpp8:
            return 8;
        case PixelFormat::Bpp15:
        case PixelFormat::Bpp16:
            return 16;
        case PixelFormat::Bpp24:
            return 24;
        case PixelFormat::Bpp32:
            return 32;
    }
    return 0;
}

bool IsIndexed(PixelFormat format) {
    return format == PixelFormat::Bpp1 || format == PixelFormat::Bpp4 || format == PixelFormat::Bpp8;
}

Bitmap::Bitmap(int width, int height, PixelFormat format, std::vector<Rgb> colorTable)
    : width_(width), height_(height), format_(format), colorTable_(std::move(colorTable)) {
    if (width < 0 || height < 0) {
        ThrowInternal("A bitmap cannot have a negative size.");
    }
    if (!IsIndexed(format)) {
        colorTable_.clear();
    } else if (colorTable_.size() > (size_t{1} << BitsPerPixel(format))) {
        ThrowInternal("A colour table of " + std::to_string(colorTable_.size()) +
                                              " entries does not fit " +
                                              std::to_string(BitsPerPixel(format)) + "-bit pixels.");
    }
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

Rgb Bitmap::GetPixel(int x, int y) const {
    const uint32_t v = RawPixel(x, y);
    switch (format_) {
        case PixelFormat::Bpp1:
        case PixelFormat::Bpp4:
        case PixelFormat::Bpp8:
            return v < colorTable_.size() ? colorTable_[v] : Rgb{};
        case PixelFormat::Bpp15:
            return {Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31)};
        case PixelFormat::Bpp16:
            return {Widen5((v >> 11) & 31), Widen6((v >> 5) & 63), Widen5(v & 31)};
        case PixelFormat::Bpp24:
        case PixelFormat::Bpp32:
            return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    }
    return {};
}

void Bitmap::SetPixel(int x, int y, Rgb c) {
    uint32_t v = 0;
    switch (format_) {
        case PixelFormat::Bpp1:
        case PixelFormat::Bpp4:
        case PixelFormat::Bpp8:
            v = static_cast<uint32_t>(NearestColorIndex(colorTable_, c));
            break;
        case PixelFormat::Bpp15:
            v = (uint32_t{c.r} >> 3) << 10 | (uint32_t{c.g} >> 3) << 5 | c.b >> 3;
            break;
        case PixelFormat::Bpp16:
            v = (uint32_t{c.r} >> 3) << 11 | (uint32_t{c.g} >> 2) << 5 | c.b >> 3;
            break;
        case PixelFormat::Bpp24:
        case PixelFormat::Bpp32:
            v = Packed(c);
            break;
    }
    SetRawPixel(x, y, v);
}

void Bitmap::KeepFileIndices(std::vector<uint8_t> indices, std::vector<Rgb> palette) {
    if (indices.size() != pixels_.size()) ThrowInternal("A picture's file indices must be one a pixel.");
    for (const uint8_t index : indices) {
        if (index >= palette.size()) ThrowInternal("A picture's file index lies past its palette.");
    }
    fileIndices_ = std::move(indices);
    filePalette_ = std::move(palette);
}

int NearestColorIndex(const std::vector<Rgb>& table, Rgb color) {
    int best = 0;
    int bestDistance = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        const int dr = int{table[i].r} - color.r;
        const int dg = int{table[i].g} - color.g;
        const int db = int{table[i].b} - color.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {  // strict: ties keep the lower index
            best = static_cast<int>(i);
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return best;
}

NearestColorFinder::NearestColorFinder(std::vector<Rgb> table) : table_(std::move(table)) {
    if (!table_.empty() && table_.size() <= 16) cells_.assign(size_t{256 / CellSide} * 256 / CellSide * 256 / CellSide, 0);
}

int NearestColorFinder::operator()(Rgb color) {
    if (cells_.empty()) return NearestColorIndex(table_, color);
    const size_t cell = (size_t{color.r} / CellSide * (256 / CellSide) + color.g / CellSide) * (256 / CellSide) +
                        color.b / CellSide;
    uint16_t& known = cells_[cell];
    if (known == 0) known = Candidates(cell);
    unsigned mask = known;
    int best = std::countr_zero(mask);
    mask &= mask - 1;
    if (mask == 0) return best;
    int bestDistance = SquaredDistance(table_[best], color);
    // Lowest index first, strictly nearer to win: ties keep the lower index, as the full search.
    for (; mask != 0; mask &= mask - 1) {
        const int i = std::countr_zero(mask);
        const int distance = SquaredDistance(table_[i], color);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// An entry is nearest to a colour of the cell only if its least distance to the cell is at
// most the greatest distance of some entry to the whole cell, since that entry is at least as
// near to every colour of it. The entries that tie for nearest anywhere pass too, so the
// search among those left gives the lowest index of the full search.
uint16_t NearestColorFinder::Candidates(size_t cell) const {
    constexpr size_t PerSide = 256 / CellSide;
    const int low[3] = {static_cast<int>(cell / (PerSide * PerSide)) * CellSide,
                        static_cast<int>(cell / PerSide % PerSide) * CellSide,
                        static_cast<int>(cell % PerSide) * CellSide};
    int least[16];
    int bound = INT_MAX;
    for (size_t i = 0; i < table_.size(); ++i) {
        const int value[3] = {table_[i].r, table_[i].g, table_[i].b};
        int nearest = 0;
        int farthest = 0;
        for (int k = 0; k < 3; ++k) {
            const int lo = low[k];
            const int hi = low[k] + CellSide - 1;
            const int in = value[k] < lo ? lo - value[k] : value[k] > hi ? value[k] - hi : 0;
            const int out = std::max(std::abs(value[k] - lo), std::abs(value[k] - hi));
            nearest += in * in;
            farthest += out * out;
        }
        least[i] = nearest;
        bound = std::min(bound, farthest);
    }
    uint16_t mask = 0;
    for (size_t i = 0; i < table_.size(); ++i) {
        if (least[i] <= bound) mask = static_cast<uint16_t>(mask | (1u << i));
    }
    return mask;
}

// 216 colours of the 6x6x6 cube, red slowest, then grey i of 40 at round(255 * i / 39).
// The cube's own greys (0, 51, ... 255) repeat among the 40; ties go to the cube's entry.
const std::vector<Rgb>& HalftonePalette() {
    static const std::vector<Rgb> palette = [] {
        std::vector<Rgb> p;
        p.reserve(256);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back({static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                                 static_cast<uint8_t>(51 * b)});
        for (int i = 0; i < 40; ++i) {
            const auto level = static_cast<uint8_t>((255 * i + 19) / 39);
            p.push_back({level, level, level});
        }
        return p;
    }();
    return palette;
}

int NearestHalftoneIndex(Rgb color) {
    // The cube's distance splits by channel, so its nearest entry takes the nearest level of
    // each (51 is odd: no channel value lies halfway). The greys follow the cube, so one of
    // them wins only when strictly nearer, and the first of equally near greys wins.
    const int levels[3] = {(color.r + 25) / 51, (color.g + 25) / 51, (color.b + 25) / 51};
    const int values[3] = {color.r, color.g, color.b};
    int best = 36 * levels[0] + 6 * levels[1] + levels[2];
    int bestDistance = 0;
    for (int k = 0; k < 3; ++k) {
        const int d = values[k] - 51 * levels[k];
        bestDistance += d * d;
    }
    const std::vector<Rgb>& palette = HalftonePalette();
    for (int i = 216; i < 256; ++i) {
        const int grey = palette[i].r;
        const int dr = values[0] - grey;
        const int dg = values[1] - grey;
        const int db = values[2] - grey;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

Bitmap ConvertFormat(const Bitmap& source, PixelFormat target) {
    if (source.Format() == target) return source;
    std::vector<Rgb> table;
    switch (target) {
        case PixelFormat::Bpp1:
            table = {{0, 0, 0}, {255, 255, 255}};
            break;
        case PixelFormat::Bpp4:
            table = Standard16Colors();
            break;
        case PixelFormat::Bpp8:
            table = HalftonePalette();
            break;
        default:
            break;
    }
    Bitmap result(source.Width(), source.Height(), target, std::move(table));
    if (!IsIndexed(target)) {
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x) result.SetPixel(x, y, source.GetPixel(x, y));
        return result;
    }
    if (target != PixelFormat::Bpp8) {
        NearestColorFinder nearest(result.ColorTable());
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x)
                result.SetRawPixel(x, y, static_cast<uint32_t>(nearest(source.GetPixel(x, y))));
        return result;
    }
    // Neighbouring pixels often share a colour: a small direct-mapped cache of each colour's
    // stored value spares most of the halftone searches.
    struct Slot {
        uint32_t color = 0xFFFFFFFFu;  // no 24-bit colour
        uint32_t stored = 0;
    };
    std::vector<Slot> cache(4096);
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const Rgb c = source.GetPixel(x, y);
            const uint32_t packed = Packed(c);
            Slot& slot = cache[(packed * 2654435761u) >> 20];
            if (slot.color != packed) slot = {packed, static_cast<uint32_t>(NearestHalftoneIndex(c))};
            result.SetRawPixel(x, y, slot.stored);
        }
    }
    return result;
}

}  // namespace kestrane
