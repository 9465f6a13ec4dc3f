#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "rom/intro/IntroLayout.h"
#include "util/Error.h"
#include "util/WritePlan.h"

namespace kestrane {

// The inputs of the ROM operations, as a write plan declares them: what each file is, and
// the most bytes it may hold.
inline const InputRole RomImageRole{FileRole::RomImage, 64u * 1024 * 1024};
inline const InputRole PayloadRole{FileRole::Payload, CartridgeWindow};
inline const InputRole PaletteFileRole{FileRole::PaletteFile, PaletteAreaSize};
inline const InputRole PixelMapRole{FileRole::PixelMap, PictureAreaLimit};

// Refuses a payload shorter than MinPayloadSize, naming its file.
void CheckPayloadSize(std::span<const uint8_t> payload, const std::filesystem::path& file);
// The error that says a payload file of payloadSize bytes is too short (PayloadFileTooShort).
Error ShortPayloadFileError(int64_t payloadSize, const std::filesystem::path& file);

}  // namespace kestrane
