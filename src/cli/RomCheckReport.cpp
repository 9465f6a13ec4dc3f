#include "cli/RomCheckReport.h"

#include "cli/CliSupport.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane::cli {

std::vector<std::string> CheckRomBeforeWrite(std::span<const uint8_t> image, IntroExtent intro,
                                             IntroWrite write, const std::filesystem::path& rom) {
    const std::string name = PathText(rom);
    std::vector<std::string> warnings;
    for (const RomFinding& finding : CheckRom(image, intro, write)) {
        const std::string text = RomFindingText(finding);
        if (finding.severity == RomCheckSeverity::Error) {
            const ErrorKind kind =
                finding.kind == RomCheckKind::PastCartridgeWindow ? ErrorKind::TooBig : ErrorKind::WrongInput;
            throw Error(kind, ErrorReason::RomCheckRefused, {.file = name, .text = text});
        }
        warnings.push_back("kestrane-cli: warning: " + name + ": " + text);
    }
    return warnings;
}

void PrintRomWarnings(const std::vector<std::string>& warnings, std::ostream& err) {
    for (const std::string& line : warnings) err << OneLine(line) << "\n";
}

}  // namespace kestrane::cli
