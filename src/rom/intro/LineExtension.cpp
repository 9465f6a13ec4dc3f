#include "rom/intro/LineExtension.h"

#include <algorithm>
#include <string>

#include "rom/intro/MoreColoursPart.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane {

namespace {

int TileLineShift(int tile) {
    return 6 - 2 * (tile % 4);
}

}  // namespace

std::array<uint8_t, LineExtensionSize> EncodeLineExtension(const PaletteLines& lines) {
    std::array<uint8_t, LineExtensionSize> bytes{};
    std::copy(LineExtensionMark.begin(), LineExtensionMark.end(), bytes.begin());
    bytes[4] = LineExtensionVersion;
    for (size_t line = 0; line < lines.extra.size(); ++line) {
        for (size_t i = 0; i < lines.extra[line].size(); ++i) {
            WriteBE16(
                bytes,
                LineExtensionLinesOffset + 32 * static_cast<int64_t>(line) + 2 * static_cast<int64_t>(i),
                lines.extra[line][i]);
        }
    }
    for (int tile = 0; tile < PictureTileCount; ++tile) {
        const uint8_t line = lines.tileLine[tile];
        if (line >= PaletteLineCount) {
            ThrowInternal("tile " + std::to_string(tile) + " names palette line " + std::to_string(line) +
                          "; the console has 4");
        }
        bytes[LineExtensionTilesOffset + tile / 4] |= static_cast<uint8_t>(line << TileLineShift(tile));
    }
    return bytes;
}

bool HasLineExtensionMark(std::span<const uint8_t> bytes, int64_t offset) {
    if (!FitsIn(offset, static_cast<int64_t>(LineExtensionMark.size()), bytes.size())) return false;
    const auto mark = SliceOf(bytes, offset, static_cast<int64_t>(LineExtensionMark.size()));
    return std::equal(mark.begin(), mark.end(), LineExtensionMark.begin());
}

namespace {

std::optional<PaletteLines> DecodeLinesOfVersion(std::span<const uint8_t> extension, uint8_t version) {
    if (static_cast<int64_t>(extension.size()) < LineExtensionSize || !HasLineExtensionMark(extension, 0) ||
        ReadU8(extension, 4) != version) {
        return std::nullopt;
    }
    PaletteLines lines;
    for (size_t line = 0; line < lines.extra.size(); ++line) {
        for (size_t i = 0; i < lines.extra[line].size(); ++i) {
            lines.extra[line][i] =
                ReadBE16(extension, LineExtensionLinesOffset + 32 * static_cast<int64_t>(line) +
                                        2 * static_cast<int64_t>(i));
        }
    }
    for (int tile = 0; tile < PictureTileCount; ++tile) {
        const uint8_t byte = ReadU8(extension, LineExtensionTilesOffset + tile / 4);
        lines.tileLine[tile] = static_cast<uint8_t>((byte >> TileLineShift(tile)) & 3);
    }
    return lines;
}

}  // namespace

std::optional<PaletteLines> DecodeLineExtension(std::span<const uint8_t> extension) {
    return DecodeLinesOfVersion(extension, LineExtensionVersion);
}

std::optional<PaletteLines> DecodeMoreColoursLines(std::span<const uint8_t> extension) {
    return DecodeLinesOfVersion(extension, MoreColoursLinesVersion);
}

std::optional<PaletteLines> LinesOfPixelMap(std::span<const uint8_t> pixelMap) {
    if (static_cast<int64_t>(pixelMap.size()) < LinePixelMapSize) return std::nullopt;
    return DecodeLineExtension(SliceOf(pixelMap, LineExtensionOffset, LineExtensionSize));
}

std::vector<uint8_t> PixelMapWithLines(std::span<const uint8_t> tiles, const PaletteLines& lines) {
    if (static_cast<int64_t>(tiles.size()) != LineExtensionOffset) {
        ThrowInternal("a pixel map of " + std::to_string(tiles.size()) +
                      " bytes has no room for palette lines; tiles are 35840 bytes");
    }
    const auto extension = EncodeLineExtension(lines);
    std::vector<uint8_t> map(static_cast<size_t>(LinePixelMapSize));
    std::copy(tiles.begin(), tiles.end(), map.begin());
    std::copy(extension.begin(), extension.end(), map.begin() + LineExtensionOffset);
    return map;
}

std::optional<PaletteLines> ReadPictureLines(std::span<const uint8_t> image, int64_t introStart) {
    const int64_t start = introStart + PictureOffset + LineExtensionOffset;
    if (!FitsIn(start, LineExtensionSize, image.size())) return std::nullopt;
    const auto extension = SliceOf(image, start, LineExtensionSize);
    // A picture of more colours keeps its lines with version 2, while its part holds its mark.
    if (FitsIn(introStart + MoreColoursOffset, MoreColoursPartSize, image.size()) &&
        HasMoreColoursPartMark(image, introStart + MoreColoursOffset)) {
        if (std::optional<PaletteLines> lines = DecodeMoreColoursLines(extension)) return lines;
    }
    return DecodeLineExtension(extension);
}

int PictureLinesInUse(std::span<const uint8_t> image, int64_t introStart) {
    const std::optional<PaletteLines> lines = ReadPictureLines(image, introStart);
    return lines ? LinesInUse(*lines) : 1;
}

}  // namespace kestrane
