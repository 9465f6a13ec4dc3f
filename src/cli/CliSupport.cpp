#include "cli/CliSupport.h"

namespace kestrane::cli {

std::filesystem::path PathArgument(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

int64_t ParseOffset(const std::string& text, std::string_view option) {
    auto bad = [&]() {
        return UsageError(std::string(option) +
                          " must be a position in the file, hex with 0x or decimal, not \"" + text + "\"");
    };
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t start = hex ? 2 : 0;
    if (text.size() <= start || text.size() - start > 15) throw bad();
    int64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) throw bad();
        value = value * (hex ? 16 : 10) + digit;
    }
    return value;
}

int ParseDecimal(const std::string& text, std::string_view option) {
    if (text.empty() || text.size() > 9) {
        throw UsageError(std::string(option) + " must be a whole number, not \"" + text + "\"");
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw UsageError(std::string(option) + " must be a whole number, not \"" + text + "\"");
        value = value * 10 + (c - '0');
    }
    return value;
}

int ParseSpeed(const std::string& text) {
    const int speed = ParseDecimal(text, "--speed");
    if (speed > 256 || speed % 16 != 0) {
        throw UsageError("--speed must be one of 0, 16, 32, ..., 256, not \"" + text + "\"");
    }
    return speed;
}

std::filesystem::path OneFileOperand(const std::vector<std::string>& operands, const std::string& what) {
    if (operands.empty()) throw UsageError("no " + what + " given");
    if (operands.size() > 1) throw UsageError("more than one " + what + " given (" + operands[1] + ")");
    if (operands.front().empty()) throw UsageError("the " + what + " name is empty");
    return PathArgument(operands.front());
}

std::string Counted(int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static const char* const digits = "0123456789ABCDEF";
            line += "\\x";
            line += digits[byte >> 4];
            line += digits[byte & 15];
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace kestrane::cli
