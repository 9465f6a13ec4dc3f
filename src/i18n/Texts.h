#pragma once

#include <string>
#include <string_view>

#include "rom/RomChecks.h"
#include "util/Error.h"

namespace kestrane::i18n {

// The two interface languages. Every start is in English.
enum class Language { English, Russian };

// Every text the window shows, by where it appears. Texts that are not translated
// (check boxes, arrows, picture loading errors) are listed too, so that the window
// holds no captions of its own.
enum class TextId {
    // Fixed captions, switched with the language.
    FormCaption,
    GroupBox1,
    GroupBox2,
    GroupBox3,
    BitBtn1,
    BitBtn2,
    BitBtn3,
    BitBtn4,
    BitBtn7,
    BitBtn8,
    BitBtn9,
    Button1,
    Button2,
    Button3,
    Button4,
    Button5,
    Button6,
    Button9,
    StaticText19,
    StaticText20,
    CheckBox8,

    // Placeholders and the prefixes of the addresses that replace them.
    RomPlaceholder,             // Edit1
    IntroPointerPlaceholder,    // Edit2
    LogoAddressPlaceholder,     // StaticText3
    PaletteAddressPlaceholder,  // StaticText2
    IntroPointerPrefix,
    LogoAddressPrefix,
    PaletteAddressPrefix,

    // StaticText1: prefix + transparent colour number + suffix.
    TransparentPrefix,
    TransparentSuffix,

    // Messages; "%1" stands for a file name.
    IntroInserted,
    PointerInserted,
    ParametersSaved,
    PaletteSaved,
    PaletteExported,
    PaletteImported,
    PixelMapSaved,
    PictureInserted,
    PictureTooBig,
    PictureSizeWrong,
    AboutText,

    // The same in both languages.
    TransparentStartCaption,  // StaticText1 until start-up replaces it
    CheckBox1,
    CheckBox2,
    CheckBox3,
    CheckBox4,
    CheckBox5,
    CheckBox6,
    CheckBox7,
    CheckBox9,
    ArrowLeft,
    ArrowRight,
    LoadError,
    CopyError,
    ErrorsPrefix,
    ApplicationTitle,

    // The Extras row below the main window's controls, and its messages.
    GroupBox4,
    EditIntroButton,
    PreviewButton,
    ExportPatchButton,
    RunEmulatorButton,
    AutoPaletteButton,
    AutoPaletteLinesHint,
    AutoPaletteMoreColours,
    AutoPaletteMoreColoursHint,
    PreviewTitle,
    NoInstalledIntro,
    PatchExported,  // "%1": the patch file's name
    PatchNameWrong,
    NoOpenedRomCopy,
    NoEmulator,
    RomCheckWarnings,  // heads the ROM check warnings before an insert (RomFindingText)
    // Insert Intro on a ROM image whose reset vector already points at our intro; "%1"
    // stands for the intro's address.
    SecondIntroQuestion,
    // A command on the ROM image that found the file changed on disk; "%1" stands for its name.
    RomGone,
    RomReplaced,
    RomChangedOutside,
    // A file dropped on the window that is neither a picture nor a ROM image; "%1": its name.
    DropRefused,
    // Auto palette on a picture that already fits the console; "%1" stands for its lines.
    PictureAsDrawn,

    // The page's own texts: its steps, the ROM image's facts and the form's controls.
    WebPrivate,
    WebLanguage,
    WebLoading,
    WebStepRom,
    WebOpenRomHint,
    WebNoRom,
    WebFactTitle,
    WebFactSize,
    WebFactIntro,
    WebFactPalette,
    WebFactLines,
    WebFactMoreColours,
    WebMoreColoursShadow,
    WebMoreColoursRows,
    WebMoreColoursBoth,
    WebMoreColoursFixed,
    WebMoreColoursOnScreen,
    WebFactSpeed,
    WebFactRewind,
    WebBytes,
    WebIntroNone,
    WebIntroRefused,
    WebNoChangeNoPatch,
    WebIntroAt,
    WebOn,
    WebOff,
    WebUnknown,
    WebWarning,
    WebError,
    WebStepPalette,
    WebPaletteHint,
    WebCell,
    WebImportPalette,
    WebExportPalette,
    WebStepPicture,
    WebPictureHint,
    WebRemovePicture,
    WebJpegNote,
    WebTransparent,
    WebDepth,
    WebLines,
    WebDither,
    WebDitherStrength,
    WebStepPlayback,
    WebSpeed,
    WebStepPreview,
    WebStepSave,
    WebDownload,
    WebBps,
    WebIps,
    WebWorking,
    WebOpenRom,
    WebChoosePicture,
    WebNoFile,
    WebStateNone,
    WebStateAt,
    WebFixedOptions,
    WebDitherNone,
    WebDitherFloydSteinberg,
    WebDitherBayer,
    WebDitherPattern,
    WebNothingYet,
    WebCloseness,
    WebClosenessPerceptual,
    WebClosenessRgb,
    WebIntroLine,
    WebGreyscale,
    WebInvert,
    WebDepth32,
    WebDepth24,
    WebDepth16,
    WebDepth15,
    WebDepth8,
    WebTooLarge,
    WebPictureNotRom,
    WebPaletteNotRom,
    WebDropRefused,
    WebDropOneEach,
    WebOutOfRange,
    WebFromDisk,
    WebCannotStart,
    WebTryAutoPalette,
    WebAutoReplaces,
    WebTransparentTitle,
    WebDepthTitle,
    WebInvertTitle,
    WebClosenessTitle,
    WebSpeedTitle,
    WebSpeedSeconds,

    Count  // not a text
};

// The Russian translation, compiled from kestrane_ru.ts at build time; found beside the
// executable or in the installed data folder.
inline constexpr std::string_view TranslationFileName = "kestrane_ru.qm";

// The text in the given language, UTF-8. Russian texts come from the translation file,
// read at the first call; without it they show in English.
std::string_view Text(TextId id, Language language);

// The text's name, its key in the translation file ("FormCaption").
std::string_view TextName(TextId id);

// The text with its "%1" replaced by arg (the argument itself is not scanned).
std::string TextWith(TextId id, Language language, std::string_view arg);

// A core error in the given language: the words of its action, reason, file role and
// system reason from the translation file (English for any it lacks, the system's own text
// for a system reason without words), with its facts filled in; files are named by their
// last component, as the window names them (FactsByFileName).
std::string ErrorText(const Error& error, Language language);

// A finding of the ROM checks in the given language: the words of its reason among the
// words of errors, with its addresses.
std::string RomFindingText(const RomFinding& finding, Language language);

// Where the About box points; kept here so that the addresses live in one place.
inline constexpr std::string_view WebSiteAddress = "https://kestrane.example.org";
inline constexpr std::string_view ForumAddress = "https://forum.kestrane.example.org";

}  // namespace kestrane::i18n
