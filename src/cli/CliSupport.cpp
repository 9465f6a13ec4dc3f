#include "cli/CliSupport.h"

#include <limits>

#include "util/HexText.h"

namespace kestrane::cli {

bool ArgReader::Flag(std::string_view name) {
    if (AtEnd() || optionsEnded_) return false;
    if (args_[index_] == "--") {
        optionsEnded_ = true;
        ++index_;
        return false;
    }
    if (args_[index_] != name) return false;
    ++index_;
    return true;
}

bool ArgReader::Option(std::string_view name, std::string& value) {
    if (AtEnd() || optionsEnded_) return false;
    const std::string& arg = args_[index_];
    if (arg == name) {
        if (index_ + 1 >= args_.size()) throw UsageError(std::string(name) + " needs a value");
        value = args_[index_ + 1];
        index_ += 2;
        return true;
    }
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        ++index_;
        return true;
    }
    return false;
}

bool ArgReader::AtUnknownOption() const {
    if (AtEnd() || optionsEnded_) return false;
    const std::string& arg = args_[index_];
    return arg.size() > 1 && arg[0] == '-' && arg != "--";
}

std::optional<std::string> ArgReader::Positional() {
    if (!optionsEnded_ && !AtEnd() && args_[index_] == "--") {
        optionsEnded_ = true;
        ++index_;
    }
    if (AtEnd()) return std::nullopt;
    return args_[index_++];
}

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

void TakeRomName(const std::string& positional, std::filesystem::path& rom, bool& haveRom) {
    if (haveRom) throw UsageError("more than one ROM image given (" + positional + ")");
    if (positional.empty()) throw UsageError("the ROM image name is empty");
    rom = PathArgument(positional);
    haveRom = true;
}

std::string HexAddress(int64_t position) {
    if (position < 0 || position > std::numeric_limits<int32_t>::max()) return std::to_string(position);
    return "0x" + IntToHexText(static_cast<int32_t>(position));
}

}  // namespace kestrane::cli
