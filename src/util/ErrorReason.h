#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace kestrane {

// Why an error happened. Each layer declares its own reasons beside its code: an enum of
// them (PictureReason in picture/PictureReasons.h, say), their words in a table of
// ReasonWords, the table as an ErrorDomain, and a ReasonDomain function that leads from the
// enum to it. An ErrorReason holds any layer's reason; the mechanism here knows none of them.
//
// A new reason of a layer: its enumerator in the layer's enum, its words at the same place in
// the layer's table (a static_assert holds the two in step), and its Russian words in
// src/i18n/kestrane_ru.ts under "ErrorReason." and its name (the words test asks for them).

// The words of one reason, as its layer declares them.
struct ReasonWords {
    uint16_t code;             // the reason's value in its layer's enum
    const char* name;          // the enumerator's name; the translation file keys its words
                               // "ErrorReason." and the name, so a name is the same in every layer
    std::string_view english;  // the English template (ErrorText.h names its fields)
    // The words are a whole message that names the file itself ({file}): said of a file, the
    // error takes the file's name, not an action ("Cannot change ...") before it.
    bool namesFile = false;
};
// The mark of words that name the file, last in a table's row.
inline constexpr bool NamesFile = true;

// A layer's reasons: its enum's name and their words, in the order of their codes.
struct ErrorDomain {
    std::string_view name;
    std::span<const ReasonWords> words;
};

// True when a layer's table holds each of its enum's count codes once, in order from 0, so
// that a code indexes its words: each table checks itself with a static_assert.
constexpr bool WordsFollowCodes(std::span<const ReasonWords> words, size_t count) {
    if (words.size() != count) return false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i].code != i) return false;
    }
    return true;
}

// An enum of a layer's reasons: ReasonDomain(reason), found beside the enum, gives its domain.
template <class E>
concept ReasonEnum = std::is_enum_v<E> && requires(E reason) {
    { ReasonDomain(reason) } -> std::same_as<const ErrorDomain&>;
};

// One reason of any layer: its domain and its code there. A layer's enum converts to it, so a
// reason is compared as it is (error.reason() == PictureReason::NoPixels) and switched on in
// its layer's enum (As).
class ErrorReason {
  public:
    // A reason not yet given stands for a broken rule (UtilReason::Internal).
    ErrorReason() noexcept;
    template <ReasonEnum E>
    constexpr ErrorReason(E reason) noexcept  // NOLINT(google-explicit-constructor): a reason is its enum's
        : domain_(&ReasonDomain(reason)), code_(static_cast<uint16_t>(reason)) {}
    // The reason of a domain's words (for going through every reason of a layer).
    constexpr ErrorReason(const ErrorDomain& domain, const ReasonWords& words) noexcept
        : domain_(&domain), code_(words.code) {}

    const ErrorDomain& Domain() const noexcept { return *domain_; }
    uint16_t Code() const noexcept { return code_; }
    const ReasonWords& Words() const noexcept { return domain_->words[code_]; }
    std::string_view Name() const noexcept { return Words().name; }

    // The reason in its layer's enum, or nothing when it is another layer's.
    template <ReasonEnum E>
    constexpr std::optional<E> As() const noexcept {
        if (domain_ != &ReasonDomain(E{})) return std::nullopt;
        return static_cast<E>(code_);
    }

    friend constexpr bool operator==(const ErrorReason&, const ErrorReason&) = default;

  private:
    const ErrorDomain* domain_;
    uint16_t code_;
};

// "PictureReason::NoPixels", for test failures.
void PrintTo(const ErrorReason& reason, std::ostream* out);

}  // namespace kestrane
