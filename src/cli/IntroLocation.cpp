/*
 * Registers an option whose handler writes the parsed offset into the caller's optional through a
 * reference, so that variable must outlive the parsing of the command line.
 */
#include "cli/IntroLocation.h"

#include "cli/CliSupport.h"
#include "cli/CommandLine.h"

namespace kestrane::cli {

void AddIntroAtOption(CLI::App& command, std::optional<int64_t>& introAt) {
    AddValueOption(command, "--intro-at", "OFFSET",
                   "the intro block starts there (hex with 0x, or decimal); by default it is where the reset "
                   "vector points",
                   [&introAt](const std::string& value) { introAt = ParseOffset(value, "--intro-at"); });
}

}  // namespace kestrane::cli
