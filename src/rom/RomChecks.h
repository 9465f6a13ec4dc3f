#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrane {

// What a look at a ROM image finds before the intro is written into it.
enum class RomCheckKind {
    InterleavedSmd,       // a 512-byte SMD header and 16 KiB interleaved blocks: not a plain image
    MissingSega,          // no "SEGA" at 0x100: perhaps no Genesis ROM image at all
    SaveRamOverIntro,     // the header maps save RAM over the intro block
    PastCartridgeWindow,  // the intro block would end past the 4 MiB the 68000 sees
};

enum class RomCheckSeverity {
    Warning,  // the write goes ahead; the user is told
    Error,    // nothing is written
};

struct RomFinding {
    RomCheckKind kind;
    RomCheckSeverity severity;
    // The addresses the message names: save RAM start and end, or the intro block's
    // start and end (0 when the kind names none).
    int64_t first = 0;
    int64_t second = 0;
    friend bool operator==(const RomFinding&, const RomFinding&) = default;
};

// Where the intro block lies, or will lie once written: [start, end).
struct IntroExtent {
    int64_t start = 0;
    int64_t end = 0;
};

// The extent of a block of payloadSize bytes at start, counting the whole picture area,
// which the intro program reads whatever the payload's length.
IntroExtent IntroExtentAt(int64_t start, int64_t payloadSize);

// The checks, in the order above; an empty list when nothing is wrong.
std::vector<RomFinding> CheckRom(std::span<const uint8_t> image, IntroExtent intro);

// True when any finding stops the write.
bool HasRomCheckError(const std::vector<RomFinding>& findings);

enum class UiLanguage { English, Russian };

// The message for a finding, a complete sentence in the chosen language.
std::string RomFindingText(const RomFinding& finding, UiLanguage language);

}  // namespace kestrane
