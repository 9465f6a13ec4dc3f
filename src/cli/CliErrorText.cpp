#include "cli/CliErrorText.h"

#include <utility>

#include "ops/OpsReasons.h"
#include "rom/RomReasons.h"
#include "util/ErrorText.h"

namespace kestrane::cli {

namespace {

// The reasons the command line words with its way out.
constexpr std::pair<ErrorReason, std::string_view> OwnWords[] = {
    {UtilReason::NoEmulator,
     "No emulator found: install blastem or mednafen (on PATH or in /usr/games), or name one with "
     "--emulator PATH."},
    {RomReason::PayloadNotFound,
     "The intro payload \"int.dll\" was not found beside kestrane-cli or in the installed data folder; give "
     "one with --payload FILE."},
    {OpsReason::IntroAlreadyThere, "it already carries the intro at {x1} (use --force to add another)"},
    {OpsReason::NoIntroInstalled,
     "No intro installed in \"{file}\": its reset vector does not point at a Kestrane intro. Install one "
     "with \"kestrane-cli install\"."},
    {OpsReason::NoIntroFound,
     "No intro found in \"{file}\": its reset vector does not point at one; give its position with "
     "--intro-at OFFSET."},
};

const ErrorWording* chosenWording = nullptr;

}  // namespace

void UseErrorWording(const ErrorWording* wording) {
    chosenWording = wording;
}

std::string CliFindingText(const RomFinding& finding) {
    return chosenWording ? chosenWording->finding(finding) : RomFindingText(finding);
}

std::string_view CliReasonWords(ErrorReason reason) {
    for (const auto& [own, words] : OwnWords) {
        if (own == reason) return words;
    }
    return EnglishErrorLanguage().reason(reason);
}

std::string CliErrorText(const Error& error) {
    if (chosenWording) return chosenWording->error(error);
    ErrorLanguage language = EnglishErrorLanguage();
    language.reason = CliReasonWords;
    return FillErrorText(language, error.action(), error.reason(), error.facts());
}

}  // namespace kestrane::cli
