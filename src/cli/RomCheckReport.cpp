#include "cli/RomCheckReport.h"

#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane::cli {

void ReportRomChecks(std::span<const uint8_t> image, IntroExtent intro, const std::filesystem::path& rom,
                     std::ostream& err) {
    const std::string name = FileNameText(rom);
    for (const RomFinding& finding : CheckRom(image, intro)) {
        const std::string text = RomFindingText(finding, UiLanguage::English);
        if (finding.severity == RomCheckSeverity::Error) {
            const ErrorKind kind =
                finding.kind == RomCheckKind::PastCartridgeWindow ? ErrorKind::TooBig : ErrorKind::WrongInput;
            throw Error(kind, name + ": " + text);
        }
        err << "kestrane-cli: warning: " << name << ": " << text << "\n";
    }
}

}  // namespace kestrane::cli
