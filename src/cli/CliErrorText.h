#pragma once

#include <string>
#include <string_view>

#include "util/Error.h"

namespace kestrane::cli {

// The English words of a core error as the command line says them. The core's words name
// no option of ours; for the reasons whose way out is an option or a command of the
// command line, its own template names it.
std::string CliErrorText(const Error& error);

// The command line's template of a reason: its own where it has one, else the core's.
std::string_view CliReasonWords(ErrorReason reason);

}  // namespace kestrane::cli
