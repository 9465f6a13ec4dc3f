#include "util/HexText.h"

#include <system_error>

#include "util/Error.h"

namespace kestrane {

namespace {
constexpr std::string_view HexDigits = "0123456789ABCDEF";

char UpperCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
}  // namespace

std::string IntToHexText(int32_t value) {
    // Negative values are beyond every caller; they show as their 32-bit pattern.
    uint32_t rest = static_cast<uint32_t>(value);
    if (rest == 0) return "0";
    int digits = 1;
    while (digits < 8 && rest >= (uint32_t{1} << (4 * digits))) ++digits;
    std::string text;
    text.reserve(static_cast<size_t>(digits));
    for (int k = digits - 1; k >= 0; --k) {
        text.push_back(HexDigits[(rest >> (4 * k)) & 0xF]);
    }
    return text;
}

int HexDigitValue(char c) {
    const size_t at = HexDigits.find(c);
    return at == std::string_view::npos ? 0 : static_cast<int>(at);
}

int32_t HexTextToInt(std::string_view text) {
    uint32_t sum = 0;
    bool error = false;
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i) {
        const char upper = UpperCase(text[i]);
        if (!IsHexDigit(upper)) error = true;
        // Digits more than eight places from the right fall outside the 32 bits.
        const size_t shift = 4 * (length - 1 - i);
        if (shift < 32) sum += static_cast<uint32_t>(HexDigitValue(upper)) << shift;
    }
    return error ? 0 : static_cast<int32_t>(sum);
}

int32_t ColorTextToInt(std::string_view text) {
    if (text.size() < 2) {
        ThrowInternal("Assertion failure: the colour text \"" + std::string(text) + "\" is too short.");
    }
    if (text.front() != '#') {
        ThrowInternal("Assertion failure: the colour text \"" + std::string(text) + "\" does not start with #.");
    }
    // The value is read as a hexadecimal number written with a "$" prefix; errors quote it so.
    std::string copy(text);
    copy.front() = '$';
    uint64_t value = 0;
    for (size_t i = 1; i < copy.size(); ++i) {
        const char upper = UpperCase(copy[i]);
        if (!IsHexDigit(upper)) {
            value = UINT64_MAX;
            break;
        }
        value = (value << 4) | static_cast<uint64_t>(HexDigitValue(upper));
        if (value > 0xFFFFFFFFu) break;
    }
    if (value > 0xFFFFFFFFu) {
        throw Error(ErrorKind::Convert, UtilReason::NotANumber, {.text = copy});
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

uint32_t Swap16(uint32_t value) {
    return (value & 0xFFFF0000u) | ((value & 0xFFu) << 8) | ((value >> 8) & 0xFFu);
}

uint32_t Swap32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

int64_t FileSizeOf(const std::filesystem::path& name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    if (ec || name.empty()) return -1;
    const auto status = std::filesystem::status(full, ec);
    if (ec || !std::filesystem::exists(status)) return -1;
    if (std::filesystem::is_directory(status)) return 0;
    const auto size = std::filesystem::file_size(full, ec);
    if (ec) return std::filesystem::is_regular_file(status) ? -1 : 0;
    return static_cast<int64_t>(size);
}

}  // namespace kestrane
