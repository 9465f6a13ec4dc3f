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
    EepromOverIntro,      // the game's product code names a serial EEPROM over the intro block
    PastCartridgeWindow,  // the intro block would end past the 4 MiB the 68000 sees
    DefaultSaveRamLost,   // a game of at most 2 MiB without a save RAM entry grows past 2 MiB
};

enum class RomCheckSeverity {
    Warning,  // the write goes ahead; the user is told
    Error,    // nothing is written
};

struct RomFinding {
    RomCheckKind kind;
    RomCheckSeverity severity;
    // The addresses the message names: save RAM or EEPROM start and end, or the intro
    // block's start and end (0 when the kind names none).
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

// The checks, in the order above; an empty list when nothing is wrong. Save RAM or a serial
// EEPROM over the intro stops an install (the console would start in the middle of save
// data) but only warns before an edit, which leaves an intro that is already there where it
// is. The lost default save RAM is a warning of an install alone: an edit leaves the
// image's length as the install made it.
//
// The EEPROM games are known by the product code of their header (ProductCode), not by its
// save RAM entry: a 24C01 to 24C16 on Sega's, Electronic Arts' and Acclaim's boards answers
// for 200000-3FFFFF, on Codemasters' J-Cart boards for 300000-3FFFFF.
std::vector<RomFinding> CheckRom(std::span<const uint8_t> image, IntroExtent intro, IntroWrite write);

// The product code of the header's "GM XXXXXXXX-XX" field at 0x180: the serial field at
// 0x183 to 0x18A without the blanks around it, nor a '-' that starts the version in a field
// written without padding ("GM MK-1215-00"). Empty when the image ends before it.
std::string ProductCode(std::span<const uint8_t> image);

// True when any finding stops the write.
bool HasRomCheckError(const std::vector<RomFinding>& findings);

// The words of a finding are those of its reason in the words of errors (ErrorText.h),
// filled with its facts: its two addresses as number1 and number2.
ErrorReason ReasonOfFinding(RomCheckKind kind);
ErrorFacts FactsOfFinding(const RomFinding& finding);

// The message for a finding in English, a complete sentence.
std::string RomFindingText(const RomFinding& finding);

}  // namespace kestrane
