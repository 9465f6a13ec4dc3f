#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/Error.h"

namespace kestrane {

// What a look at a ROM image finds before the intro is written into it.
enum class RomCheckKind {
    InterleavedSmd,       // a 512-byte SMD header and 16 KiB interleaved blocks: not a plain image
    MissingSega,          // no "SEGA" at 0x100: perhaps no Genesis ROM image at all
    SaveRamOverIntro,     // the header maps save RAM over (part of) the intro block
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

// What the write that follows the checks does with the intro block.
enum class IntroWrite {
    Install,  // appends a new one
    Edit,     // changes one already in the image
};

// The checks, in the order above; an empty list when nothing is wrong. Save RAM over the
// intro stops an install (the console would start in the middle of save data) but only
// warns before an edit, which leaves an intro that is already there where it is.
std::vector<RomFinding> CheckRom(std::span<const uint8_t> image, IntroExtent intro, IntroWrite write);

// True when any finding stops the write.
bool HasRomCheckError(const std::vector<RomFinding>& findings);

// The words of a finding are those of its reason in the words of errors (ErrorText.h),
// filled with its facts: its two addresses as number1 and number2.
ErrorReason ReasonOfFinding(RomCheckKind kind);
ErrorFacts FactsOfFinding(const RomFinding& finding);

// The message for a finding in English, a complete sentence.
std::string RomFindingText(const RomFinding& finding);

}  // namespace kestrane
