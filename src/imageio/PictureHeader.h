#pragma once

// What the first bytes of a PNG, JPEG or GIF file tell before any decoder is asked: its
// format, and the size its header declares. Every platform's readers use these, so that a
// picture too large for Kestrane is told apart from a damaged one whatever the decoder
// makes of it.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace kestrane::imageio {

// "PNG", "JPEG" or "GIF" by the file's signature, whatever its name says; nullptr for any
// other file.
const char* PictureFormatOf(std::span<const uint8_t> bytes);

// The width and height the header of a file of that format declares; nothing when the
// header is cut before them.
std::optional<std::pair<int64_t, int64_t>> DeclaredPictureSize(std::span<const uint8_t> bytes,
                                                               std::string_view format);

// Throws DecodeError(TooLarge) for a size over the limit every reader shares, and
// DecodeError(Damaged) for an empty one.
void RequireReadableSize(std::string_view format, int64_t width, int64_t height);

}  // namespace kestrane::imageio
