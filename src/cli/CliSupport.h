#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane::cli {

// A command line that does not fit the command's usage; reported with exit status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Walks a command's arguments. Options come as "--name VALUE" or "--name=VALUE";
// after "--" every argument is positional.
class ArgReader {
  public:
    explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}

    bool AtEnd() const { return index_ >= args_.size(); }
    size_t Index() const { return index_; }
    const std::vector<std::string>& Args() const { return args_; }
    void Skip(size_t count) { index_ += count; }

    // True (and moves on) when the current argument is the flag name.
    bool Flag(std::string_view name);
    // True (and moves on) when the current argument is the option name; its value goes
    // to value. A missing value is a usage error.
    bool Option(std::string_view name, std::string& value);
    // True when the current argument is an option not taken by the calls above.
    bool AtUnknownOption() const;
    // Takes the current argument as a positional one; nothing when only "--" was left.
    std::optional<std::string> Positional();

  private:
    const std::vector<std::string>& args_;
    size_t index_ = 0;
    bool optionsEnded_ = false;
};

// A path from a UTF-8 command-line argument.
std::filesystem::path PathArgument(const std::string& text);

// "0x80000", "0X80000" or "524288": a non-negative position in a file. Throws UsageError
// naming the option.
int64_t ParseOffset(const std::string& text, std::string_view option);

// Decimal integer without sign; throws UsageError naming the option.
int ParseDecimal(const std::string& text, std::string_view option);

// The speed of the picture's appearance: 0 to 256 in steps of 16. Throws UsageError.
int ParseSpeed(const std::string& text);

// Takes the one ROM image a command names into rom; a second name or an empty one is a
// usage error. haveRom tells whether one was taken before.
void TakeRomName(const std::string& positional, std::filesystem::path& rom, bool& haveRom);

// "0x" and the hex text the window shows for a ROM position.
std::string HexAddress(int64_t position);

}  // namespace kestrane::cli
