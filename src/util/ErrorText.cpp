#include "util/ErrorText.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "util/HexText.h"

namespace kestrane {

namespace {

#define KESTRANE_WORDS(id) #id

constexpr std::array<ErrorWords, static_cast<size_t>(ErrorAction::Count)> ActionTable{{
    {KESTRANE_WORDS(None), ""},
    {KESTRANE_WORDS(Read), "Cannot read \"{file}\""},
    {KESTRANE_WORDS(Write), "Cannot write \"{file}\""},
    {KESTRANE_WORDS(Lock), "Cannot lock \"{file}\""},
    {KESTRANE_WORDS(Change), "Cannot change \"{file}\""},
    {KESTRANE_WORDS(UseAs), "Cannot use \"{file}\" as {a role}"},
    {KESTRANE_WORDS(ReadIntro), "Cannot read the intro of \"{file}\""},
    {KESTRANE_WORDS(Preview), "Cannot preview \"{file}\""},
    {KESTRANE_WORDS(WritePatch), "Cannot write the patch \"{file}\""},
    {KESTRANE_WORDS(Start), "Cannot start \"{file}\""},
    {KESTRANE_WORDS(Run), "Cannot run \"{file}\""},
    {KESTRANE_WORDS(ReadBitmap), "{file} is not a bitmap that can be read"},
}};

// Reasons that follow an action are the end of its sentence; the others are whole messages.
constexpr std::array<ErrorWords, static_cast<size_t>(ErrorReason::Count)> ReasonTable{{
    {KESTRANE_WORDS(FileMissing), "the file does not exist"},
    {KESTRANE_WORDS(IsFolder), "it is a folder, not a file"},
    {KESTRANE_WORDS(IsDevice), "it is a device, not a regular file"},
    {KESTRANE_WORDS(IsFifo), "it is a FIFO (named pipe), not a regular file"},
    {KESTRANE_WORDS(IsSocket), "it is a socket, not a regular file"},
    {KESTRANE_WORDS(NotRegularFile), "it is not a regular file"},
    {KESTRANE_WORDS(SystemFailure), "{system}"},
    {KESTRANE_WORDS(FolderUnusable), "its folder cannot be used ({system})"},
    {KESTRANE_WORDS(FolderMissing), "its folder does not exist"},
    {KESTRANE_WORDS(FolderNotFolder), "the folder it names is not a folder"},
    {KESTRANE_WORDS(FolderRefusesNewFiles), "its folder does not allow new files ({system})"},
    {KESTRANE_WORDS(FolderKeepsOwnersFiles), "its folder lets only the file's owner replace it"},
    {KESTRANE_WORDS(SameAsInput), "it is the same file as the {role} \"{other}\"; give it a file of its own"},
    {KESTRANE_WORDS(SameAsOutput),
     "it is the same file as \"{other}\", which is written too; give each output a file of its own"},
    {KESTRANE_WORDS(ReadOnly), "the file is read-only"},
    {KESTRANE_WORDS(TooLarge), "it is larger than {1} bytes"},
    {KESTRANE_WORDS(TooLargeForRole), "it is larger than {1} bytes, the most {a role} may hold"},
    {KESTRANE_WORDS(LockHeld),
     "another program has been changing it for {1} seconds; try again when it is done"},
    {KESTRANE_WORDS(NameMoved), "another program replaced or moved it meanwhile; nothing was written"},
    {KESTRANE_WORDS(EmptyName), "a file name is empty"},
    {KESTRANE_WORDS(TemporaryNotCreated), "cannot create a file in its folder ({system})"},
    {KESTRANE_WORDS(TemporaryNameTaken), "cannot create a temporary file in its folder"},
    {KESTRANE_WORDS(WritingFailed), "writing failed ({system})"},
    {KESTRANE_WORDS(FlushingFailed), "flushing failed ({system})"},
    {KESTRANE_WORDS(SyncingFailed), "syncing failed ({system})"},
    {KESTRANE_WORDS(ClosingFailed), "closing failed ({system})"},
    {KESTRANE_WORDS(PermissionsNotKept), "its permissions could not be kept ({system})"},
    {KESTRANE_WORDS(OldFileNotKept), "its old file could not be kept ({system})"},
    {KESTRANE_WORDS(RenameFailed), "renaming the temporary file failed ({system})"},
    {KESTRANE_WORDS(NotExecutable), "it is not an executable file"},
    {KESTRANE_WORDS(EmulatorNotFound), "The emulator \"{file}\" was not found on PATH or in /usr/games."},
    {KESTRANE_WORDS(NoEmulator),
     "No emulator found: install blastem or mednafen (on PATH or in /usr/games)."},
    {KESTRANE_WORDS(PayloadNotFound),
     "The intro payload \"int.dll\" was not found beside the program or in its data folder."},
    {KESTRANE_WORDS(NoResetVector), "it is {1} {1:byte|bytes} long, too short to hold the 68000 reset vector"},
    {KESTRANE_WORDS(NoIntroBlockAt), "there is no intro block at {x1}: the file ends at {x2}"},
    {KESTRANE_WORDS(RomLengthChanged),
     "it is now {1} {1:byte|bytes} long, but the intro block was to start "
     "at {x2}; the file changed since it was opened"},
    {KESTRANE_WORDS(PayloadTooShort),
     "the intro payload is {1} {1:byte|bytes} long; a payload holds at least {2} bytes"},
    {KESTRANE_WORDS(PayloadFileTooShort),
     "Cannot use \"{file}\" as the intro payload: it is {1} {1:byte|bytes} "
     "long, and a payload holds at least {2} bytes."},
    {KESTRANE_WORDS(IntroEndsPastWindow),
     "the intro block would end at {x1}, past the 4 MiB "
     "cartridge window (0x400000) that the console can run"},
    {KESTRANE_WORDS(IntroPastWindow),
     "the intro block at {x1} lies past the 4 MiB cartridge window (0x400000) that the console can run"},
    {KESTRANE_WORDS(SpeedInvalid), "the speed {1} is not one of 0, 16, 32, ..., 256"},
    {KESTRANE_WORDS(PaletteFileTooLarge),
     "the palette file is {1} bytes long; a palette file holds at most 64 bytes"},
    {KESTRANE_WORDS(PaletteFileNotWords),
     "it is {1} {1:byte|bytes} long; a palette file holds 2 to 64 bytes, two for each colour"},
    {KESTRANE_WORDS(PixelMapTooLarge),
     "the pixel map is {1} bytes long; the picture area holds at most 36352 bytes"},
    {KESTRANE_WORDS(PixelMapEmpty),
     "it is empty; a pixel map holds 35840 bytes, or 36352 with palette lines"},
    {KESTRANE_WORDS(PixelMapLinesCut),
     "the pixel map is {1} bytes long and carries palette lines behind its 35840 bytes "
     "of tiles; a pixel map with palette lines holds exactly 36352 bytes"},
    {KESTRANE_WORDS(PictureEndsPastWindow),
     "the picture would end at {x1}, past the 4 MiB cartridge window (0x400000) that the console can run"},
    {KESTRANE_WORDS(PaletteCutShort), "the ROM image ends before the palette of an intro block at {1} would"},
    {KESTRANE_WORDS(ScaleInvalid), "a picture can be scaled 1 to 8 times, not {1}"},
    {KESTRANE_WORDS(IpsTooLarge),
     "an IPS patch cannot describe a ROM image of {1} bytes: its "
     "offsets end at 16 MiB; use a BPS patch instead"},
    {KESTRANE_WORDS(IpsCannotCut),
     "an IPS patch cannot cut a ROM image to {x1} bytes; use a BPS patch instead"},
    {KESTRANE_WORDS(IntroAlreadyThere), "it already carries the intro at {x1}"},
    {KESTRANE_WORDS(NoIntroInstalled),
     "No intro installed in \"{file}\": its reset vector does not point at a Kestrane intro."},
    {KESTRANE_WORDS(NoIntroBlockInFile),
     "There is no intro block at {x1} in \"{file}\": the file is only {2} {2:byte|bytes} long."},
    {KESTRANE_WORDS(NoIntroFound), "No intro found in \"{file}\": its reset vector does not point at one."},
    {KESTRANE_WORDS(IntroCutShort),
     "The intro at {x1} in \"{file}\" is damaged: the file ends after {2} of its {3} bytes, so it cannot be "
     "edited."},
    {KESTRANE_WORDS(RomCheckRefused), "{file}: {cause}"},
    {KESTRANE_WORDS(InterleavedSmd),
     "This is an interleaved SMD dump (512-byte header, 16 KiB blocks), not a "
     "plain ROM image. Convert it to a plain .bin or .gen image first."},
    {KESTRANE_WORDS(MissingSega),
     "The header has no \"SEGA\" at 100: this may not be a Genesis / Mega Drive ROM image."},
    {KESTRANE_WORDS(SaveRamOverIntro),
     "The header declares save RAM at {h1}-{h2}, over the intro block: on a cartridge the save RAM "
     "would hide the intro, and the console would start in the middle of save data."},
    {KESTRANE_WORDS(EepromOverIntro),
     "By its product code this game keeps its saves in a serial EEPROM that the cartridge answers "
     "for at {h1}-{h2}, over the intro block: the console would read the EEPROM there, not the intro."},
    {KESTRANE_WORDS(PastCartridgeWindow),
     "The intro block would lie at {h1}-{h2}, past the 4 MiB (400000) that the console can run."},
    {KESTRANE_WORDS(DefaultSaveRamLost),
     "The header declares no save RAM, and Genesis Plus GX gives a game of at most 2 MiB save RAM at "
     "200000-20FFFF; with the intro at {h1}-{h2} the image is larger, so a game that saves there "
     "without declaring it can no longer save in that emulator."},
    {KESTRANE_WORDS(PictureSizeWrong), "The image {file} is {1}x{2} pixels; it should be 320x224 pixels."},
    {KESTRANE_WORDS(NoPixels), "The picture has no pixels to convert."},
    {KESTRANE_WORDS(PixelDataShort), "The pixel data holds {1} {1:byte|bytes} instead of {2}."},
    {KESTRANE_WORDS(NoPixelMap), "Only a 4-bit picture of 320x224 pixels has a pixel map."},
    {KESTRANE_WORDS(NoLineExtension), "Only a 320x224 picture of 2 to 4 palette lines has a line extension."},
    {KESTRANE_WORDS(NotIndexed), "Only an indexed picture can be shown through a palette."},
    {KESTRANE_WORDS(PixelPastPalette), "A pixel names palette entry {1}; a palette line has 16."},
    {KESTRANE_WORDS(BitmapFileTooLarge), "The picture is too large for a bitmap file."},
    {KESTRANE_WORDS(BitmapEndsInside), "the file ends inside {part}"},
    {KESTRANE_WORDS(BitmapMaskPastPixel), "its {part} reaches past the {1} bits of a pixel"},
    {KESTRANE_WORDS(BitmapMaskNotOneRun), "its {part} is not one run of bits"},
    {KESTRANE_WORDS(BitmapNoSignature), "it does not start with the bitmap signature \"BM\""},
    {KESTRANE_WORDS(BitmapHeaderSizeUnknown),
     "its header size of {1} {1:byte|bytes} belongs to no known bitmap format"},
    {KESTRANE_WORDS(BitmapSizeEmpty), "its size of {1}x{2} pixels is empty"},
    {KESTRANE_WORDS(BitmapSizeTooLarge), "its size of {1}x{2} pixels is larger than this program reads"},
    {KESTRANE_WORDS(BitmapDepthUnknown), "its {1} bits per pixel is not a bitmap format"},
    {KESTRANE_WORDS(BitmapOs2Compression),
     "it uses an OS/2 compression method (Huffman or RLE24) this program does not read"},
    {KESTRANE_WORDS(BitmapRle8Depth), "it is RLE8 compressed with {1} bits per pixel instead of 8"},
    {KESTRANE_WORDS(BitmapRle4Depth), "it is RLE4 compressed with {1} bits per pixel instead of 4"},
    {KESTRANE_WORDS(BitmapBitFieldsDepth),
     "it has bit-field masks with {1} bits per pixel instead of 16 or 32"},
    {KESTRANE_WORDS(BitmapEmbeddedPicture),
     "its pixels are JPEG or PNG data, which this program does not read inside a bitmap"},
    {KESTRANE_WORDS(BitmapCompressionUnknown), "its compression method {1} is unknown"},
    {KESTRANE_WORDS(BitmapTooManyColours), "it claims {1} colours, more than {2}-bit pixels can use"},
    {KESTRANE_WORDS(BitmapPixelsPastEnd),
     "its pixel data runs past the end of the file ({1} {1:byte|bytes} from offset {2}, {3} there)"},
    {KESTRANE_WORDS(BitmapPixelsCutShort), "its pixel data runs past the end of the file"},
    {KESTRANE_WORDS(BitmapDataOffsetOutside),
     "its pixel data offset {1} lies outside the pixel data area of the file"},
    {KESTRANE_WORDS(BitmapRleOffPicture), "its compressed pixel data runs off the picture"},
    {KESTRANE_WORDS(BitmapRleNoEnd), "its compressed pixel data ends before the end-of-picture mark"},
    {KESTRANE_WORDS(BitmapRleCutMove), "its compressed pixel data ends inside a move"},
    {KESTRANE_WORDS(BitmapRleCutRun), "its compressed pixel data ends inside a literal run"},
    {KESTRANE_WORDS(PictureTooLarge), "{file} is too large: {text}."},
    {KESTRANE_WORDS(PictureDamaged), "{file} is a damaged {other} picture: {text}."},
    {KESTRANE_WORDS(PictureUnknown), "{file} is not a picture file that can be read."},
    {KESTRANE_WORDS(PngFailed), "Cannot make the PNG file: {text}."},
    {KESTRANE_WORDS(PictureNotAsDrawn),
     "The picture {file} cannot be taken as drawn: its 8x8 tile in column {1}, row {2} (counted from 0; colours "
     "{text}) {cause}."},
    {KESTRANE_WORDS(TileTooManyColours), "has more than 16 colours"},
    {KESTRANE_WORDS(TileColourOffLevel), "has a colour that is not one of the console's 512"},
    {KESTRANE_WORDS(TileLinesMixed), "takes its colours from more than one palette line"},
    {KESTRANE_WORDS(TileFifthLine), "would need a fifth palette line"},
    {KESTRANE_WORDS(TileBackdropNotShared), "needs entry 0 of its line for another colour than line 0's entry 0, the backdrop"},
    {KESTRANE_WORDS(TileLineSearchLimit),
     "would need a fifth palette line as far as the search went: it stopped at its limit of {3} steps, and "
     "the picture may fit in four all the same"},
    {KESTRANE_WORDS(NotANumber), "'{text}' is not a valid integer value."},
    {KESTRANE_WORDS(Internal), "{text}"},
}};

constexpr std::array<FileRoleWords, static_cast<size_t>(FileRole::Count)> RoleTable{{
    {KESTRANE_WORDS(None), "file", "a file"},
    {KESTRANE_WORDS(RomImage), "ROM image", "a ROM image"},
    {KESTRANE_WORDS(Payload), "intro payload", "an intro payload"},
    {KESTRANE_WORDS(PaletteFile), "palette file", "a palette file"},
    {KESTRANE_WORDS(PixelMap), "pixel map", "a pixel map"},
    {KESTRANE_WORDS(Picture), "picture", "a picture"},
    {KESTRANE_WORDS(WorkingCopy), "working copy", "a working copy"},
}};
constexpr std::array<ErrorWords, static_cast<size_t>(FilePart::Count)> PartTable{{
    {KESTRANE_WORDS(None), "the file"},
    {KESTRANE_WORDS(FileHeader), "the file header"},
    {KESTRANE_WORDS(BitmapHeader), "the bitmap header"},
    {KESTRANE_WORDS(BitFieldMasks), "the bit-field masks"},
    {KESTRANE_WORDS(ColourTable), "the colour table"},
    {KESTRANE_WORDS(PixelData), "the pixel data"},
    {KESTRANE_WORDS(RedMask), "red bit mask"},
    {KESTRANE_WORDS(GreenMask), "green bit mask"},
    {KESTRANE_WORDS(BlueMask), "blue bit mask"},
}};
#undef KESTRANE_WORDS

static_assert(ReasonTable.back().name == std::string_view("Internal"), "the reasons must follow ErrorReason");
static_assert(PartTable.back().name == std::string_view("BlueMask"), "the parts must follow FilePart");
static_assert(ActionTable.back().name == std::string_view("ReadBitmap"),
              "the actions must follow ErrorAction");
static_assert(RoleTable.back().name == std::string_view("WorkingCopy"), "the roles must follow FileRole");

// The value that stands for an injected fault in the table below.
constexpr int InjectedValue = -1;

#define KESTRANE_ERRNO(value) value, #value

// The system's reasons that files and programs meet most, in our words; the English ones
// read as the system's own (lower case, no full stop) where those are clear.
const SystemReasonWords SystemTable[] = {
    {KESTRANE_ERRNO(ENOENT), "no such file or directory"},
    {KESTRANE_ERRNO(EACCES), "permission denied"},
    {KESTRANE_ERRNO(EPERM), "operation not permitted"},
    {KESTRANE_ERRNO(EROFS), "read-only file system"},
    {KESTRANE_ERRNO(ENOSPC), "no space left on device"},
#ifdef EDQUOT
    {KESTRANE_ERRNO(EDQUOT), "disk quota exceeded"},
#endif
    {KESTRANE_ERRNO(EISDIR), "is a directory"},
    {KESTRANE_ERRNO(ENOTDIR), "not a directory"},
    {KESTRANE_ERRNO(ENAMETOOLONG), "the name is too long for the file system"},
    {KESTRANE_ERRNO(ELOOP), "its symbolic links form a loop"},
    {KESTRANE_ERRNO(EBUSY), "it is in use by another program"},
    {KESTRANE_ERRNO(EEXIST), "file exists"},
    {KESTRANE_ERRNO(EXDEV), "invalid cross-device link"},
    {KESTRANE_ERRNO(EIO), "input/output error"},
    {KESTRANE_ERRNO(EMFILE), "too many open files"},
    {KESTRANE_ERRNO(ENFILE), "too many open files in system"},
    {KESTRANE_ERRNO(EFBIG), "file too large"},
    {KESTRANE_ERRNO(ETXTBSY), "text file busy"},
    {KESTRANE_ERRNO(ENOMEM), "cannot allocate memory"},
    {KESTRANE_ERRNO(ENOEXEC), "exec format error"},
    {KESTRANE_ERRNO(EAGAIN), "resource temporarily unavailable"},
    {KESTRANE_ERRNO(EINVAL), "invalid argument"},
    {InjectedValue, "Injected", "injected fault"},
};
#undef KESTRANE_ERRNO

class InjectedCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "kestrane-injected"; }
    std::string message(int) const override { return "injected fault"; }
};

const InjectedCategory& Injected() {
    static const InjectedCategory category;
    return category;
}

std::string PositionText(int64_t position) {
    if (position < 0 || position > INT32_MAX) return std::to_string(position);
    return "0x" + IntToHexText(static_cast<int32_t>(position));
}

void ReplaceAll(std::string& text, std::string_view field, std::string_view value) {
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size())) {
        text.replace(at, field.size(), value);
    }
}

// The form of "{1:byte|bytes}" (or "{1:байт|байта|байт}") that goes with number n: of two
// forms the first is for 1 alone, of three the first for 1, 21, 31 ..., the second for 2 to 4,
// 22 to 24 ... and the third for the rest, 11 to 14 among them.
std::string_view PluralForm(std::string_view forms, int64_t n) {
    std::vector<std::string_view> each;
    for (size_t start = 0;;) {
        const size_t bar = forms.find('|', start);
        each.push_back(forms.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    size_t form = 0;
    if (each.size() == 3) {
        const uint64_t last = magnitude % 10;
        const uint64_t lastTwo = magnitude % 100;
        form = last == 1 && lastTwo != 11                                 ? 0
               : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? 1
                                                                          : 2;
    } else {
        form = magnitude == 1 ? 0 : 1;
    }
    return each[std::min(form, each.size() - 1)];
}

// Each "{N:forms}" of a template replaced by the form its number asks for.
void FillPlurals(std::string& text, const ErrorFacts& facts) {
    const int64_t numbers[] = {facts.number1, facts.number2, facts.number3};
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at)) {
        const size_t end = text.find('}', at);
        if (end == std::string::npos) return;
        if (end - at < 4 || text[at + 1] < '1' || text[at + 1] > '3' || text[at + 2] != ':') {
            ++at;
            continue;
        }
        const std::string form(
            PluralForm(std::string_view(text).substr(at + 3, end - at - 3), numbers[text[at + 1] - '1']));
        text.replace(at, end - at + 1, form);
        at += form.size();
    }
}

std::string_view EnglishAction(ErrorAction action) {
    return ActionTable.at(static_cast<size_t>(action)).english;
}
std::string_view EnglishReason(ErrorReason reason) {
    return ReasonTable.at(static_cast<size_t>(reason)).english;
}
std::string_view EnglishRole(FileRole role, bool withArticle) {
    const FileRoleWords& words = RoleTable.at(static_cast<size_t>(role));
    return withArticle ? words.withArticle : words.noun;
}
std::string_view EnglishPart(FilePart part) {
    return PartTable.at(static_cast<size_t>(part)).english;
}
std::string_view EnglishSystem(const SystemReasonWords& words) {
    return words.english;
}

const ErrorLanguage English{EnglishAction, EnglishReason, EnglishRole, EnglishPart, EnglishSystem};

}  // namespace

const ErrorLanguage& EnglishErrorLanguage() {
    return English;
}

std::span<const ErrorWords> ErrorActionWords() {
    return ActionTable;
}
std::span<const ErrorWords> ErrorReasonWords() {
    return ReasonTable;
}
std::span<const FileRoleWords> FileRoleTable() {
    return RoleTable;
}
std::span<const ErrorWords> FilePartWords() {
    return PartTable;
}
std::span<const SystemReasonWords> SystemReasonTable() {
    return SystemTable;
}

std::error_code InjectedFault() {
    return {InjectedValue, Injected()};
}

const SystemReasonWords* FindSystemReason(std::error_code error) {
    if (!error) return nullptr;
    int value = 0;
    if (error.category() == Injected()) {
        value = InjectedValue;
    } else {
        const std::error_condition condition = error.default_error_condition();
        if (condition.category() != std::generic_category()) return nullptr;
        value = condition.value();
    }
    for (const SystemReasonWords& words : SystemTable) {
        if (words.value == value) return &words;
    }
    return nullptr;
}

std::string SystemText(std::error_code error) {
    std::string text = error.message();
    // Windows' own texts end in ".\r\n"; the sentence around the reason has its own end.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string FillErrorText(const ErrorLanguage& language, ErrorAction action, ErrorReason reason,
                          const ErrorFacts& facts) {
    std::string text(language.reason(reason));
    // The cause's words go in first, so that its fields are filled with the rest.
    ReplaceAll(text, "{cause}", facts.cause ? language.reason(*facts.cause) : std::string_view());
    if (action != ErrorAction::None) {
        text = std::string(language.action(action)) + ": " + text + ".";
    }
    FillPlurals(text, facts);
    // The facts go in last to first in a text that holds only templates' fields; a fact's
    // own text is not scanned again.
    const SystemReasonWords* system = FindSystemReason(facts.system);
    const std::string systemText = system ? std::string(language.system(*system)) : SystemText(facts.system);
    const std::pair<std::string_view, std::string> fields[] = {
        {"{a role}", std::string(language.role(facts.role, true))},
        {"{role}", std::string(language.role(facts.role, false))},
        {"{part}", std::string(language.part(facts.part))},
        {"{3}", std::to_string(facts.number3)},
        {"{1}", std::to_string(facts.number1)},
        {"{2}", std::to_string(facts.number2)},
        {"{x1}", PositionText(facts.number1)},
        {"{x2}", PositionText(facts.number2)},
        {"{h1}", IntToHexText(static_cast<int32_t>(facts.number1))},
        {"{h2}", IntToHexText(static_cast<int32_t>(facts.number2))},
        {"{system}", systemText},
    };
    for (const auto& [field, value] : fields) ReplaceAll(text, field, value);
    // The free texts (names and quotes) go in one pass, so that a name holding "{text}"
    // stays as it is.
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const std::pair<std::string_view, const std::string*> names[] = {
            {"{file}", &facts.file}, {"{other}", &facts.other}, {"{text}", &facts.text}};
        bool replaced = false;
        for (const auto& [field, value] : names) {
            if (text.compare(at, field.size(), field) == 0) {
                out += *value;
                at += field.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

ErrorFacts FactsByFileName(ErrorAction action, ErrorReason reason, const ErrorFacts& facts) {
    auto lastComponent = [](const std::string& name) {
        const std::u8string last =
            std::filesystem::path(std::u8string(name.begin(), name.end())).filename().u8string();
        return last.empty() ? name : std::string(last.begin(), last.end());
    };
    ErrorFacts named = facts;
    if (action != ErrorAction::Start && reason != ErrorReason::EmulatorNotFound) {
        named.file = lastComponent(facts.file);
    }
    if (reason == ErrorReason::SameAsInput || reason == ErrorReason::SameAsOutput) {
        named.other = lastComponent(facts.other);
    }
    return named;
}

std::string ErrorText(ErrorAction action, ErrorReason reason, const ErrorFacts& facts) {
    return FillErrorText(English, action, reason, facts);
}

Error::Error(ErrorKind kind, ErrorReason reason, ErrorFacts facts)
    : Error(kind, ErrorAction::None, reason, std::move(facts)) {}

Error::Error(ErrorKind kind, ErrorAction action, ErrorReason reason, ErrorFacts facts)
    : std::runtime_error(ErrorText(action, reason, facts)),
      kind_(kind),
      action_(action),
      reason_(reason),
      facts_(std::move(facts)) {}

Error Error::Within(ErrorAction action, const std::string& file) const {
    if (action_ != ErrorAction::None) return *this;  // it names its own file already
    ErrorFacts facts = facts_;
    facts.file = file;
    return Error(kind_, action, reason_, std::move(facts));
}

void ThrowInternal(const std::string& rule) {
    throw Error(ErrorKind::Assertion, ErrorReason::Internal, ErrorFacts{.text = rule});
}

}  // namespace kestrane
