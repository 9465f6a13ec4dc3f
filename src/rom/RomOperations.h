#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "palette/PaletteLine.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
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

// ---- The inputs of the ROM operations, as a write plan declares them: what each file is,
// ---- and the most bytes it may hold.
inline const InputRole RomImageRole{FileRole::RomImage, 64u * 1024 * 1024};
inline const InputRole PayloadRole{FileRole::Payload, CartridgeWindow};
inline const InputRole PaletteFileRole{FileRole::PaletteFile, PaletteAreaSize};
inline const InputRole PixelMapRole{FileRole::PixelMap, PictureAreaLimit};

// Refuses a payload shorter than MinPayloadSize, naming its file.
void CheckPayloadSize(std::span<const uint8_t> payload, const std::filesystem::path& file);
// The error that says a payload file of payloadSize bytes is too short (PayloadFileTooShort).
Error ShortPayloadFileError(int64_t payloadSize, const std::filesystem::path& file);

// Takes the ROM image of a plan, applies edit and sets it as output's bytes: one buffer,
// read once. Errors that edit throws come back naming the ROM image.
void EditRomImage(WritePlan& plan, WritePlan::Input rom, WritePlan::Output output,
                  const std::filesystem::path& romPath, const std::function<void(Bytes&)>& edit);

// Reads an intro payload (read-only) and refuses one shorter than MinPayloadSize.
Bytes ReadPayloadFile(const std::filesystem::path& payload);
// Reads a palette file (read-only) and refuses one longer than PaletteAreaSize.
Bytes ReadPaletteFile(const std::filesystem::path& file);
// Reads a pixel map (read-only) and refuses one longer than PictureAreaLimit.
Bytes ReadPixelMapFile(const std::filesystem::path& file);

}  // namespace kestrane
