#include "util/ErrorText.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <algorithm>
#include <filesystem>
#include <ostream>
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
    return reason.Words().english;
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
    if (action != ErrorAction::Start && reason != UtilReason::EmulatorNotFound) {
        named.file = lastComponent(facts.file);
    }
    if (reason == UtilReason::SameAsInput || reason == UtilReason::SameAsOutput) {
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

ErrorReason::ErrorReason() noexcept : ErrorReason(UtilReason::Internal) {}

void PrintTo(const ErrorReason& reason, std::ostream* out) {
    *out << reason.Domain().name << "::" << reason.Name();
}

void ThrowInternal(const std::string& rule) {
    throw Error(ErrorKind::Assertion, UtilReason::Internal, ErrorFacts{.text = rule});
}

}  // namespace kestrane
