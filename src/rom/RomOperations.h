#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "palette/LineExtension.h"
#include "palette/PaletteLine.h"
#include "rom/IntroBlock.h"
#include "util/FileIo.h"
#include "util/WritePlan.h"

namespace kestrane {

// What Open Rom records. The file is measured, not opened.
struct OpenedRom {
    std::filesystem::path RomPath;
    std::string RomFileName;      // the name without its folder, UTF-8
    int64_t RomSize = 0;          // where the intro block starts: the size, rounded up to even; -1 if missing
    uint64_t RomSizeSwapped = 0;  // Swap32 of the low 32 bits of RomSize, upper half 0
};
OpenedRom OpenRom(const std::filesystem::path& romPath);

// ---- In-memory edits of a ROM image. Each validates everything first and throws
// ---- Error without touching the image when anything is wrong.

// Byte 0 to 0, a 0xFF filler when the image is one byte short of introStart, the payload
// at introStart, and the reset vector (positions 4 to 7) copied to introStart + VectorCopyOffset.
// Refuses a payload shorter than MinPayloadSize and a block past the cartridge window.
void ApplyInsertIntro(Bytes& image, int64_t introStart, std::span<const uint8_t> payload);
// Reset vector (positions 4 to 7) := introStart, big-endian.
void ApplyIntroPointer(Bytes& image, int64_t introStart);
// The same from the size as Open Rom keeps it twice: introStartSwapped's four bytes, lowest
// first, are introStart's big-endian bytes. Sizes that disagree are refused (Assertion).
void ApplyIntroPointer(Bytes& image, int64_t introStart, uint64_t introStartSwapped);
// Speed 0..256 in steps of 16 (256 stores 0x00); auto-rewind 0xF1 or 0x01.
void ApplyIntroParameters(Bytes& image, int64_t introStart, int speed, bool autoRewind);
// The two bytes one at a time, for callers that change only one of them.
void ApplyIntroSpeed(Bytes& image, int64_t introStart, int speed);
void ApplyAutoRewind(Bytes& image, int64_t introStart, bool autoRewind);
// The 16 words, high byte first, at introStart + PaletteOffset.
void ApplyPaletteWords(Bytes& image, int64_t introStart, const PaletteLine& words);
// A palette file (at most 64 bytes) copied to introStart + PaletteOffset.
void ApplyPaletteFile(Bytes& image, int64_t introStart, std::span<const uint8_t> paletteFile);
// A pixel map (at most PictureAreaLimit bytes) copied to introStart + PictureOffset;
// the image grows when it is shorter. A map that carries the palette lines' mark
// (LineExtension.h) must hold the whole extension, 36352 bytes, or it is refused. A map
// without the mark put over a picture with palette lines clears the extension's mark, so
// the new picture shows with line 0 alone; without that mark nothing else is written.
void ApplyPicture(Bytes& image, int64_t introStart, std::span<const uint8_t> pixelMap);

// Palette line 0 of the intro block at introStart.
PaletteLine ReadPaletteLine(std::span<const uint8_t> image, int64_t introStart);
// The palette lines 1 to 3 that the picture at introStart + PictureOffset carries
// (LineExtension.h); nothing for a picture of one line or an image that ends before them.
std::optional<PaletteLines> ReadPictureLines(std::span<const uint8_t> image, int64_t introStart);
PaletteArea ReadPaletteArea(std::span<const uint8_t> image, int64_t introStart);

// ---- The inputs of the ROM operations, as a write plan declares them: what each file is,
// ---- and the most bytes it may hold.
inline const InputRole RomImageRole{FileRole::RomImage, 64u * 1024 * 1024};
inline const InputRole PayloadRole{FileRole::Payload, CartridgeWindow};
inline const InputRole PaletteFileRole{FileRole::PaletteFile, PaletteAreaSize};
inline const InputRole PixelMapRole{FileRole::PixelMap, PictureAreaLimit};

// Refuses a payload shorter than MinPayloadSize, naming its file.
void CheckPayloadSize(std::span<const uint8_t> payload, const std::filesystem::path& file);

// Takes the ROM image of a plan, applies edit and sets it as output's bytes: one buffer,
// read once. Errors that edit throws come back naming the ROM image.
void EditRomImage(WritePlan& plan, WritePlan::Input rom, WritePlan::Output output,
                  const std::filesystem::path& romPath, const std::function<void(Bytes&)>& edit);

// The size check of Own picture, applied to FileSizeOf's result (-1 passes).
bool PictureSizeAllowed(int64_t pictureSize);

// Reads an intro payload (read-only) and refuses one shorter than MinPayloadSize.
Bytes ReadPayloadFile(const std::filesystem::path& payload);
// Reads a palette file (read-only) and refuses one longer than PaletteAreaSize.
Bytes ReadPaletteFile(const std::filesystem::path& file);
// Reads a pixel map (read-only) and refuses one longer than PictureAreaLimit.
Bytes ReadPixelMapFile(const std::filesystem::path& file);

}  // namespace kestrane
