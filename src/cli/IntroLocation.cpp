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
            throw Error(ErrorKind::WrongInput, ErrorReason::NoIntroBlockInFile,
                        {.file = romName, .number1 = *introAt, .number2 = static_cast<int64_t>(image.size())});
        }
        return *introAt;
    }
    if (auto found = FindInstalledIntro(image)) return *found;
    throw Error(ErrorKind::WrongInput, ErrorReason::NoIntroFound, {.file = romName});
}

}  // namespace kestrane::cli
