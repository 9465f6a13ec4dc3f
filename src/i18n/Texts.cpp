#include "i18n/Texts.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "i18n/Translation.h"
#include "rom/RomChecks.h"
#include "util/AppPaths.h"
#include "util/ErrorText.h"

namespace kestrane::i18n {
namespace {

// English is the source language and lives here. The Russian texts are in the
// translation file kestrane_ru.ts, keyed by the text's name (RussianText); translators
// edit only that file.
struct Entry {
    TextId id;
    const char* name;  // the translation's key
    std::string_view english;
    bool translated;  // false: the same text in both languages
};

// A row's id and its key in the translation file, which is the id's name.
#define KESTRANE_TEXT(id) TextId::id, #id

// {version}, {web} and {forum} stand for the version and the About box's addresses,
// filled in at run time in both languages, so that they live in one place.
constexpr std::array<Entry, static_cast<size_t>(TextId::Count)> Table{{
    {KESTRANE_TEXT(FormCaption), "Kestrane version {version}", true},
    {KESTRANE_TEXT(GroupBox1), " Main menu ", true},
    {KESTRANE_TEXT(GroupBox2), " Palette ", true},
    {KESTRANE_TEXT(GroupBox3), "Intro parameters ", true},
    {KESTRANE_TEXT(BitBtn1), "Open Rom", true},
    {KESTRANE_TEXT(BitBtn2), "Insert Intro", true},
    {KESTRANE_TEXT(BitBtn3), "About...", true},
    {KESTRANE_TEXT(BitBtn4), "Insert intro pointer", true},
    {KESTRANE_TEXT(BitBtn7), "Own picture", true},
    {KESTRANE_TEXT(BitBtn8), "&Reload bmp", true},
    {KESTRANE_TEXT(BitBtn9), "&Save bmp", true},
    {KESTRANE_TEXT(Button1), "Reload palette", true},
    {KESTRANE_TEXT(Button2), "Save palette", true},
    {KESTRANE_TEXT(Button3), "Open 320x224 bmp", true},
    {KESTRANE_TEXT(Button4), "Convert bmp to bin", true},
    {KESTRANE_TEXT(Button5), "Import palette from file", true},
    {KESTRANE_TEXT(Button6), "Export palette to file", true},
    {KESTRANE_TEXT(Button9), "Save intro parameters", true},
    {KESTRANE_TEXT(StaticText19), "1 (Tr)", true},
    {KESTRANE_TEXT(StaticText20), "The speed of image appearancer:", true},
    {KESTRANE_TEXT(CheckBox8), "Auto-rewind image", true},

    {KESTRANE_TEXT(RomPlaceholder), "Please select Rom...", true},
    {KESTRANE_TEXT(IntroPointerPlaceholder), "Intro pointer: hex", true},
    {KESTRANE_TEXT(LogoAddressPlaceholder), "Logo address: hex", true},
    {KESTRANE_TEXT(PaletteAddressPlaceholder), "Palette address: hex", true},
    {KESTRANE_TEXT(IntroPointerPrefix), "Intro pointer: ", true},
    {KESTRANE_TEXT(LogoAddressPrefix), "Logo address: ", true},
    {KESTRANE_TEXT(PaletteAddressPrefix), "Palette address: ", true},

    {KESTRANE_TEXT(TransparentPrefix), "The transparent color = ", true},
    {KESTRANE_TEXT(TransparentSuffix), " palette color", true},

    {KESTRANE_TEXT(IntroInserted), "Work is complete!\r\n\r\nNow insert intro pointer!", true},
    {KESTRANE_TEXT(PointerInserted), "Insertion complete!\r\n\r\nTry to open Rom!", true},
    {KESTRANE_TEXT(ParametersSaved), "     Intro parameters saved!     ", true},
    {KESTRANE_TEXT(PaletteSaved), "     Palette saved!     ", true},
    {KESTRANE_TEXT(PaletteExported), "Palette file %1 exported!", true},
    {KESTRANE_TEXT(PaletteImported), "Palette file %1 imported!", true},
    {KESTRANE_TEXT(PixelMapSaved), "Pixel Map %1 saved!", true},
    {KESTRANE_TEXT(PictureInserted), "Work complete!", true},
    {KESTRANE_TEXT(PictureTooBig), "Error! File size > 36352 bites!", true},
    {KESTRANE_TEXT(PictureSizeWrong), "The image size should be 320x224 pixels!", true},
    {KESTRANE_TEXT(AboutText),
     "Kestrane  version {version}\r\n\r\nWeb site: {web}\r\nForum: {forum}\r\n\r\n(c) Kestrane developers",
     true},

    {KESTRANE_TEXT(TransparentStartCaption), "The transparent color = palette color:", false},
    {KESTRANE_TEXT(CheckBox1), "32bit image", false},
    {KESTRANE_TEXT(CheckBox2), "24bit image", false},
    {KESTRANE_TEXT(CheckBox3), "16bit image", false},
    {KESTRANE_TEXT(CheckBox4), "15bit image", false},
    {KESTRANE_TEXT(CheckBox5), "8bit image", false},
    {KESTRANE_TEXT(CheckBox6), "4bit image", false},
    {KESTRANE_TEXT(CheckBox7), "invert colors", false},
    {KESTRANE_TEXT(CheckBox9), "Greyscale", false},
    {KESTRANE_TEXT(ArrowLeft), "<", false},
    {KESTRANE_TEXT(ArrowRight), ">", false},
    {KESTRANE_TEXT(LoadError), "Load Error!", false},
    {KESTRANE_TEXT(CopyError), "Copy Error!", false},
    {KESTRANE_TEXT(ErrorsPrefix), "Errors: ", false},
    {KESTRANE_TEXT(ApplicationTitle), "Kestrane", false},

    {KESTRANE_TEXT(GroupBox4), " Extras ", true},
    {KESTRANE_TEXT(EditIntroButton), "Edit installed intro", true},
    {KESTRANE_TEXT(PreviewButton), "Preview", true},
    {KESTRANE_TEXT(ExportPatchButton), "Export patch...", true},
    {KESTRANE_TEXT(RunEmulatorButton), "Run in emulator", true},
    {KESTRANE_TEXT(AutoPaletteButton), "Auto palette", true},
    {KESTRANE_TEXT(AutoPaletteLinesHint),
     "Palette lines for Auto palette: 1 to 4 lines of 16 colours, each 8x8 tile showing one of them", true},
    {KESTRANE_TEXT(AutoPaletteMoreColours), "More colours", true},
    {KESTRANE_TEXT(AutoPaletteMoreColoursHint),
     "More colours for Auto palette: on four palette lines, tiles may show their line shadowed and lines 1 to 3 "
     "may change between tile rows (an intro of version 2.0 shows them)", true},
    {KESTRANE_TEXT(PreviewTitle), "Preview: the intro as the console shows it", true},
    {KESTRANE_TEXT(NoInstalledIntro),
     "This Rom carries no installed intro.\r\n\r\nOpen it with \"Open Rom\" instead.", true},
    {KESTRANE_TEXT(PatchExported), "Patch %1 exported!", true},
    {KESTRANE_TEXT(PatchNameWrong), "The patch file name must end in .bps or .ips.", true},
    {KESTRANE_TEXT(NoOpenedRomCopy),
     "The Rom could not be read when it was opened, so there is nothing to make a patch from. Open it again.",
     true},
    {KESTRANE_TEXT(NoEmulator),
     "No emulator found. Install blastem or mednafen (or put one on the PATH) and try again.", true},
    {KESTRANE_TEXT(RomCheckWarnings), "Warnings about this Rom:", true},
    {KESTRANE_TEXT(SecondIntroQuestion),
     "This Rom already carries the intro at %1.\r\n\r\nAdd a second intro behind it?\r\n\r\n"
     "To change the intro it has, choose No and use \"Edit installed intro\".",
     true},
    {KESTRANE_TEXT(RomGone), "The Rom %1 is gone, so nothing was done.\r\n\r\nOpen a Rom again.", true},
    {KESTRANE_TEXT(RomReplaced),
     "%1 is no longer the Rom the window opened: another program replaced it or changed its length, "
     "so nothing was written.\r\n\r\nThe window now shows it as newly opened.",
     true},
    {KESTRANE_TEXT(RomChangedOutside),
     "Another program changed the intro in %1.\r\n\r\nThe window now shows the intro as the file has it, "
     "keeping what you changed here and have not saved. Choose the command again.",
     true},
    {KESTRANE_TEXT(DropRefused),
     "%1 is neither a picture nor a Genesis Rom, so it was not opened.\r\n\r\n"
     "Drop a Rom (.bin, .gen, .md) or a picture here.",
     true},
    {KESTRANE_TEXT(PictureAsDrawn),
     "This picture already fits the console, so it is taken exactly as drawn: its colours, its tiles' "
     "palette lines (%1 in all) and its pixels, with no reduction.",
     true},

    {KESTRANE_TEXT(WebPrivate), "Your files stay in this tab: nothing is sent anywhere, and nothing is kept after it closes.", true},
    {KESTRANE_TEXT(WebLanguage), "Language", true},
    {KESTRANE_TEXT(WebLoading), "Loading…", true},
    {KESTRANE_TEXT(WebStepRom), "1. ROM image", true},
    {KESTRANE_TEXT(WebOpenRomHint), "Open a ROM image (.bin, .gen, .md) or drop it anywhere on this page.", true},
    {KESTRANE_TEXT(WebNoRom), "No ROM image open", true},
    {KESTRANE_TEXT(WebFactTitle), "Title", true},
    {KESTRANE_TEXT(WebFactSize), "Size", true},
    {KESTRANE_TEXT(WebFactIntro), "Intro", true},
    {KESTRANE_TEXT(WebFactPalette), "Palette", true},
    {KESTRANE_TEXT(WebFactLines), "Palette lines", true},
    {KESTRANE_TEXT(WebFactMoreColours), "More colours", true},
    {KESTRANE_TEXT(WebMoreColoursShadow), "shadowed tiles", true},
    {KESTRANE_TEXT(WebMoreColoursRows), "row palettes", true},
    {KESTRANE_TEXT(WebMoreColoursBoth), "shadowed tiles and row palettes", true},
    {KESTRANE_TEXT(WebMoreColoursFixed), "four fixed lines", true},
    {KESTRANE_TEXT(WebMoreColoursOnScreen), "%1, %2 colours on screen", true},
    {KESTRANE_TEXT(WebFactSpeed), "Speed", true},
    {KESTRANE_TEXT(WebFactRewind), "Auto-rewind", true},
    {KESTRANE_TEXT(WebBytes), "%1 bytes", true},
    {KESTRANE_TEXT(WebIntroNone), "not installed: the download gets it installed", true},
    {KESTRANE_TEXT(WebIntroRefused), "not installed, and Kestrane cannot install it into this ROM image (see why below)", true},
    {KESTRANE_TEXT(WebNoChangeNoPatch), "Nothing is changed yet, so there is no patch to make: the download is the ROM image as it was.", true},
    {KESTRANE_TEXT(WebIntroAt), "installed at %1: your choices edit it", true},
    {KESTRANE_TEXT(WebOn), "on", true},
    {KESTRANE_TEXT(WebOff), "off", true},
    {KESTRANE_TEXT(WebUnknown), "unknown", true},
    {KESTRANE_TEXT(WebWarning), "Warning:", true},
    {KESTRANE_TEXT(WebError), "Error:", true},
    {KESTRANE_TEXT(WebStepPalette), "2. Palette line 0", true},
    {KESTRANE_TEXT(WebPaletteHint), "Choose a cell, then its colour among the console's 512: arrow keys move, Enter chooses, Escape closes.", true},
    {KESTRANE_TEXT(WebCell), "Colour %1", true},
    {KESTRANE_TEXT(WebImportPalette), "Import .kstpal", true},
    {KESTRANE_TEXT(WebExportPalette), "Export .kstpal", true},
    {KESTRANE_TEXT(WebStepPicture), "3. Picture", true},
    {KESTRANE_TEXT(WebPictureHint), "A 320x224 picture: BMP, PNG, JPEG or GIF. Without one the intro keeps its picture.", true},
    {KESTRANE_TEXT(WebRemovePicture), "Remove picture", true},
    {KESTRANE_TEXT(WebJpegNote), "JPEG pictures are decoded by this browser, which may give a shade here and there unlike the desktop's decoder; BMP, PNG and GIF come out the same everywhere.", true},
    {KESTRANE_TEXT(WebTransparent), "Palette colour of white pixels (1 to 16)", true},
    {KESTRANE_TEXT(WebDepth), "Convert first to", true},
    {KESTRANE_TEXT(WebLines), "Palette lines", true},
    {KESTRANE_TEXT(WebDither), "Dithering", true},
    {KESTRANE_TEXT(WebDitherStrength), "Dithering strength (0 to 100)", true},
    {KESTRANE_TEXT(WebStepPlayback), "4. Playback", true},
    {KESTRANE_TEXT(WebSpeed), "Speed of the picture's appearance", true},
    {KESTRANE_TEXT(WebStepPreview), "5. Preview", true},
    {KESTRANE_TEXT(WebStepSave), "6. Download", true},
    {KESTRANE_TEXT(WebDownload), "Download %1", true},
    {KESTRANE_TEXT(WebBps), "and a BPS patch", true},
    {KESTRANE_TEXT(WebIps), "and an IPS patch", true},
    {KESTRANE_TEXT(WebWorking), "Working…", true},
    {KESTRANE_TEXT(WebOpenRom), "Open ROM image", true},
    {KESTRANE_TEXT(WebChoosePicture), "Choose picture", true},
    {KESTRANE_TEXT(WebNoFile), "no file chosen", true},
    {KESTRANE_TEXT(WebStateNone), "no intro installed yet", true},
    {KESTRANE_TEXT(WebStateAt), "intro installed at %1", true},
    {KESTRANE_TEXT(WebFixedOptions), "Without Auto palette (the colours of palette line 0):", true},
    {KESTRANE_TEXT(WebDitherNone), "none", true},
    {KESTRANE_TEXT(WebDitherFloydSteinberg), "Floyd–Steinberg", true},
    {KESTRANE_TEXT(WebDitherBayer), "Bayer", true},
    {KESTRANE_TEXT(WebDitherPattern), "pattern within each tile", true},
    {KESTRANE_TEXT(WebNothingYet), "Open a ROM image: the intro's screen shows here, and the patched ROM image to download.", true},
    {KESTRANE_TEXT(WebCloseness), "Closeness:", true},
    {KESTRANE_TEXT(WebClosenessPerceptual), "perceptual", true},
    {KESTRANE_TEXT(WebClosenessRgb), "RGB", true},
    {KESTRANE_TEXT(WebIntroLine), "Kestrane puts an intro into a Sega Genesis / Mega Drive ROM image: a screen with your picture that the console shows before the game starts. Open a ROM image, make the intro, and download the ROM image with it.", true},
    {KESTRANE_TEXT(WebGreyscale), "Greyscale", true},
    {KESTRANE_TEXT(WebInvert), "Invert colours", true},
    {KESTRANE_TEXT(WebDepth32), "32 bits", true},
    {KESTRANE_TEXT(WebDepth24), "24 bits", true},
    {KESTRANE_TEXT(WebDepth16), "16 bits", true},
    {KESTRANE_TEXT(WebDepth15), "15 bits", true},
    {KESTRANE_TEXT(WebDepth8), "8 bits", true},
    {KESTRANE_TEXT(WebTooLarge), "%1 was not opened: it holds %2 bytes, and Kestrane takes at most %3.", true},
    {KESTRANE_TEXT(WebPictureNotRom), "%1 is a picture, not a ROM image: choose it in step 3.", true},
    {KESTRANE_TEXT(WebPaletteNotRom), "%1 is a palette file, not a ROM image: import it in step 2.", true},
    {KESTRANE_TEXT(WebDropRefused), "%1 was not opened: this page reads ROM images (.bin, .gen, .md, .smd), pictures (BMP, PNG, JPEG or GIF) and palette files (.kstpal).", true},
    {KESTRANE_TEXT(WebDropOneEach), "%1 was not opened: drop at most one ROM image, one picture and one palette file at a time.", true},
    {KESTRANE_TEXT(WebOutOfRange), "Enter a whole number from %1 to %2: until then nothing is made.", true},
    {KESTRANE_TEXT(WebFromDisk), "This copy of the page works only from a web server. Opened from disk, open kestrane.html instead: it holds the whole program in one file.", true},
    {KESTRANE_TEXT(WebCannotStart), "Kestrane could not start in this browser: %1", true},
    {KESTRANE_TEXT(WebTryAutoPalette), "This picture's colours do not all fit one palette line of console colours, so the nearest colours of palette line 0 stand in for them: tick Auto palette to choose the colours from the picture (up to 4 lines).", true},
    {KESTRANE_TEXT(WebAutoReplaces), "Auto palette takes its colours from the picture: the colours of step 2 are not used while it is ticked.", true},
    {KESTRANE_TEXT(WebTransparentTitle), "Pure white pixels of the picture take this colour of palette line 0; the other colours go to the nearest of the rest.", true},
    {KESTRANE_TEXT(WebDepthTitle), "Reduces the picture to fewer colours first, before its colours are matched to the palette.", true},
    {KESTRANE_TEXT(WebInvertTitle), "Turns the picture's colours into their opposites before they are matched to the palette.", true},
    {KESTRANE_TEXT(WebClosenessTitle), "How two colours are compared: perceptual follows the eye; RGB weighs red, green and blue alike.", true},
    {KESTRANE_TEXT(WebSpeedTitle), "How fast the picture fades in and out: 0 and 256 are the slowest, 240 the fastest. The seconds are the fade-in at 60 Hz.", true},
    {KESTRANE_TEXT(WebSpeedSeconds), "%1 (%2 s)", true},
}};
#undef KESTRANE_TEXT

constexpr bool TableInOrder() {
    for (size_t i = 0; i < Table.size(); ++i) {
        if (static_cast<size_t>(Table[i].id) != i) return false;
    }
    return true;
}
static_assert(TableInOrder(), "the text table must list the texts in the order of TextId");

std::string Expand(std::string text) {
    const std::pair<std::string_view, std::string_view> fields[] = {
        {"{version}", VersionText()}, {"{web}", WebSiteAddress}, {"{forum}", ForumAddress}};
    for (const auto& [field, value] : fields) {
        for (size_t at = text.find(field); at != std::string::npos;
             at = text.find(field, at + value.size())) {
            text.replace(at, field.size(), value);
        }
    }
    return text;
}

struct Texts {
    std::array<std::string, Table.size()> english;
    std::array<std::string, Table.size()> russian;
};

// Both languages, read once. A text the translation file lacks (or a missing file)
// shows in English rather than not at all.
const Texts& AllTexts() {
    static const Texts texts = [] {
        Texts t;
        for (size_t i = 0; i < Table.size(); ++i) {
            t.english[i] = Expand(std::string(Table[i].english));
            t.russian[i] = t.english[i];
            if (!Table[i].translated) continue;
            const std::string russian = RussianText(Table[i].name);
            if (!russian.empty()) t.russian[i] = Expand(russian);
        }
        return t;
    }();
    return texts;
}

// The Russian words of errors, keyed in the translation file by the table and the entry
// ("ErrorAction.Read"), read once. A reason's are keyed "ErrorReason." and its name, whatever
// layer declares it, and read when first asked for.
struct RussianErrorWords {
    std::vector<std::string> actions, roles, rolesWithArticle, parts, system;
};

std::string RussianOr(std::string_view table, std::string_view name, std::string_view english) {
    const std::string text = RussianText(std::string(table) + "." + std::string(name));
    return text.empty() ? std::string(english) : text;
}

const RussianErrorWords& RussianErrors() {
    static const RussianErrorWords words = [] {
        RussianErrorWords w;
        for (const ErrorWords& e : ErrorActionWords()) w.actions.push_back(RussianOr("ErrorAction", e.name, e.english));
        for (const FileRoleWords& e : FileRoleTable()) {
            w.roles.push_back(RussianOr("FileRole", e.name, e.noun));
            w.rolesWithArticle.push_back(RussianOr("FileRoleA", e.name, e.withArticle));
        }
        for (const ErrorWords& e : FilePartWords()) w.parts.push_back(RussianOr("FilePart", e.name, e.english));
        for (const SystemReasonWords& e : SystemReasonTable())
            w.system.push_back(RussianOr("System", e.name, e.english));
        return w;
    }();
    return words;
}

// A reason's Russian words, looked up once each; a node of the map keeps its place, so the
// words stay where they were given.
std::string_view RussianReason(ErrorReason reason) {
    static std::mutex guard;
    static std::unordered_map<const ReasonWords*, std::string> words;
    const std::lock_guard<std::mutex> lock(guard);
    const ReasonWords& english = reason.Words();
    auto found = words.find(&english);
    if (found == words.end()) {
        found = words.emplace(&english, RussianOr("ErrorReason", english.name, english.english)).first;
    }
    return found->second;
}

const ErrorLanguage RussianErrorLanguage{
    [](ErrorAction action) -> std::string_view {
        return RussianErrors().actions.at(static_cast<size_t>(action));
    },
    RussianReason,
    [](FileRole role, bool withArticle) -> std::string_view {
        const RussianErrorWords& w = RussianErrors();
        return (withArticle ? w.rolesWithArticle : w.roles).at(static_cast<size_t>(role));
    },
    [](FilePart part) -> std::string_view { return RussianErrors().parts.at(static_cast<size_t>(part)); },
    [](const SystemReasonWords& words) -> std::string_view {
        return RussianErrors().system.at(static_cast<size_t>(&words - SystemReasonTable().data()));
    },
};

}  // namespace

std::string ErrorText(const Error& error, Language language) {
    const ErrorFacts facts = FactsByFileName(error.action(), error.reason(), error.facts());
    if (language == Language::English) return kestrane::ErrorText(error.action(), error.reason(), facts);
    return FillErrorText(RussianErrorLanguage, error.action(), error.reason(), facts);
}

std::string RomFindingText(const RomFinding& finding, Language language) {
    const ErrorReason reason = ReasonOfFinding(finding.kind);
    const ErrorFacts facts = FactsOfFinding(finding);
    if (language == Language::English) return kestrane::ErrorText(ErrorAction::None, reason, facts);
    return FillErrorText(RussianErrorLanguage, ErrorAction::None, reason, facts);
}

std::string_view Text(TextId id, Language language) {
    const size_t index = static_cast<size_t>(id);
    const Texts& texts = AllTexts();
    return language == Language::Russian ? texts.russian.at(index) : texts.english.at(index);
}

std::string_view TextName(TextId id) {
    return Table.at(static_cast<size_t>(id)).name;
}

std::string TextWith(TextId id, Language language, std::string_view arg) {
    std::string text(Text(id, language));
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}

}  // namespace kestrane::i18n
