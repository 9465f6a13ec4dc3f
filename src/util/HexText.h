#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrane {

// Upper-case hexadecimal without leading zeros or prefix: 0 -> "0", 0x80360 -> "80360".
// Defined for 0 to 2^28 - 1.
std::string IntToHexText(int32_t value);

// Position of c in "0123456789ABCDEF"; 0 for any other character (lower case included).
int HexDigitValue(char c);

// Hex text (either case) to its 32-bit two's complement value; 0 for the empty text
// or for any text holding a character that is no hex digit.
int32_t HexTextToInt(std::string_view text);

// "#" followed by hex digits to its value. Throws Error(Assertion) for a text shorter
// than two characters or not starting with "#", Error(Convert) when the rest is no number.
int32_t ColorTextToInt(std::string_view text);

// Exchanges the two low bytes and keeps the upper half: 0x12345678 -> 0x12347856.
uint32_t Swap16(uint32_t value);

// Reverses the four bytes: 0x12345678 -> 0x78563412.
uint32_t Swap32(uint32_t value);

// Size of the named file in bytes; -1 when no such entry exists, 0 for a folder.
int64_t FileSizeOf(const std::filesystem::path& name);

}  // namespace kestrane
