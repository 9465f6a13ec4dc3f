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
// A pixel map that may be one of more colours (MoreColoursPart.h), the one map longer than
// the picture area: 36992 bytes, its part behind the area. A reader with this role refuses a
// longer map of any other kind with RefuseLongPixelMap, and says of a file past this limit
// what PixelMapRole says (PixelMapLimitError).
inline const InputRole MoreColoursPixelMapRole{FileRole::PixelMap, PictureAreaLimit + MoreColoursPartSize};

// True when a pixel map is longer than the picture area and no map of more colours: a map
// that is refused as too large.
bool IsOverlongPixelMap(std::span<const uint8_t> pixelMap);
// Refuses (TooBig, TooLargeForRole, naming the file) a pixel map IsOverlongPixelMap finds, in
// the words PixelMapRole's limit uses.
void RefuseLongPixelMap(std::span<const uint8_t> pixelMap, const std::filesystem::path& file);
// The error a read with MoreColoursPixelMapRole threw, said as PixelMapRole's limit says it
// (the picture area's 36352 bytes); any other error as it is.
Error PixelMapLimitError(const Error& error);

// Refuses a payload shorter than MinPayloadSize, naming its file.
void CheckPayloadSize(std::span<const uint8_t> payload, const std::filesystem::path& file);
// The error that says a payload file of payloadSize bytes is too short (PayloadFileTooShort).
Error ShortPayloadFileError(int64_t payloadSize, const std::filesystem::path& file);

}  // namespace kestrane
