#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The message of each kind in English; %1 and %2 stand for the finding's two addresses
// in hex. The window takes the other language from its translation, where the same
// sentences are keyed by kind.
inline constexpr std::string_view InterleavedSmdText =
    "This is an interleaved SMD dump (512-byte header, 16 KiB blocks), not a plain ROM image. Convert it "
    "to a plain .bin or .gen image first.";
inline constexpr std::string_view MissingSegaText =
    "The header has no \"SEGA\" at 100: this may not be a Genesis / Mega Drive ROM image.";
inline constexpr std::string_view SaveRamOverIntroText =
    "The header declares save RAM at %1-%2, over the intro block: on a cartridge the save RAM would hide "
    "the intro, and the console would start in the middle of save data.";
inline constexpr std::string_view PastCartridgeWindowText =
    "The intro block would lie at %1-%2, past the 4 MiB (400000) that the console can run.";

std::string_view RomFindingTemplate(RomCheckKind kind);

// A message (of any language) with %1 and %2 replaced by the finding's addresses.
std::string FillRomFinding(std::string_view text, const RomFinding& finding);

// The message for a finding in English, a complete sentence.
std::string RomFindingText(const RomFinding& finding);

}  // namespace kestrane
