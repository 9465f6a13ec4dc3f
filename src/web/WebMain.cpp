// The page's way into Kestrane. The form calls the operations themselves (kestrane_web_call):
// one call for each change, its choices as one JSON object, its files handed over in
// memory, its answer one JSON object (facts, findings, errors as reason and words in the
// page's language) and the files it made. kestrane_web_run runs kestrane-cli's own commands
// on the in-memory file system for scripts (kestrane.run). kestrane-api.js makes both calls
// and hands over the pictures the browser decoded.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/AutoPaletteArgs.h"
#include "cli/CliErrorText.h"
#include "cli/Command.h"
#include "cli/JsonText.h"
#include "cli/PictureArgs.h"
#include "i18n/Texts.h"
#include "imageio/BrowserPictures.h"
#include "imageio/ImageDecoders.h"
#include "imageio/PngEncoder.h"
#include "ops/IntroOperations.h"
#include "ops/OpsReasons.h"
#include "ops/IntroPicture.h"
#include "ops/RomDescription.h"
#include "palette/ColorWord.h"
#include "rom/intro/LineExtension.h"
#include "palette/PaletteLine.h"
#include "picture/ExactPicture.h"
#include "picture/Picture.h"
#include "rom/RomInputs.h"
#include "rom/RomReasons.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/IntroLayout.h"
#include "util/AppPaths.h"
#include "util/Digests.h"
#include "util/ErrorOfFile.h"
#include "util/ErrorText.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace cli = kestrane::cli;
namespace i18n = kestrane::i18n;
using namespace kestrane;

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

// ---- The form's calls ---------------------------------------------------------------------

// A request: one flat JSON object of strings, numbers, booleans and arrays of numbers, as
// the page's bridge writes it. Anything else is a fault of the page, refused as such.
struct Value {
    std::string text;
    double number = 0;
    bool flag = false;
    bool isNumber = false;
    bool isNull = false;
    std::vector<double> numbers;
};
using Request = std::map<std::string, Value>;

class RequestReader {
  public:
    explicit RequestReader(std::string_view text) : text_(text) {}

    Request Read() {
        Request request;
        Expect('{');
        if (Peek() == '}') return ++at_, request;
        for (;;) {
            std::string key = String();
            Expect(':');
            request[key] = Item();
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            Expect('}');
            return request;
        }
    }

  private:
    char Peek() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) ++at_;
        if (at_ >= text_.size()) throw std::runtime_error("the request ends early");
        return text_[at_];
    }
    void Expect(char c) {
        if (Peek() != c) throw std::runtime_error(std::string("the request lacks '") + c + "'");
        ++at_;
    }
    std::string String() {
        Expect('"');
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
            out += text_[at_++];
        }
        Expect('"');
        return out;
    }
    double Number() {
        const size_t start = at_;
        while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' ||
                                      text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == '+'))
            ++at_;
        return std::stod(std::string(text_.substr(start, at_ - start)));
    }
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    Value Item() {
        Value value;
        const char c = Peek();
        if (c == '"') {
            value.text = String();
        } else if (c == '[') {
            ++at_;
            while (Peek() != ']') {
                value.numbers.push_back(Number());
                if (Peek() == ',') ++at_;
            }
            ++at_;
        } else if (Word("true")) {
            value.flag = true;
        } else if (Word("false")) {
        } else if (Word("null")) {
            value.isNull = true;
        } else {
            value.number = Number();
            value.isNumber = true;
        }
        return value;
    }

    std::string_view text_;
    size_t at_ = 0;
};

// The files a call works on, handed over by the page before it: the ROM image, the
// picture and the palette file, each with its name as the user knows it.
enum Slot { RomSlot, PictureSlot, PaletteSlot, SlotCount };
struct GivenFile {
    Bytes bytes;
    std::string name;
    bool given = false;
};
std::array<GivenFile, SlotCount> given;

// What a call made besides its answer: files by their role ("image", "preview", "bps"...).
std::vector<std::pair<std::string, Bytes>> made;
std::string answer;

// A step of the form that a message belongs beside.
enum class Step { Rom, Palette, Picture, Save };
const char* StepName(Step step) {
    switch (step) {
        case Step::Rom:
            return "rom";
        case Step::Palette:
            return "palette";
        case Step::Picture:
            return "picture";
        case Step::Save:
            return "save";
    }
    return "save";
}

// An error of a step: raised where the form's call fails, told in the page's language.
struct StepError {
    Step step;
    Error error;
};

std::string ReasonName(ErrorReason reason) {
    return std::string(reason.Name());
}

std::string MessageJson(const char* kind, Step step, const std::string& reason, const std::string& text) {
    return std::string("{\"kind\":\"") + kind + "\",\"step\":\"" + StepName(step) +
           "\",\"reason\":" + cli::JsonString(reason) + ",\"text\":" + cli::JsonString(text) + "}";
}

std::string ErrorJson(const StepError& failed, i18n::Language language) {
    return "{\"errors\":[" +
           MessageJson("error", failed.step, ReasonName(failed.error.reason()), i18n::ErrorText(failed.error, language)) +
           "]}";
}

std::string FindingJson(const RomFinding& finding, i18n::Language language) {
    const bool error = finding.severity == RomCheckSeverity::Error;
    return MessageJson(error ? "error" : "warning", Step::Rom, ReasonName(ReasonOfFinding(finding.kind)),
                       i18n::RomFindingText(finding, language));
}

std::string DigestsJson(std::span<const uint8_t> bytes) {
    const FileDigests digests = DigestsOf(bytes);
    return "{\"crc32\":\"" + digests.crc32 + "\",\"md5\":\"" + digests.md5 + "\",\"sha1\":\"" + digests.sha1 +
           "\"}";
}

std::string PaletteJson(const PaletteLine& palette) {
    std::string json = "[";
    for (size_t i = 0; i < palette.size(); ++i) json += (i ? ",\"" : "\"") + ColorWordToText(palette[i]) + "\"";
    return json + "]";
}

// An intro's facts as the form shows them.
std::string IntroJson(const std::optional<IntroDescription>& intro) {
    if (!intro) return "null";
    const bool linesKnown = !intro->cut || intro->cut->held >= PictureOffset + LinePixelMapSize;
    const std::optional<int> speed = intro->Speed();
    const std::optional<bool> rewind = intro->AutoRewind();
    std::string moreColours = "null";
    if (intro->moreColours) {
        const IntroDescription::MoreColoursMode& mode = *intro->moreColours;
        moreColours = std::string("{\"shadowedTiles\":") + (mode.shadowedTiles ? "true" : "false") +
                      ",\"rowPalettes\":" + (mode.rowPalettes ? "true" : "false") +
                      ",\"coloursOnScreen\":" + std::to_string(mode.coloursOnScreen) + "}";
    }
    return "{\"address\":\"" + IntToHexText(static_cast<int32_t>(intro->start)) +
           "\",\"damaged\":" + (intro->cut ? "true" : "false") + ",\"palette\":" + PaletteJson(intro->palette) +
           ",\"lines\":" + (linesKnown ? std::to_string(1 + intro->pictureLines.size()) : "null") +
           ",\"moreColours\":" + moreColours + ",\"speed\":" + (speed ? std::to_string(*speed) : "null") +
           ",\"autoRewind\":" + (rewind ? (*rewind ? "true" : "false") : "null") + "}";
}

const Bytes& Payload() {
    static const Bytes payload = [] {
        const std::optional<std::filesystem::path> found = FindPayload();
        if (!found) throw Error(ErrorKind::Io, RomReason::PayloadNotFound);
        return ReadWholeFile(*found);
    }();
    return payload;
}

// Describe: the ROM image's facts, its checksums and what the checks before a write find.
std::string Describe(i18n::Language language) {
    const GivenFile& rom = given[RomSlot];
    RomDescription facts;
    try {
        facts = DescribeRom(rom.bytes);
    } catch (const Error& error) {
        return ErrorJson({Step::Rom, ErrorOfFile(error, ErrorAction::ReadIntro, rom.name)}, language);
    }
    std::string checks;
    bool refused = false;
    for (const RomFinding& finding : facts.findings) {
        refused = refused || finding.severity == RomCheckSeverity::Error;
        checks += (checks.empty() ? "" : ",") + FindingJson(finding, language);
    }
    return "{\"info\":{\"title\":" + cli::JsonString(facts.header.Title()) +
           ",\"size\":" + std::to_string(facts.size) + ",\"hashes\":" + DigestsJson(rom.bytes) +
           ",\"refused\":" + (refused ? "true" : "false") + ",\"intro\":" + IntroJson(facts.intro) +
           "},\"checks\":[" + checks + "]}";
}

// The form's picture choices, as PrepareIntroPicture takes them; a value the form's boxes
// would not give is refused, in the form's own words.
int WholeIn(const Request& request, const char* key, int low, int high, int otherwise) {
    const auto found = request.find(key);
    if (found == request.end() || found->second.isNull) return otherwise;
    const double value = found->second.number;
    if (!found->second.isNumber || value != static_cast<int>(value) || value < low || value > high) {
        throw std::invalid_argument(std::string("the request's ") + key + " is out of range");
    }
    return static_cast<int>(value);
}

bool FlagOf(const Request& request, const char* key) {
    const auto found = request.find(key);
    return found != request.end() && found->second.flag;
}

std::string TextOf(const Request& request, const char* key) {
    const auto found = request.find(key);
    return found == request.end() ? std::string() : found->second.text;
}

PictureChoices PictureChoicesOfForm(const Request& request) {
    PictureChoices choices;
    choices.options.greyscale = FlagOf(request, "greyscale");
    choices.autoPalette = FlagOf(request, "autoPalette");
    if (choices.autoPalette) {
        choices.lines = WholeIn(request, "lines", 1, 4, 1);
        // More colours: shadowed tiles and row palettes, which imply four lines.
        if (FlagOf(request, "moreColours")) {
            choices.lines = PaletteLineCount;
            choices.shadow = true;
            choices.rowPalettes = true;
        }
        const std::string dither = TextOf(request, "dither");
        choices.dither.mode = dither == "floyd-steinberg" ? DitherMode::FloydSteinberg
                              : dither == "bayer"         ? DitherMode::Bayer
                              : dither == "pattern"       ? DitherMode::Pattern
                                                          : DitherMode::None;
        // A strength weighs a dither's mixes: without a dither it stays as it is.
        if (choices.dither.mode != DitherMode::None) choices.dither.strength = WholeIn(request, "strength", 0, 100, 100);
        if (TextOf(request, "closeness") == "rgb") choices.dither.rgbWeight = RgbClosenessWeight;
        return choices;
    }
    choices.options.transparentNumber = WholeIn(request, "transparent", 1, 16, 1);
    choices.invert = FlagOf(request, "invert");
    for (double depth : request.count("depths") ? request.at("depths").numbers : std::vector<double>{}) {
        PictureOptions& o = choices.options;
        (depth == 32 ? o.depth32 : depth == 24 ? o.depth24 : depth == 16 ? o.depth16 : depth == 15 ? o.depth15 : o.depth8) =
            true;
    }
    return choices;
}

// The picture as prepared for the last choices: a change of speed or a palette cell does
// not reduce the same picture again.
struct PreparedCache {
    Bytes bytes;
    std::string choices;
    IntroPicture picture;
};
std::optional<PreparedCache> prepared;

std::string ChoicesKey(const PictureChoices& c) {
    const PictureOptions& o = c.options;
    char key[112];
    std::snprintf(key, sizeof key, "%d%d%d%d%d%d%d %d%d%d%d %d %d%d%d%g", o.depth32, o.depth24, o.depth16, o.depth15,
                  o.depth8, o.greyscale, o.transparentNumber, c.invert, c.autoPalette, static_cast<int>(c.dither.mode),
                  c.dither.strength, c.lines, c.shadow, c.rowPalettes, c.dither.rgbWeight);
    return key;
}

const IntroPicture& PreparedPicture(const GivenFile& picture, const PictureChoices& choices) {
    const std::string key = ChoicesKey(choices);
    if (!prepared || prepared->choices != key || prepared->bytes != picture.bytes) {
        prepared.reset();
        const Bitmap screen = FilePictureLoader().DecodeScreen(picture.bytes, picture.name);
        prepared = PreparedCache{picture.bytes, key, cli::PrepareNamedPicture(screen, choices, picture.name)};
    }
    return prepared->picture;
}

// The form's choices as the intro's changes: the picture's map (and its own palette line 0),
// the palette file imported, the palette cells chosen, the speed and auto-rewind. The one
// place the page fills IntroChanges.
IntroChanges ChangesOfForm(const IntroPicture* picture, const GivenFile& paletteFile, const Request& request) {
    IntroChanges changes;
    if (picture) {
        changes.picture.pixelMap = picture->pixelMap;
        changes.palette.line0 = picture->palette;
    }
    // The picture's own palette replaces the cells and the palette file.
    if (!(picture && picture->palette)) {
        if (paletteFile.given) changes.palette.file = paletteFile.bytes;
        const auto cells = request.find("palette");
        if (cells != request.end() && cells->second.numbers.size() == 16) {
            PaletteLine words{};
            for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(cells->second.numbers[i]);
            changes.palette.line0 = words;
        }
    }
    if (request.count("speed") && !request.at("speed").isNull) {
        changes.playback.speed = WholeIn(request, "speed", 0, 256, 0);
    }
    if (request.count("rewind") && !request.at("rewind").isNull) changes.playback.autoRewind = FlagOf(request, "rewind");
    return changes;
}

// Make: the ROM image with the intro from the form's choices (install, or edit for a ROM
// image whose intro is installed), its patches, its intro's facts, its preview and its
// checksums. The ROM checks' warnings are the describe's: they are not said again here.
std::string Make(const Request& request, i18n::Language language) {
    GivenFile& rom = given[RomSlot];
    PictureChoices pictureChoices;
    try {
        pictureChoices = PictureChoicesOfForm(request);
    } catch (const std::invalid_argument&) {
        return "{\"errors\":[" + MessageJson("error", Step::Picture, "", "") + "]}";
    }
    const IntroPicture* picture = nullptr;
    if (given[PictureSlot].given) {
        try {
            picture = &PreparedPicture(given[PictureSlot], pictureChoices);
        } catch (const Error& error) {
            return ErrorJson({Step::Picture, error}, language);
        }
    }
    if (given[PaletteSlot].given && !(picture && picture->palette)) {
        try {
            cli::CheckPaletteFile(given[PaletteSlot].bytes, given[PaletteSlot].name);
        } catch (const Error& error) {
            return ErrorJson({Step::Palette, error}, language);
        }
    }
    const IntroChanges changes = ChangesOfForm(picture, given[PaletteSlot], request);
    const PatchChoice patches{.bps = FlagOf(request, "bps"), .ips = FlagOf(request, "ips")};
    const bool editing = FindInstalledIntro(rom.bytes).has_value();
    const bool changing = changes.picture.pixelMap || changes.palette.file || changes.palette.line0 ||
                          changes.playback.speed || changes.playback.autoRewind;
    IntroWriteResult done;
    bool noChange = false;
    try {
        if (editing && !changing) {
            // Nothing to change: the download is the ROM image as it is, and no patch.
            done.image = rom.bytes;
            noChange = true;
        } else if (editing) {
            done = EditIntro(rom.bytes, {.changes = changes, .patches = patches});
        } else {
            done = InstallIntro(rom.bytes, Payload(), {.changes = changes, .patches = patches});
        }
    } catch (const Error& error) {
        // A refusal of the ROM checks is the describe's error finding, already told beside
        // the ROM image: it is not said twice.
        if (error.reason() == OpsReason::RomCheckRefused) return "{\"errors\":[]}";
        // A patch the format cannot hold belongs to the download; the rest to the ROM image.
        const bool patch = error.reason() == RomReason::IpsTooLarge || error.reason() == RomReason::IpsCannotCut;
        return ErrorJson({patch ? Step::Save : Step::Rom, ErrorOfFile(error, ErrorAction::Change, rom.name)}, language);
    }
    // An edit that changes no byte makes no patch either: the form says why there is none.
    if (editing && changing && done.image == rom.bytes) {
        done.patches = {};
        noChange = true;
    }
    PreviewResult shown;
    RomDescription facts;
    try {
        shown = PreviewIntro(done.image, {.scale = 2});
        facts = DescribeRom(done.image);
    } catch (const Error& error) {
        return ErrorJson({Step::Save, ErrorOfFile(error, ErrorAction::Preview, rom.name)}, language);
    }
    std::string notes;
    if (noChange && patches.Any()) notes = MessageJson("notice", Step::Save, "", std::string(i18n::Text(i18n::TextId::WebNoChangeNoPatch, language)));
    const std::string json = "{\"info\":" + IntroJson(facts.intro) + ",\"hashes\":" + DigestsJson(done.image) +
                             ",\"notes\":[" + notes + "]}";
    made.emplace_back("preview", EncodePng(shown.screen));
    if (done.patches.bps) made.emplace_back("bps", std::move(*done.patches.bps));
    if (done.patches.ips) made.emplace_back("ips", std::move(*done.patches.ips));
    made.emplace_back("image", std::move(done.image));
    return json;
}

// Whether the picture fits the console as drawn (with the fixed palette it would be
// coarsened: the form suggests the auto palette).
std::string PictureFits(i18n::Language language) {
    const GivenFile& picture = given[PictureSlot];
    try {
        const Bitmap screen = FilePictureLoader().DecodeScreen(picture.bytes, picture.name);
        return std::string("{\"fits\":") + (HasPictureSize(screen) && FitAsDrawn(screen).picture ? "true" : "false") +
               "}";
    } catch (const Error& error) {
        return ErrorJson({Step::Picture, error}, language);
    }
}

// Export palette: the palette area of the ROM image's intro, as palette export writes it.
std::string ExportPalette(i18n::Language language) {
    const GivenFile& rom = given[RomSlot];
    try {
        const int64_t at = LocateIntro(rom.bytes, std::nullopt);
        const PaletteArea area = ReadPaletteArea(rom.bytes, at);
        made.emplace_back("palette", Bytes(area.begin(), area.end()));
        return "{}";
    } catch (const Error& error) {
        return ErrorJson({Step::Palette, ErrorOfFile(error, ErrorAction::ReadIntro, rom.name)}, language);
    }
}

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

// The buffer for a file of the next form call, of size bytes, to be filled by the page:
// slot 0 the ROM image, 1 the picture, 2 the palette file; name is the file's name as the
// user knows it, for the words of errors.
EMSCRIPTEN_KEEPALIVE uint8_t* kestrane_web_file(int slot, size_t size, const char* name) {
    if (slot < 0 || slot >= SlotCount) return nullptr;
    GivenFile& file = given[slot];
    file.bytes.assign(size, 0);
    file.name = name ? name : "";
    file.given = true;
    return file.bytes.data();
}

// One call of the form: operation "describe", "make", "fits" or "palette" on the files
// handed over, request the choices as one JSON object; language 1 words the answer in
// Russian. Returns the answer, one JSON object; the files it made are then read with
// kestrane_web_made_*. The files handed over are forgotten.
EMSCRIPTEN_KEEPALIVE const char* kestrane_web_call(const char* operation, const char* request, int language) {
    static const bool masked = (::umask(022), true);
    (void)masked;
    made.clear();
    const i18n::Language words = LanguageOf(language);
    const std::string op = operation ? operation : "";
    try {
        const Request choices = RequestReader(request ? request : "{}").Read();
        answer = op == "describe" ? Describe(words)
                 : op == "make"   ? Make(choices, words)
                 : op == "fits"   ? PictureFits(words)
                 : op == "palette" ? ExportPalette(words)
                                   : "{\"fault\":" + cli::JsonString("no operation " + op) + "}";
    } catch (const Error& error) {
        answer = ErrorJson({Step::Save, error}, words);
    } catch (const std::exception& e) {
        answer = "{\"fault\":" + cli::JsonString(e.what()) + "}";
    }
    for (GivenFile& file : given) file = GivenFile{};
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE int kestrane_web_made_count() {
    return static_cast<int>(made.size());
}
EMSCRIPTEN_KEEPALIVE const char* kestrane_web_made_name(int index) {
    return made.at(index).first.c_str();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* kestrane_web_made_bytes(int index) {
    return made.at(index).second.data();
}
EMSCRIPTEN_KEEPALIVE size_t kestrane_web_made_size(int index) {
    return made.at(index).second.size();
}

}  // extern "C"
