#pragma once

#include <cstdint>
#include <filesystem>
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

// A path from a UTF-8 command-line argument.
std::filesystem::path PathArgument(const std::string& text);

// "0x80000", "0X80000" or "524288": a non-negative position in a file. Throws UsageError
// naming the option.
int64_t ParseOffset(const std::string& text, std::string_view option);

// Decimal integer without sign; throws UsageError naming the option.
int ParseDecimal(const std::string& text, std::string_view option);

// The speed of the picture's appearance: 0 to 256 in steps of 16. Throws UsageError.
int ParseSpeed(const std::string& text);

// The one file a command works on, from its operands; what names it ("ROM image"). None,
// a second one or an empty name is a usage error ("no ROM image given").
std::filesystem::path OneFileOperand(const std::vector<std::string>& operands, const std::string& what);

// A count with its noun: "1 byte", "2 bytes".
std::string Counted(int64_t count, std::string_view one, std::string_view many);

// A message as one line of stderr: a message never spreads over several, and a control
// character in a file name (an escape sequence, a line break) shows as \xNN instead of acting.
std::string OneLine(const std::string& text);

}  // namespace kestrane::cli
