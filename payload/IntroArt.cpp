// Draws the intro's default picture (the name KESTRANE in big blocky letters between
// two striped bands, inside a frame) and its palette, and writes them as the intro build uses
// them: default-picture.bin (a 35840-byte pixel map) and default-palette.bin (64 bytes).
//
// Usage: kestrane-intro-art OUTPUT_FOLDER [PREVIEW.bmp]

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"
#include "util/FileIo.h"

namespace {

using kestrane::Bitmap;
using kestrane::PictureHeight;
using kestrane::PictureWidth;
using kestrane::PixelFormat;
using kestrane::Rgb;

// Indices of the standard 16-colour table the picture is drawn in.
enum Colour : int {
    Black = 0,
    Maroon = 1,
    Green = 2,
    Olive = 3,
    Navy = 4,
    Purple = 5,
    Teal = 6,
    Gray = 7,
    Silver = 8,
    Red = 9,
    Lime = 10,
    Yellow = 11,
    Blue = 12,
    Fuchsia = 13,
    Aqua = 14,
    White = 15,
};

// A 5x7 font with just the letters the picture spells; '#' is a set pixel.
struct Glyph {
    char letter;
    std::array<std::string_view, 7> rows;
};

constexpr std::array<Glyph, 8> Font{{
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
}};

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;

class Canvas {
  public:
    Canvas() : pixels_(PictureWidth * PictureHeight, Black) {}

    void Fill(int x, int y, int width, int height, int colour) {
        for (int row = y; row < y + height; ++row) {
            for (int column = x; column < x + width; ++column) {
                if (column >= 0 && column < PictureWidth && row >= 0 && row < PictureHeight) {
                    pixels_[row * PictureWidth + column] = static_cast<uint8_t>(colour);
                }
            }
        }
    }

    // A rectangle's outline, thickness pixels wide, inside the rectangle.
    void Frame(int x, int y, int width, int height, int thickness, int colour) {
        Fill(x, y, width, thickness, colour);
        Fill(x, y + height - thickness, width, thickness, colour);
        Fill(x, y, thickness, height, colour);
        Fill(x + width - thickness, y, thickness, height, colour);
    }

    // Text in the font, each font pixel a scale x scale block, letters one block apart.
    void Text(std::string_view text, int x, int y, int scale, int colour) {
        for (char letter : text) {
            if (const Glyph* glyph = Find(letter)) {
                for (int row = 0; row < GlyphHeight; ++row) {
                    for (int column = 0; column < GlyphWidth; ++column) {
                        if (glyph->rows[row][column] == '#') {
                            Fill(x + column * scale, y + row * scale, scale, scale, colour);
                        }
                    }
                }
            }
            x += (GlyphWidth + 1) * scale;
        }
    }

    static int TextWidth(std::string_view text, int scale) {
        return static_cast<int>(text.size()) * (GlyphWidth + 1) * scale - scale;
    }

    int At(int x, int y) const { return pixels_[y * PictureWidth + x]; }

  private:
    static const Glyph* Find(char letter) {
        for (const Glyph& glyph : Font) {
            if (glyph.letter == letter) return &glyph;
        }
        return nullptr;
    }

    std::vector<uint8_t> pixels_;
};

Canvas DrawPicture() {
    Canvas canvas;

    // A sunset band above the name and its reflection below, six colours a side.
    constexpr std::array<int, 6> Sunset{Navy, Blue, Purple, Fuchsia, Red, Yellow};
    for (int band = 0; band < static_cast<int>(Sunset.size()); ++band) {
        canvas.Fill(12, 24 + band * 6, PictureWidth - 24, 6, Sunset[band]);
        canvas.Fill(12, 152 - band * 4, PictureWidth - 24, 4, Sunset[band]);
    }

    // The name: letters of 6x6 blocks on black, with a red shadow.
    constexpr std::string_view Name = "KESTRANE";
    constexpr int NameScale = 6;
    const int nameX = (PictureWidth - Canvas::TextWidth(Name, NameScale)) / 2;
    constexpr int NameY = 78;
    canvas.Text(Name, nameX + 3, NameY + 3, NameScale, Red);
    canvas.Text(Name, nameX, NameY, NameScale, Yellow);

    constexpr std::string_view Prompt = "PRESS START";
    constexpr int PromptScale = 2;
    canvas.Text(Prompt, (PictureWidth - Canvas::TextWidth(Prompt, PromptScale)) / 2, 176, PromptScale,
                Silver);

    // A double frame around it all.
    canvas.Frame(4, 4, PictureWidth - 8, PictureHeight - 8, 4, Teal);
    canvas.Frame(10, 10, PictureWidth - 20, PictureHeight - 20, 2, Aqua);
    return canvas;
}

// The nearest of the console's eight levels (nibble x 17 on a linear scale) as a
// colour-word nibble: 128 gives 8, 192 gives 0xC, 255 gives 0xE.
int ConsoleNibble(int component) {
    return std::min((component + 17) / 34, 7) * 2;
}

// Entry k shows the standard colour 15 - k: the picture conversion complements indices
// by default, so a picture reduced to the standard colours shows true with this palette.
std::vector<uint8_t> DefaultPalette() {
    std::vector<uint8_t> area;
    for (int line = 0; line < 2; ++line) {
        for (int entry = 0; entry < 16; ++entry) {
            const Rgb colour = kestrane::Standard16Colors()[15 - entry];
            const int word =
                (ConsoleNibble(colour.b) << 8) | (ConsoleNibble(colour.g) << 4) | ConsoleNibble(colour.r);
            area.push_back(static_cast<uint8_t>(word >> 8));
            area.push_back(static_cast<uint8_t>(word & 0xFF));
        }
    }
    return area;
}

// The drawing as a true-colour picture, what a user would bring to Kestrane.
Bitmap ToBitmap(const Canvas& canvas) {
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            bitmap.SetPixel(x, y, kestrane::Standard16Colors()[canvas.At(x, y)]);
        }
    }
    return bitmap;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: kestrane-intro-art OUTPUT_FOLDER [PREVIEW.bmp]\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        const kestrane::PreparedPicture prepared =
            kestrane::PreparePicture(ToBitmap(DrawPicture()), kestrane::PictureOptions{});
        const std::vector<uint8_t> pixelMap = kestrane::PictureToPixelMap(prepared.bitmap, false);
        kestrane::WriteFileAtomically(folder / "default-picture.bin", pixelMap);
        kestrane::WriteFileAtomically(folder / "default-palette.bin", DefaultPalette());
        if (argc == 3) {
            kestrane::WriteFileAtomically(argv[2], kestrane::EncodeSavedPicture(prepared.bitmap));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrane-intro-art: %s\n", error.what());
        return 1;
    }
    return 0;
}
