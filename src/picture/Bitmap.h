#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "palette/Rgb.h"

namespace kestrane {

enum class PixelFormat { Bpp1, Bpp4, Bpp8, Bpp15, Bpp16, Bpp24, Bpp32 };

int BitsPerPixel(PixelFormat format);  // 15 gives 16: stored in 16 bits
bool IsIndexed(PixelFormat format);    // 1, 4 and 8 bits: pixels index the colour table

// A picture in one pixel format, rows top to bottom. Pixels hold, by format:
// indexed formats the colour table index; 15 bits 0RRRRRGGGGGBBBBB; 16 bits
// RRRRRGGGGGGBBBBB; 24 and 32 bits 0x00RRGGBB.
class Bitmap {
  public:
    Bitmap() = default;
    // A picture of the given size and format, every pixel 0; indexed formats get
    // the given colour table (at most 2^bits entries).
    Bitmap(int width, int height, PixelFormat format, std::vector<Rgb> colorTable = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    const std::vector<Rgb>& ColorTable() const { return colorTable_; }

    uint32_t RawPixel(int x, int y) const { return pixels_[Index(x, y)]; }
    void SetRawPixel(int x, int y, uint32_t value) {
        DropFileIndices();
        pixels_[Index(x, y)] = value;
    }

    // Row y's Width() stored values, for a reader to fill in place.
    uint32_t* MutableRow(int y) {
        DropFileIndices();
        return pixels_.data() + Index(0, y);
    }

    // The colour a pixel shows: table lookup, or 5/6-bit components widened by bit
    // replication (31 -> 255). An index past the table's end reads as black.
    Rgb GetPixel(int x, int y) const;
    // Stores a colour as the format can: the nearest table colour (smallest squared
    // RGB distance, ties to the lowest index), or the top 5/6 bits of each component.
    void SetPixel(int x, int y, Rgb color);

    // A picture read from an indexed file but held in true colour (a palette PNG) keeps
    // the file's palette indices, one a pixel row by row, and the file's palette: a
    // picture drawn for the console is taken back with its lines. Empty for any other;
    // setting a pixel drops them, since they no longer describe the picture.
    const std::vector<uint8_t>& FileIndices() const { return fileIndices_; }
    const std::vector<Rgb>& FilePalette() const { return filePalette_; }
    // Throws Error(Assertion) unless there is one index a pixel, each within the palette.
    void KeepFileIndices(std::vector<uint8_t> indices, std::vector<Rgb> palette);

    // The pixels are the picture: the file's indices are not compared.
    friend bool operator==(const Bitmap& a, const Bitmap& b) {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.format_ == b.format_ &&
               a.colorTable_ == b.colorTable_ && a.pixels_ == b.pixels_;
    }

  private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    void DropFileIndices() {
        if (!fileIndices_.empty()) {
            fileIndices_.clear();
            filePalette_.clear();
        }
    }

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Bpp24;
    std::vector<Rgb> colorTable_;
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> fileIndices_;
    std::vector<Rgb> filePalette_;
};

// Nearest colour of a table: smallest squared Euclidean RGB distance, ties to the lowest index.
int NearestColorIndex(const std::vector<Rgb>& table, Rgb color);

// NearestColorIndex over one table of at most 16 colours, answering alike for every colour
// while searching only the entries that can be nearest anywhere in the colour's cell of
// 16x16x16 values (each cell's entries found on its first use). A longer table is searched
// whole.
class NearestColorFinder {
  public:
    explicit NearestColorFinder(std::vector<Rgb> table);
    int operator()(Rgb color);

  private:
    uint16_t Candidates(size_t cell) const;

    std::vector<Rgb> table_;
    std::vector<uint16_t> cells_;  // bit i: entry i can be nearest in the cell; 0 not yet known
};

// The 256-colour halftone palette: the 6x6x6 cube of the levels 0, 51, 102, 153, 204, 255
// (red slowest, blue fastest), then 40 evenly spaced greys from 0 to 255.
const std::vector<Rgb>& HalftonePalette();
// NearestColorIndex(HalftonePalette(), color), without searching all 256 entries.
int NearestHalftoneIndex(Rgb color);

// Converts to another format, pixel by pixel through GetPixel / SetPixel. Converting to
// the format the bitmap already has changes nothing (an indexed bitmap keeps its table).
// Indexed targets take: 8 bits the halftone palette, 4 bits Standard16Colors, 1 bit black
// and white.
Bitmap ConvertFormat(const Bitmap& source, PixelFormat target);

}  // namespace kestrane
