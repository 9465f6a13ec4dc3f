#include "rom/intro/MoreColoursPart.h"

#include <algorithm>

#include "picture/PixelMap.h"
#include "rom/intro/InstalledIntro.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane {

namespace {

constexpr int TileBytes = 32;
constexpr int64_t PriorityBytes = ScreenTileCount / 8;  // 140

void RequireScreenRules(const MoreColoursPicture& picture) {
    std::string broken;
    if (!KeepsScreenRules(picture, &broken)) {
        ThrowInternal("a picture of more colours that breaks a rule of the screen cannot be encoded: " + broken);
    }
}

PaletteLines LinesOf(const MoreColoursPicture& picture) {
    PaletteLines lines;
    std::copy(picture.topLines.begin(), picture.topLines.end(), lines.extra.begin());
    std::copy(picture.tileLine.begin(), picture.tileLine.end(), lines.tileLine.begin());
    return lines;
}

// Tiles of 32 bytes (rows top to bottom, the left pixel in the high nibble) back to a
// 4-bit 320x224 picture whose colour table is line 0 as the console shows it.
Bitmap PixelsOfTiles(std::span<const uint8_t> tiles, const PaletteLine& line0) {
    std::vector<Rgb> shown;
    for (const uint16_t word : line0) shown.push_back(ConsoleColorOfWord(word));
    Bitmap pixels(ScreenWidth, ScreenHeight, PixelFormat::Bpp4, shown);
    for (int tile = 0; tile < ScreenTileCount; ++tile) {
        const int left = (tile % ScreenTilesAcross) * 8;
        const int top = (tile / ScreenTilesAcross) * 8;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const uint8_t byte = tiles[static_cast<size_t>(tile) * TileBytes + row * 4 + column / 2];
                pixels.SetRawPixel(left + column, top + row, column % 2 == 0 ? byte >> 4 : byte & 0xF);
            }
        }
    }
    return pixels;
}

}  // namespace

std::array<uint8_t, MoreColoursPartSize> EncodeMoreColoursPart(const MoreColoursPicture& picture) {
    RequireScreenRules(picture);
    std::array<uint8_t, MoreColoursPartSize> bytes{};
    std::copy(MoreColoursPartMark.begin(), MoreColoursPartMark.end(), bytes.begin());
    bytes[4] = MoreColoursPartVersion;
    const bool shadow = picture.UsesShadow();
    bytes[MoreColoursFlagsOffset] = static_cast<uint8_t>((shadow ? MoreColoursShadowFlag : 0) |
                                                         (picture.UsesRows() ? MoreColoursRowsFlag : 0));
    for (int tile = 0; tile < ScreenTileCount; ++tile) {
        // Priority 1 shows the tile's line as it is; without shadow/highlight every tile has it.
        if (!shadow || picture.tileShadow[tile] == 0)
            bytes[MoreColoursPriorityOffset + tile / 8] |= static_cast<uint8_t>(0x80 >> (tile % 8));
    }
    for (int r = 0; r < RowBoundaryCount; ++r) {
        const RowChange& change = picture.rowChanges[r];
        const int64_t at = MoreColoursRowsOffset + MoreColoursRowSize * r;
        bytes[at] = change.line;
        for (size_t i = 0; i < change.writes.size(); ++i) {
            const PaletteWrite& write = change.writes[i];
            WriteBE16(bytes, at + 2 + 2 * static_cast<int64_t>(i),
                      static_cast<uint16_t>((write.entry << 12) | (write.word & 0x0FFF)));
        }
    }
    return bytes;
}

std::array<uint8_t, LineExtensionSize> EncodeMoreColoursExtension(const MoreColoursPicture& picture) {
    RequireScreenRules(picture);
    std::array<uint8_t, LineExtensionSize> bytes = EncodeLineExtension(LinesOf(picture));
    bytes[4] = MoreColoursExtensionVersion;
    return bytes;
}

bool HasMoreColoursPartMark(std::span<const uint8_t> bytes, int64_t offset) {
    if (offset < 0 || !FitsIn(offset, static_cast<int64_t>(MoreColoursPartMark.size()), bytes.size())) return false;
    const auto mark = SliceOf(bytes, offset, static_cast<int64_t>(MoreColoursPartMark.size()));
    return std::equal(mark.begin(), mark.end(), MoreColoursPartMark.begin());
}

std::optional<MoreColoursPicture> DecodeMoreColours(std::span<const uint8_t> tiles,
                                                    std::span<const uint8_t> extension,
                                                    std::span<const uint8_t> part, const PaletteLine& line0,
                                                    std::string* broken) {
    auto refuse = [&](const std::string& why) -> std::optional<MoreColoursPicture> {
        if (broken) *broken = why;
        return std::nullopt;
    };
    if (static_cast<int64_t>(tiles.size()) < PixelMapSize) return refuse("the tiles are cut short");
    if (static_cast<int64_t>(extension.size()) < LineExtensionSize || !HasLineExtensionMark(extension, 0) ||
        ReadU8(extension, 4) != MoreColoursExtensionVersion) {
        return refuse("the palette lines are not of version 2");
    }
    if (static_cast<int64_t>(part.size()) < MoreColoursPartSize || !HasMoreColoursPartMark(part, 0) ||
        ReadU8(part, 4) != MoreColoursPartVersion) {
        return refuse("the part lacks its mark or version 1");
    }
    const uint8_t flags = ReadU8(part, MoreColoursFlagsOffset);
    if ((flags & ~(MoreColoursShadowFlag | MoreColoursRowsFlag)) != 0) return refuse("the part's flags are unknown");

    const PaletteLines lines = *DecodeMoreColoursLines(extension);

    MoreColoursPicture picture;
    picture.pixels = PixelsOfTiles(tiles, line0);
    picture.line0 = line0;
    std::copy(lines.extra.begin(), lines.extra.end(), picture.topLines.begin());
    picture.tileLine.assign(lines.tileLine.begin(), lines.tileLine.end());
    picture.tileShadow.assign(ScreenTileCount, 0);
    if ((flags & MoreColoursShadowFlag) != 0) {
        for (int tile = 0; tile < ScreenTileCount; ++tile) {
            const uint8_t byte = ReadU8(part, MoreColoursPriorityOffset + tile / 8);
            picture.tileShadow[tile] = (byte & (0x80 >> (tile % 8))) == 0 ? 1 : 0;
        }
    }
    if ((flags & MoreColoursRowsFlag) != 0) {
        for (int r = 0; r < RowBoundaryCount; ++r) {
            const int64_t at = MoreColoursRowsOffset + MoreColoursRowSize * r;
            RowChange& change = picture.rowChanges[r];
            change.line = ReadU8(part, at);
            for (int i = 0; i < MaxRowWrites; ++i) {
                const uint16_t word = ReadBE16(part, at + 2 + 2 * i);
                // A word of 0 writes nothing.
                if (word != 0)
                    change.writes.push_back({static_cast<uint8_t>(word >> 12), static_cast<uint16_t>(word & 0x0FFF)});
            }
        }
    }
    std::string why;
    if (!KeepsScreenRules(picture, &why)) return refuse(why);
    return picture;
}

Bytes MoreColoursPixelMap(const MoreColoursPicture& picture) {
    RequireScreenRules(picture);
    // Without the complement: pixel value n shows palette entry n.
    const std::vector<uint8_t> tiles = PictureToPixelMap(picture.pixels, true);
    if (!picture.UsesShadow() && !picture.UsesRows()) {
        // The four-line picture as it is made without these techniques: the lines past the
        // highest one a tile uses are not the picture's, and with none in use it is one line.
        const int used = 1 + *std::max_element(picture.tileLine.begin(), picture.tileLine.end());
        if (used == 1) return tiles;
        PaletteLines lines = LinesOf(picture);
        for (int line = used; line < PaletteLineCount; ++line) lines.extra[line - 1] = PaletteLine{};
        return PixelMapWithLines(tiles, lines);
    }
    const auto extension = EncodeMoreColoursExtension(picture);
    const auto part = EncodeMoreColoursPart(picture);
    Bytes map(static_cast<size_t>(MoreColoursPixelMapSize));
    std::copy(tiles.begin(), tiles.end(), map.begin());
    std::copy(extension.begin(), extension.end(), map.begin() + LineExtensionOffset);
    std::copy(part.begin(), part.end(), map.begin() + LinePixelMapSize);
    return map;
}

bool CarriesMoreColoursPart(std::span<const uint8_t> pixelMap) {
    return HasMoreColoursPartMark(pixelMap, LinePixelMapSize);
}

std::optional<MoreColoursPicture> MoreColoursOfPixelMap(std::span<const uint8_t> pixelMap,
                                                        const PaletteLine& line0, std::string* broken) {
    if (static_cast<int64_t>(pixelMap.size()) != MoreColoursPixelMapSize) {
        if (broken) *broken = "the map is not " + std::to_string(MoreColoursPixelMapSize) + " bytes";
        return std::nullopt;
    }
    return DecodeMoreColours(SliceOf(pixelMap, 0, PixelMapSize),
                             SliceOf(pixelMap, LineExtensionOffset, LineExtensionSize),
                             SliceOf(pixelMap, LinePixelMapSize, MoreColoursPartSize), line0, broken);
}

std::optional<MoreColoursPicture> ReadMoreColoursPicture(std::span<const uint8_t> image, int64_t introStart) {
    if (introStart < 0 || !FitsIn(introStart, MoreColoursOffset + MoreColoursPartSize, image.size())) {
        return std::nullopt;
    }
    if (!HasMoreColoursPartMark(image, introStart + MoreColoursOffset)) return std::nullopt;
    const PaletteLine line0 = PaletteLineOfBytes(SliceOf(image, introStart + PaletteOffset, PaletteSize));
    return MoreColoursOfPixelMap(SliceOf(image, introStart + PictureOffset, MoreColoursPixelMapSize), line0);
}

bool HasMoreColoursRoom(std::span<const uint8_t> image, int64_t introStart) {
    const std::optional<IntroVersion> version = IntroVersionAt(image, introStart);
    if (!version) return false;
    const int64_t held = static_cast<int64_t>(image.size()) - introStart;
    if (const std::optional<int64_t> own = OwnIntroBlockLength(*version)) {
        return *own >= MoreColoursBlockLength && held >= *own;
    }
    return InstalledIntroLength(image, introStart) >= MoreColoursBlockLength;
}

}  // namespace kestrane
