/*
 * Each conversion calls Windows twice, first for the length and then to fill a string of that
 * size; CommandLineText widens every argument this way before quoting it.
 */
#include "util/WideText.h"

#ifdef _WIN32
#include <windows.h>

#include <climits>

namespace kestrane {

std::wstring WideFromUtf8(std::string_view text) {
    // The API takes an int length and fails on zero, so text over INT_MAX also comes back empty.
    if (text.empty() || text.size() > INT_MAX) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring CommandLineText(const std::vector<std::string>& args) {
    std::wstring line;
    for (const std::string& text : args) {
        const std::wstring arg = WideFromUtf8(text);
        if (!line.empty()) line += L' ';
        // An empty argument still needs its quotes, or it would vanish from the line.
        if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
            line += arg;
            continue;
        }
        // Backslashes are literal except before a quote, where each counts double.
        line += L'"';
        size_t backslashes = 0;
        for (wchar_t c : arg) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // One backslash before a quote becomes 1 * 2 + 1 = 3: two give the backslash, the
            // third escapes the quote.
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        // Trailing backslashes meet the closing quote, so undoubled they would escape it and run
        // into the next argument.
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

}  // namespace kestrane
#endif
