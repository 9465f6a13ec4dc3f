#pragma once

#ifdef _WIN32
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

// UTF-8 <-> UTF-16 for the wide functions of Windows (arguments, console, programs
// started). Invalid sequences become U+FFFD instead of failing.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The command line that gives a started program exactly these arguments (UTF-8, the
// program first): each quoted where needed, as the C runtime splits it again.
std::wstring CommandLineText(const std::vector<std::string>& args);

}  // namespace kestrane
#endif
