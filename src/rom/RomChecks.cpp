#include "rom/RomChecks.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "rom/RomReasons.h"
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

constexpr int64_t ProductCodePosition = 0x183;
constexpr int64_t ProductCodeSize = 8;

// Without a save RAM entry in its header Genesis Plus GX gives a game of at most 2 MiB
// 64 KiB of save RAM at 0x200000 (some homebrew and unlicensed games save there).
constexpr int64_t DefaultSaveRamLimit = 0x200000;

// The games that keep their saves in a serial EEPROM, by the product code their headers
// carry (as game databases record the field at 0x180), and where the cartridge answers for
// it: reads there give the EEPROM's data line, not the ROM.
struct EepromGame {
    std::string_view productCode;
    int64_t first;
};
constexpr int64_t EepromWindowEnd = 0x3FFFFF;
constexpr EepromGame EepromGames[] = {
    // Sega's boards
    {"G-4060", 0x200000},    // Wonder Boy in Monster World; Wonder Boy V - Monster World III
    {"MK-1215", 0x200000},   // Evander Holyfield's "Real Deal" Boxing
    {"MK-1228", 0x200000},   // Greatest Heavyweights (USA, Europe)
    {"G-5538", 0x200000},    // Greatest Heavyweights (Japan)
    {"00001211", 0x200000},  // Sports Talk Baseball
    {"00004076", 0x200000},  // Honoo no Toukyuuji Dodge Danpei
    {"G-4524", 0x200000},    // Ninja Burai Densetsu
    {"00054503", 0x200000},  // the Sega Game Toshokan games
    {"T-12046", 0x200000},   // Mega Man - The Wily Wars
    {"T-12053", 0x200000},   // Rockman Mega World
    // Electronic Arts' boards
    {"T-50176", 0x200000},  // Rings of Power
    {"T-50396", 0x200000},  // NHLPA Hockey 93
    {"T-50446", 0x200000},  // John Madden Football '93
    {"T-50516", 0x200000},  // John Madden Football - Championship Edition
    {"T-50606", 0x200000},  // Bill Walsh College Football
    // Acclaim's boards
    {"T-081326", 0x200000},  // NBA Jam (USA, Europe)
    {"T-81033", 0x200000},   // NBA Jam (Japan)
    {"T-81406", 0x200000},   // NBA Jam Tournament Edition; Blockbuster World Video Game Championship II
    {"T-081276", 0x200000},  // NFL Quarterback Club
    {"T-081586", 0x200000},  // NFL Quarterback Club 96
    {"T-81576", 0x200000},   // College Slam
    {"T-81476", 0x200000},   // Frank Thomas Big Hurt Baseball
    // Codemasters' J-Cart boards
    {"T-120096", 0x300000},  // Micro Machines 2 - Turbo Tournament
    {"T-120106", 0x300000},  // Brian Lara Cricket
    {"T-120146", 0x300000},  // Brian Lara Cricket 96
};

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
    const std::string code = ProductCode(image);
    for (const EepromGame& game : EepromGames) {
        if (code != game.productCode || intro.end <= game.first || intro.start > EepromWindowEnd) continue;
        const RomCheckSeverity severity =
            write == IntroWrite::Install ? RomCheckSeverity::Error : RomCheckSeverity::Warning;
        findings.push_back({RomCheckKind::EepromOverIntro, severity, game.first, EepromWindowEnd});
    }
    if (intro.end > CartridgeWindow) {
        findings.push_back(
            {RomCheckKind::PastCartridgeWindow, RomCheckSeverity::Error, intro.start, intro.end - 1});
    }
    if (write == IntroWrite::Install && static_cast<int64_t>(image.size()) <= DefaultSaveRamLimit &&
        intro.end > DefaultSaveRamLimit && !HasText(image, SaveRamMarkPosition, "RA")) {
        findings.push_back(
            {RomCheckKind::DefaultSaveRamLost, RomCheckSeverity::Warning, intro.start, intro.end - 1});
    }
    return findings;
}

std::string ProductCode(std::span<const uint8_t> image) {
    if (!FitsIn(ProductCodePosition, ProductCodeSize, image.size())) return {};
    const auto field = SliceOf(image, ProductCodePosition, ProductCodeSize);
    std::string code(field.begin(), field.end());
    const size_t first = code.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    code.erase(0, first);
    code.erase(code.find_last_not_of(' ') + 1);
    if (code.size() > 1 && code.back() == '-') code.pop_back();
    return code;
}

bool HasRomCheckError(const std::vector<RomFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const RomFinding& f) { return f.severity == RomCheckSeverity::Error; });
}

ErrorReason ReasonOfFinding(RomCheckKind kind) {
    switch (kind) {
        case RomCheckKind::InterleavedSmd:
            return RomReason::InterleavedSmd;
        case RomCheckKind::MissingSega:
            return RomReason::MissingSega;
        case RomCheckKind::SaveRamOverIntro:
            return RomReason::SaveRamOverIntro;
        case RomCheckKind::EepromOverIntro:
            return RomReason::EepromOverIntro;
        case RomCheckKind::DefaultSaveRamLost:
            return RomReason::DefaultSaveRamLost;
        case RomCheckKind::PastCartridgeWindow:
            break;
    }
    return RomReason::PastCartridgeWindow;
}

ErrorFacts FactsOfFinding(const RomFinding& finding) {
    return {.number1 = finding.first, .number2 = finding.second};
}

std::string RomFindingText(const RomFinding& finding) {
    return ErrorText(ErrorAction::None, ReasonOfFinding(finding.kind), FactsOfFinding(finding));
}

}  // namespace kestrane
