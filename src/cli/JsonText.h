#pragma once

#include <string>

namespace kestrane::cli {

// A JSON string: valid UTF-8 whatever the bytes (a file name or header title that is no
// UTF-8 gets U+FFFD for each byte that is not), control characters escaped.
std::string JsonString(const std::string& text);

}  // namespace kestrane::cli
