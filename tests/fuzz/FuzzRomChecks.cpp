// libFuzzer target for the checks made on a ROM image before the intro goes in: any image
// and any block position give a list of findings, each with its message in both languages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "rom/intro/IntroLayout.h"
#include "rom/RomChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrane;
    // Three bytes choose the block's start (up to past the cartridge window), one its length.
    const fuzz::Split split = fuzz::SplitNumber(data, size, 4);
    const int64_t start = static_cast<int64_t>(split.number >> 8) * 2;
    const int64_t payload = MinPayloadSize + static_cast<int64_t>(split.number & 0xFF) * 512;
    const IntroExtent extent = IntroExtentAt(start, payload);
    if (extent.end < start + IntroBlockSpan) std::abort();
    const std::vector<RomFinding> findings = CheckRom(split.rest, extent, IntroWrite::Install);
    bool error = false;
    for (const RomFinding& finding : findings) {
        error = error || finding.severity == RomCheckSeverity::Error;
        if (RomFindingText(finding).empty()) std::abort();
    }
    if (error != HasRomCheckError(findings)) std::abort();
    // A block past the window is always refused, whatever the image holds.
    if (extent.end > CartridgeWindow && !error) std::abort();
    // An edit finds the same, but for the default save RAM lost past 2 MiB (an edit does not
    // change the image's length), with save RAM or a serial EEPROM over the intro as a warning
    // rather than an error.
    std::vector<RomFinding> installed;
    for (const RomFinding& finding : findings) {
        if (finding.kind != RomCheckKind::DefaultSaveRamLost) installed.push_back(finding);
    }
    const std::vector<RomFinding> edit = CheckRom(split.rest, extent, IntroWrite::Edit);
    if (edit.size() != installed.size()) std::abort();
    for (size_t i = 0; i < edit.size(); ++i) {
        if (edit[i].kind != installed[i].kind) std::abort();
        const bool overIntro =
            edit[i].kind == RomCheckKind::SaveRamOverIntro || edit[i].kind == RomCheckKind::EepromOverIntro;
        if (overIntro && (edit[i].severity != RomCheckSeverity::Warning ||
                          installed[i].severity != RomCheckSeverity::Error)) {
            std::abort();
        }
        if (!overIntro && edit[i].severity != installed[i].severity) std::abort();
    }
    return 0;
}
