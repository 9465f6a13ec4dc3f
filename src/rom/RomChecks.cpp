#include "rom/RomChecks.h"

#include <algorithm>
#include <string_view>

#include "rom/intro/IntroLayout.h"
#include "util/ByteAccess.h"
#include "util/ErrorText.h"

namespace kestrane {

namespace {

// A Super Magic Drive dump: a 512-byte header (bytes 8 and 9 are 0xAA 0xBB) followed by
// 16 KiB blocks, each holding the odd bytes of its half then the even ones.
constexpr int64_t SmdHeaderSize = 512;
constexpr int64_t SmdBlockSize = 16384;

constexpr int64_t SystemNamePosition = 0x100;
constexpr int64_t SaveRamMarkPosition = 0x1B0;
constexpr int64_t SaveRamStartPosition = 0x1B4;
constexpr int64_t SaveRamEndPosition = 0x1B8;

bool IsInterleavedSmd(std::span<const uint8_t> image) {
    const auto size = static_cast<int64_t>(image.size());
    if (size <= SmdHeaderSize || (size - SmdHeaderSize) % SmdBlockSize != 0) return false;
    return image[8] == 0xAA && image[9] == 0xBB;
}

bool HasText(std::span<const uint8_t> image, int64_t at, std::string_view text) {
    if (!FitsIn(at, static_cast<int64_t>(text.size()), image.size())) return false;
    const auto bytes = SliceOf(image, at, static_cast<int64_t>(text.size()));
    return std::equal(bytes.begin(), bytes.end(), text.begin(), text.end(),
                      [](uint8_t byte, char c) { return byte == static_cast<uint8_t>(c); });
}

}  // namespace

IntroExtent IntroExtentAt(int64_t start, int64_t payloadSize) {
    return {start, start + std::max(payloadSize, IntroBlockSpan)};
}

std::vector<RomFinding> CheckRom(std::span<const uint8_t> image, IntroExtent intro, IntroWrite write) {
    std::vector<RomFinding> findings;
    if (IsInterleavedSmd(image)) {
        findings.push_back({RomCheckKind::InterleavedSmd, RomCheckSeverity::Error});
        // The header of an interleaved dump is scrambled: the other checks would only
        // add noise.
        return findings;
    }
    if (!HasText(image, SystemNamePosition, "SEGA")) {
        findings.push_back({RomCheckKind::MissingSega, RomCheckSeverity::Warning});
    }
    if (HasText(image, SaveRamMarkPosition, "RA") && FitsIn(SaveRamEndPosition, 4, image.size())) {
        const int64_t start = ReadBE32(image, SaveRamStartPosition);
        const int64_t end = ReadBE32(image, SaveRamEndPosition);
        // Where save RAM is mapped the cartridge answers with it instead of the ROM. Only a
        // range that shares a byte with the block hides the intro; one below it lies in the
        // game's own ROM area, where a bank-switched cartridge maps its save RAM on request.
        if (start < intro.end && end >= intro.start) {
            const RomCheckSeverity severity =
                write == IntroWrite::Install ? RomCheckSeverity::Error : RomCheckSeverity::Warning;
            findings.push_back({RomCheckKind::SaveRamOverIntro, severity, start, end});
        }
    }
    if (intro.end > CartridgeWindow) {
        findings.push_back(
            {RomCheckKind::PastCartridgeWindow, RomCheckSeverity::Error, intro.start, intro.end - 1});
    }
    return findings;
}

bool HasRomCheckError(const std::vector<RomFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const RomFinding& f) { return f.severity == RomCheckSeverity::Error; });
}

ErrorReason ReasonOfFinding(RomCheckKind kind) {
    switch (kind) {
        case RomCheckKind::InterleavedSmd:
            return ErrorReason::InterleavedSmd;
        case RomCheckKind::MissingSega:
            return ErrorReason::MissingSega;
        case RomCheckKind::SaveRamOverIntro:
            return ErrorReason::SaveRamOverIntro;
        case RomCheckKind::PastCartridgeWindow:
            break;
    }
    return ErrorReason::PastCartridgeWindow;
}

ErrorFacts FactsOfFinding(const RomFinding& finding) {
    return {.number1 = finding.first, .number2 = finding.second};
}

std::string RomFindingText(const RomFinding& finding) {
    return ErrorText(ErrorAction::None, ReasonOfFinding(finding.kind), FactsOfFinding(finding));
}

}  // namespace kestrane
