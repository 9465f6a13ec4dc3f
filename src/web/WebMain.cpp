// The page's way into Kestrane: kestrane-cli's own commands, run on the in-memory file system
// by kestrane-api.js, which also hands over the pictures the browser decoded.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliErrorText.h"
#include "cli/Command.h"
#include "cli/JsonText.h"
#include "i18n/Texts.h"
#include "imageio/BrowserPictures.h"
#include "palette/PaletteLine.h"
#include "picture/Picture.h"
#include "rom/RomInputs.h"

namespace cli = kestrane::cli;
namespace i18n = kestrane::i18n;

namespace {

std::string lastOut;
std::string lastErr;
std::string texts;

i18n::Language LanguageOf(int language) {
    return language == 1 ? i18n::Language::Russian : i18n::Language::English;
}

// The page's own form words errors in its language; kestrane.run keeps kestrane-cli's words.
const cli::ErrorWording RussianWording{
    [](const kestrane::Error& error) { return i18n::ErrorText(error, i18n::Language::Russian); },
    [](const kestrane::RomFinding& finding) { return i18n::RomFindingText(finding, i18n::Language::Russian); },
};

}  // namespace

extern "C" {

// Runs kestrane-cli with these arguments (no program name) in the current folder; the
// texts it wrote are then read with kestrane_web_stdout and kestrane_web_stderr. Language 1
// words its errors and ROM check findings in Russian, 0 as kestrane-cli does.
EMSCRIPTEN_KEEPALIVE int kestrane_web_run(int language, int argc, const char* const* argv) {
    // emscripten starts with a umask of 0777, which would make every new file unreadable;
    // the usual one gives new files 0644, as on a desktop.
    static const bool masked = (::umask(022), true);
    (void)masked;
    const std::vector<std::string> args(argv, argv + argc);
    std::ostringstream out;
    std::ostringstream err;
    int status = kestrane::cli::ExitError;
    cli::UseErrorWording(LanguageOf(language) == i18n::Language::Russian ? &RussianWording : nullptr);
    try {
        kestrane::cli::Streams streams{out, err};
        status = kestrane::cli::RunCli(args, streams);
    } catch (const std::exception& e) {
        err << "kestrane-cli: " << e.what() << "\n";
    }
    cli::UseErrorWording(nullptr);
    lastOut = out.str();
    lastErr = err.str();
    return status;
}

EMSCRIPTEN_KEEPALIVE const char* kestrane_web_stdout() {
    return lastOut.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kestrane_web_stderr() {
    return lastErr.c_str();
}

// Every text of the window's table in the language, as one JSON object by the texts' names.
EMSCRIPTEN_KEEPALIVE const char* kestrane_web_texts(int language) {
    texts = "{";
    for (int id = 0; id < static_cast<int>(i18n::TextId::Count); ++id) {
        if (id) texts += ',';
        texts += cli::JsonString(std::string(i18n::TextName(static_cast<i18n::TextId>(id))));
        texts += ':';
        texts += cli::JsonString(std::string(i18n::Text(static_cast<i18n::TextId>(id), LanguageOf(language))));
    }
    texts += '}';
    return texts.c_str();
}

// The 512 colours the console shows, as CSS colours in one JSON array: entry 64 B + 8 G + R
// for the steps of blue, green and red, so that cells show what the preview shows.
EMSCRIPTEN_KEEPALIVE const char* kestrane_web_console_colours() {
    static const std::string colours = [] {
        std::string json = "[";
        for (int i = 0; i < kestrane::ConsoleColorCount; ++i) {
            const kestrane::Rgb c = kestrane::ConsoleColorOfWord(kestrane::WordOfConsoleIndex(i));
            char css[24];
            std::snprintf(css, sizeof css, "%s\"rgb(%d,%d,%d)\"", i ? "," : "", c.r, c.g, c.b);
            json += css;
        }
        return json + "]";
    }();
    return colours.c_str();
}

// The largest files the core takes, by role, as one JSON object: the page refuses a larger
// file by its size before reading it.
EMSCRIPTEN_KEEPALIVE const char* kestrane_web_limits() {
    static const std::string limits = "{\"rom\":" + std::to_string(kestrane::RomImageRole.maxSize) +
                                      ",\"picture\":" + std::to_string(kestrane::PictureFileRole.maxSize) +
                                      ",\"palette\":" + std::to_string(kestrane::PaletteFileRole.maxSize) + "}";
    return limits.c_str();
}

EMSCRIPTEN_KEEPALIVE int kestrane_web_should_decode(const uint8_t* bytes, size_t size) {
    return kestrane::imageio::BrowserShouldDecode({bytes, size}) ? 1 : 0;
}

// The browser's result for a picture file: its pixels (RGBA, width * height * 4 bytes), or
// failure, the reason it could not decode it.
EMSCRIPTEN_KEEPALIVE void kestrane_web_add_picture(const uint8_t* bytes, size_t size, int width, int height,
                                                   const uint8_t* rgba, const char* failure) {
    kestrane::imageio::BrowserPicture picture;
    picture.failure = failure ? failure : "";
    if (picture.failure.empty() && rgba && width > 0 && height > 0) {
        picture.width = width;
        picture.height = height;
        picture.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    }
    kestrane::imageio::AddBrowserPicture({bytes, size}, std::move(picture));
}

EMSCRIPTEN_KEEPALIVE void kestrane_web_clear_pictures() {
    kestrane::imageio::ClearBrowserPictures();
}

}  // extern "C"
