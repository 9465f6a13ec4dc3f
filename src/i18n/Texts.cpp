#include "i18n/Texts.h"

#include <QString>
#include <QTranslator>
#include <array>
#include <cstddef>
#include <string>

#include "rom/RomChecks.h"
#include "util/AppPaths.h"

namespace kestrane::i18n {
namespace {

// English is the source language and lives here. The Russian texts are in the
// translation file kestrane_ru.ts, compiled to kestrane_ru.qm at build time and found
// as a data file, keyed by the text's name; translators edit only that file.
struct Entry {
    TextId id;
    const char* name;  // the translation's key
    std::string_view english;
    bool translated;  // false: the same text in both languages
};

// {version}, {web} and {forum} stand for the version and the About box's addresses,
// filled in at run time in both languages, so that they live in one place.
constexpr std::array<Entry, static_cast<size_t>(TextId::Count)> Table{{
    {TextId::FormCaption, "FormCaption", "Kestrane version {version}", true},
    {TextId::GroupBox1, "GroupBox1", " Main menu ", true},
    {TextId::GroupBox2, "GroupBox2", " Palette ", true},
    {TextId::GroupBox3, "GroupBox3", "Intro parameters ", true},
    {TextId::BitBtn1, "BitBtn1", "Open Rom", true},
    {TextId::BitBtn2, "BitBtn2", "Insert Intro", true},
    {TextId::BitBtn3, "BitBtn3", "About...", true},
    {TextId::BitBtn4, "BitBtn4", "Insert intro pointer", true},
    {TextId::BitBtn7, "BitBtn7", "Own picture", true},
    {TextId::BitBtn8, "BitBtn8", "&Reload bmp", true},
    {TextId::BitBtn9, "BitBtn9", "&Save bmp", true},
    {TextId::Button1, "Button1", "Reload palette", true},
    {TextId::Button2, "Button2", "Save palette", true},
    {TextId::Button3, "Button3", "Open 320x224 bmp", true},
    {TextId::Button4, "Button4", "Convert bmp to bin", true},
    {TextId::Button5, "Button5", "Import palette from file", true},
    {TextId::Button6, "Button6", "Export palette to file", true},
    {TextId::Button9, "Button9", "Save intro parameters", true},
    {TextId::StaticText19, "StaticText19", "1 (Tr)", true},
    {TextId::StaticText20, "StaticText20", "The speed of image appearancer:", true},
    {TextId::CheckBox8, "CheckBox8", "Auto-rewind image", true},

    {TextId::RomPlaceholder, "RomPlaceholder", "Please select Rom...", true},
    {TextId::IntroPointerPlaceholder, "IntroPointerPlaceholder", "Intro pointer: hex", true},
    {TextId::LogoAddressPlaceholder, "LogoAddressPlaceholder", "Logo address: hex", true},
    {TextId::PaletteAddressPlaceholder, "PaletteAddressPlaceholder", "Palette address: hex", true},
    {TextId::IntroPointerPrefix, "IntroPointerPrefix", "Intro pointer: ", true},
    {TextId::LogoAddressPrefix, "LogoAddressPrefix", "Logo address: ", true},
    {TextId::PaletteAddressPrefix, "PaletteAddressPrefix", "Palette address: ", true},

    {TextId::TransparentPrefix, "TransparentPrefix", "The transparent color = ", true},
    {TextId::TransparentSuffix, "TransparentSuffix", " palette color", true},

    {TextId::IntroInserted, "IntroInserted", "Work is complete!\r\n\r\nNow insert intro pointer!", true},
    {TextId::PointerInserted, "PointerInserted", "Insertion complete!\r\n\r\nTry to open Rom!", true},
    {TextId::ParametersSaved, "ParametersSaved", "     Intro parameters saved!     ", true},
    {TextId::PaletteSaved, "PaletteSaved", "     Palette saved!     ", true},
    {TextId::PaletteExported, "PaletteExported", "Palette file %1 exported!", true},
    {TextId::PaletteImported, "PaletteImported", "Palette file %1 imported!", true},
    {TextId::PixelMapSaved, "PixelMapSaved", "Pixel Map %1 saved!", true},
    {TextId::PictureInserted, "PictureInserted", "Work complete!", true},
    {TextId::PictureTooBig, "PictureTooBig", "Error! File size > 36352 bites!", true},
    {TextId::PictureSizeWrong, "PictureSizeWrong", "The image size should be 320x224 pixels!", true},
    {TextId::AboutText, "AboutText",
     "Kestrane  version {version}\r\n\r\nWeb site: {web}\r\nForum: {forum}\r\n\r\n(c) Kestrane developers",
     true},

    {TextId::TransparentDesignCaption, "TransparentDesignCaption",
     "The transparent color = palette color:", false},
    {TextId::CheckBox1, "CheckBox1", "32bit image", false},
    {TextId::CheckBox2, "CheckBox2", "24bit image", false},
    {TextId::CheckBox3, "CheckBox3", "16bit image", false},
    {TextId::CheckBox4, "CheckBox4", "15bit image", false},
    {TextId::CheckBox5, "CheckBox5", "8bit image", false},
    {TextId::CheckBox6, "CheckBox6", "4bit image", false},
    {TextId::CheckBox7, "CheckBox7", "invert colors", false},
    {TextId::CheckBox9, "CheckBox9", "Greyscale", false},
    {TextId::ArrowLeft, "ArrowLeft", "<", false},
    {TextId::ArrowRight, "ArrowRight", ">", false},
    {TextId::LoadError, "LoadError", "Load Error!", false},
    {TextId::CopyError, "CopyError", "Copy Error!", false},
    {TextId::ErrorsPrefix, "ErrorsPrefix", "Errors: ", false},
    {TextId::ApplicationTitle, "ApplicationTitle", "Kestrane", false},

    {TextId::GroupBox4, "GroupBox4", " Extras ", true},
    {TextId::EditIntroButton, "EditIntroButton", "Edit installed intro", true},
    {TextId::PreviewButton, "PreviewButton", "Preview", true},
    {TextId::ExportPatchButton, "ExportPatchButton", "Export patch...", true},
    {TextId::RunEmulatorButton, "RunEmulatorButton", "Run in emulator", true},
    {TextId::AutoPaletteButton, "AutoPaletteButton", "Auto palette", true},
    {TextId::PreviewTitle, "PreviewTitle", "Preview: the intro as the console shows it", true},
    {TextId::NoInstalledIntro, "NoInstalledIntro",
     "This Rom carries no installed intro.\r\n\r\nOpen it with \"Open Rom\" instead.", true},
    {TextId::PatchExported, "PatchExported", "Patch %1 exported!", true},
    {TextId::PatchNameWrong, "PatchNameWrong", "The patch file name must end in .bps or .ips.", true},
    {TextId::NoOpenedRomCopy, "NoOpenedRomCopy",
     "The Rom could not be read when it was opened, so there is nothing to make a patch from. Open it again.",
     true},
    {TextId::NoEmulator, "NoEmulator",
     "No emulator found. Install blastem or mednafen (or put one on the PATH) and try again.", true},
    {TextId::RomCheckWarnings, "RomCheckWarnings", "Warnings about this Rom:", true},
    {TextId::RomCheckInterleavedSmd, "RomCheckInterleavedSmd", InterleavedSmdText, true},
    {TextId::RomCheckMissingSega, "RomCheckMissingSega", MissingSegaText, true},
    {TextId::RomCheckSaveRamOverIntro, "RomCheckSaveRamOverIntro", SaveRamOverIntroText, true},
    {TextId::RomCheckPastCartridgeWindow, "RomCheckPastCartridgeWindow", PastCartridgeWindowText, true},
}};

constexpr bool TableInOrder() {
    for (size_t i = 0; i < Table.size(); ++i) {
        if (static_cast<size_t>(Table[i].id) != i) return false;
    }
    return true;
}
static_assert(TableInOrder(), "the text table must list the texts in the order of TextId");

constexpr const char* TranslationContext = "Kestrane";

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
        QTranslator translator;
        const auto file = FindDataFile(TranslationFileName);
        const bool loaded = file && translator.load(QString::fromStdString(file->string()));
        for (size_t i = 0; i < Table.size(); ++i) {
            t.english[i] = Expand(std::string(Table[i].english));
            t.russian[i] = t.english[i];
            if (!loaded || !Table[i].translated) continue;
            const QString russian = translator.translate(TranslationContext, Table[i].name);
            if (!russian.isEmpty()) t.russian[i] = Expand(russian.toStdString());
        }
        return t;
    }();
    return texts;
}

}  // namespace

std::string_view Text(TextId id, Language language) {
    const size_t index = static_cast<size_t>(id);
    const Texts& texts = AllTexts();
    return language == Language::Russian ? texts.russian.at(index) : texts.english.at(index);
}

std::string TextWith(TextId id, Language language, std::string_view arg) {
    std::string text(Text(id, language));
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}

bool IsTranslated(TextId id) {
    return Table.at(static_cast<size_t>(id)).translated;
}

std::string_view TextName(TextId id) {
    return Table.at(static_cast<size_t>(id)).name;
}

}  // namespace kestrane::i18n
