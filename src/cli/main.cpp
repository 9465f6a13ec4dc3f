#include <iostream>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "util/PlatformFiles.h"

namespace {

std::ostream* ProgressStream() {
    return kestrane::platform::StandardErrorIsTerminal() ? &std::cerr : nullptr;
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

#include <memory>
#include <streambuf>

#include "util/WideText.h"

namespace {

// Text for a console window goes out as UTF-16 through WriteConsoleW, so that Cyrillic
// names show whatever the console's code page; redirected output stays UTF-8 bytes.
class ConsoleBuffer : public std::streambuf {
  public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { sync(); }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        pending_ += traits_type::to_char_type(c);
        if (c == '\n') sync();
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<size_t>(count));
        if (pending_.find('\n') != std::string::npos) sync();
        return count;
    }
    int sync() override {
        // A UTF-8 sequence cut at the end waits for its remaining bytes.
        size_t whole = pending_.size();
        size_t back = 0;
        while (back < 3 && back < whole && (static_cast<unsigned char>(pending_[whole - 1 - back]) & 0xC0) == 0x80)
            ++back;
        if (back < whole && static_cast<unsigned char>(pending_[whole - 1 - back]) >= 0xC0) {
            const unsigned char lead = static_cast<unsigned char>(pending_[whole - 1 - back]);
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (back + 1 < length) whole -= back + 1;
        }
        const std::wstring wide = kestrane::WideFromUtf8(std::string_view(pending_).substr(0, whole));
        DWORD written = 0;
        const bool ok = wide.empty() || WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()),
                                                      &written, nullptr);
        pending_.erase(0, whole);
        return ok ? 0 : -1;
    }

  private:
    HANDLE console_;
    std::string pending_;
};

// Points stream at the console when handle is one; returns its buffer (or nothing).
std::unique_ptr<ConsoleBuffer> AttachConsole(std::ostream& stream, DWORD handle) {
    HANDLE console = GetStdHandle(handle);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return nullptr;
    auto buffer = std::make_unique<ConsoleBuffer>(console);
    stream.rdbuf(buffer.get());
    return buffer;
}

}  // namespace

// The arguments arrive as UTF-16, so every file name survives; the commands take UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(kestrane::Utf8FromWide(argv[i]));
    std::streambuf* const out = std::cout.rdbuf();
    std::streambuf* const err = std::cerr.rdbuf();
    int status = 0;
    {
        const auto outConsole = AttachConsole(std::cout, STD_OUTPUT_HANDLE);
        const auto errConsole = AttachConsole(std::cerr, STD_ERROR_HANDLE);
        kestrane::cli::Streams streams{std::cout, std::cerr, ProgressStream()};
        status = kestrane::cli::RunCli(args, streams);
        std::cout.flush();
        std::cerr.flush();
    }
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    return status;
}

#else

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    kestrane::cli::Streams streams{std::cout, std::cerr, ProgressStream()};
    return kestrane::cli::RunCli(args, streams);
}

#endif
