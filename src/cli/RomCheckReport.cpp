#include "cli/RomCheckReport.h"

#include "cli/CliErrorText.h"
#include "cli/CliSupport.h"
#include "util/FileIo.h"

namespace kestrane::cli {

std::vector<std::string> RomWarnings(const std::vector<RomFinding>& warnings,
                                     const std::filesystem::path& rom) {
    const std::string name = PathText(rom);
    std::vector<std::string> lines;
    for (const RomFinding& finding : warnings) {
        lines.push_back("kestrane-cli: warning: " + name + ": " + CliFindingText(finding));
    }
    return lines;
}

void PrintRomWarnings(const std::vector<std::string>& warnings, std::ostream& err) {
    for (const std::string& line : warnings) err << OneLine(line) << "\n";
}

}  // namespace kestrane::cli
