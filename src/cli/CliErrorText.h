#pragma once

#include <string>
#include <string_view>

#include "rom/RomChecks.h"
#include "util/Error.h"

namespace kestrane::cli {

// The English words of a core error as the command line says them. The core's words name
// no option of ours; for the reasons whose way out is an option or a command of the
// command line, its own template names it.
std::string CliErrorText(const Error& error);

// A finding of the ROM checks as the command line says it.
std::string CliFindingText(const RomFinding& finding);

// Other words for errors and findings, for a front end that runs the commands for a user of
// another language (the page's own form); null for kestrane-cli's English, the default.
struct ErrorWording {
    std::string (*error)(const Error& error);
    std::string (*finding)(const RomFinding& finding);
};
void UseErrorWording(const ErrorWording* wording);

// The command line's template of a reason: its own where it has one, else the core's.
std::string_view CliReasonWords(ErrorReason reason);

}  // namespace kestrane::cli
