#include "cli/IntroLocation.h"

#include "cli/CliSupport.h"
#include "cli/CommandLine.h"
#include "rom/InstalledIntro.h"
#include "rom/IntroBlock.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane::cli {

void AddIntroAtOption(CLI::App& command, std::optional<int64_t>& introAt) {
    AddValueOption(command, "--intro-at", "OFFSET",
                   "the intro block starts there (hex with 0x, or decimal); by default it is where the reset "
                   "vector points",
                   [&introAt](const std::string& value) { introAt = ParseOffset(value, "--intro-at"); });
}

int64_t LocateIntro(std::span<const uint8_t> image, const std::string& romName,
                    std::optional<int64_t> introAt) {
    if (introAt) {
        if (!FitsIn(*introAt, MinPayloadSize, image.size())) {
            throw Error(ErrorKind::WrongInput, "There is no intro block at " + HexAddress(*introAt) +
                                                   " in \"" + romName + "\": the file is only " +
                                                   std::to_string(image.size()) + " bytes long.");
        }
        return *introAt;
    }
    if (auto found = FindInstalledIntro(image)) return *found;
    throw Error(ErrorKind::WrongInput,
                "No intro found in \"" + romName +
                    "\": its reset vector does not point at one; give its position with "
                    "--intro-at OFFSET.");
}

}  // namespace kestrane::cli
