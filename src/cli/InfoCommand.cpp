#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/IntroLocation.h"
#include "palette/ColorWord.h"
#include "rom/InstalledIntro.h"
#include "rom/IntroBlock.h"
#include "rom/RomChecks.h"
#include "rom/RomHeader.h"
#include "rom/RomOperations.h"
#include "util/ByteAccess.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const InfoUsage =
    "Usage: kestrane-cli info ROM [--json] [--intro-at OFFSET]\n"
    "\n"
    "Shows a ROM image's size, header title and reset vector, whether the header checksum matches\n"
    "the game's bytes, and whether the intro is installed: where, its 16 palette colour words (and the "
    "picture's own palette lines 1 to 3 when it uses\n"
    "them), its speed and auto-rewind bytes. Addresses are ROM file positions in hex. Lines\n"
    "starting \"Check:\" tell what install and edit would warn about or refuse (an SMD dump, no\n"
    "\"SEGA\" in the header, save RAM over the intro, the 4 MiB limit).\n";

struct InfoArgs {
    fs::path rom;
    bool json = false;
    std::optional<int64_t> introAt;
};

struct IntroFacts {
    int64_t offset = 0;
    bool marked = true;  // false: --intro-at named a place without the intro's mark
    std::optional<IntroVersion> version;
    std::array<std::string, 16> palette;
    std::vector<std::array<std::string, 16>> pictureLines;  // lines 1 and up that tiles use
    uint8_t speedByte = 0;
    uint8_t rewindByte = 0;
};

struct RomFacts {
    std::string fileName;
    int64_t size = 0;
    RomHeader header;
    std::optional<HeaderChecksum> checksum;  // over the bytes before the intro
    int64_t gameSize = 0;
    std::optional<IntroFacts> intro;
    // What the checks before a write find: for the installed intro, or for one appended now.
    std::vector<RomFinding> findings;
};

RomFacts Gather(const InfoArgs& parsed) {
    const Bytes image = ReadWholeFile(parsed.rom);
    RomFacts facts;
    facts.fileName = FileNameText(parsed.rom);
    facts.size = static_cast<int64_t>(image.size());
    facts.header = ReadRomHeader(image);
    std::optional<int64_t> at;
    if (parsed.introAt) {
        at = LocateIntro(image, PathText(parsed.rom), parsed.introAt);
    } else {
        at = FindInstalledIntro(std::span<const uint8_t>(image));
    }
    if (at) {
        IntroFacts intro;
        intro.offset = *at;
        intro.marked = HasIntroMark(image, *at);
        intro.version = IntroVersionAt(image, *at);
        intro.palette = CellTextsOf(ReadPaletteLine(image, *at));
        if (const auto lines = ReadPictureLines(image, *at)) {
            for (int line = 1; line < LinesInUse(*lines); ++line) {
                std::array<std::string, 16> texts;
                for (size_t i = 0; i < texts.size(); ++i)
                    texts[i] = ColorWordToText(lines->extra[line - 1][i]);
                intro.pictureLines.push_back(texts);
            }
        }
        intro.speedByte = ReadU8(image, *at + SpeedOffset);
        intro.rewindByte = ReadU8(image, *at + RewindOffset);
        facts.intro = intro;
    }
    facts.gameSize = at ? *at : facts.size;
    facts.checksum = CheckHeaderChecksum(image, facts.gameSize);
    // A ROM image padded past its intro is measured by the intro, not by the padding.
    const IntroExtent extent = at ? IntroExtentAt(*at, InstalledIntroLength(image, *at))
                                  : IntroExtentAt(facts.size + facts.size % 2, IntroBlockSpan);
    facts.findings = CheckRom(image, extent, at ? IntroWrite::Edit : IntroWrite::Install);
    return facts;
}

std::string Hex(int64_t value) {
    return IntToHexText(static_cast<int32_t>(value));
}

std::string ByteText(uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

std::string WordText(uint16_t word) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", word);
    return text;
}

// Whether the game's own checksum test passes, as far as the game's bytes tell.
std::string ChecksumText(const RomFacts& facts) {
    if (!facts.checksum) return "none (the file is too short)";
    const HeaderChecksum& check = *facts.checksum;
    const std::string stored = WordText(check.stored);
    if (!check.computed) {
        return stored + "; its end address " + Hex(check.endAddress) + " lies past the game's last byte " +
               Hex(facts.gameSize - 1) + ", so the game's own test adds bytes it does not hold";
    }
    const std::string range = "from 200 to " + Hex(check.endAddress);
    if (check.Matches()) return stored + ", matches the game's bytes " + range;
    return stored + ", but the game's bytes " + range + " add up to " + WordText(*check.computed);
}

std::optional<bool> RewindOf(uint8_t byte) {
    if (byte == RewindOn) return true;
    if (byte == RewindOff) return false;
    return std::nullopt;
}

std::string VersionText(const std::optional<IntroVersion>& version) {
    if (!version) return {};
    return std::to_string(version->major) + "." + std::to_string(version->minor);
}

void PrintText(const RomFacts& facts, std::ostream& out) {
    out << "File:          " << facts.fileName << "\n";
    out << "Size:          " << facts.size << " bytes (" << Hex(facts.size) << ")\n";
    out << "Title:         " << facts.header.Title() << "\n";
    if (facts.header.hasVectors) {
        out << "Reset vector:  " << IntToHexText(static_cast<int32_t>(facts.header.resetVector)) << "\n";
    } else {
        out << "Reset vector:  none (the file is too short)\n";
    }
    out << "Checksum:      " << ChecksumText(facts) << "\n";
    for (const RomFinding& finding : facts.findings) {
        const bool error = finding.severity == RomCheckSeverity::Error;
        const std::string text = RomFindingText(finding);
        out << "Check:         " << (error ? "error: " : "warning: ") << text << "\n";
    }
    if (!facts.intro) {
        out << "Intro:         not installed\n";
        return;
    }
    const IntroFacts& intro = *facts.intro;
    if (intro.marked) {
        out << "Intro:         installed at " << Hex(intro.offset);
        if (intro.version) out << " (intro version " << VersionText(intro.version) << ")";
    } else {
        out << "Intro:         no intro mark at " << Hex(intro.offset) << "; the bytes there read as follows";
    }
    out << "\n";
    out << "Palette:       at " << Hex(intro.offset + PaletteOffset) << ":";
    for (const std::string& text : intro.palette) out << ' ' << text;
    out << "\n";
    out << "Lines:         " << 1 + intro.pictureLines.size();
    if (!intro.pictureLines.empty()) {
        out << " (lines 1 to " << intro.pictureLines.size() << " at "
            << Hex(intro.offset + PictureOffset + LineExtensionOffset + LineExtensionLinesOffset)
            << ", in the picture)";
    }
    out << "\n";
    for (size_t line = 0; line < intro.pictureLines.size(); ++line) {
        out << "Line " << line + 1 << ":        ";
        for (size_t i = 0; i < intro.pictureLines[line].size(); ++i)
            out << (i ? " " : "") << intro.pictureLines[line][i];
        out << "\n";
    }
    out << "Speed:         ";
    if (intro.speedByte % 16 == 0) {
        out << int{intro.speedByte};
    } else {
        out << "unknown";
    }
    out << " (byte " << ByteText(intro.speedByte) << ")\n";
    const auto rewind = RewindOf(intro.rewindByte);
    out << "Auto-rewind:   " << (rewind ? (*rewind ? "on" : "off") : "unknown") << " (byte "
        << ByteText(intro.rewindByte) << ")\n";
}

// The length of the UTF-8 sequence at text[i], or 0 when the bytes there are not one
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate).
size_t Utf8SequenceLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

// A JSON string: valid UTF-8 whatever the bytes (a file name or header title that is no
// UTF-8 gets U+FFFD for each byte that is not), control characters escaped.
std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            json += "\xEF\xBF\xBD";
            ++i;
        } else if (length > 1) {
            json.append(text, i, length);
            i += length;
        } else if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
            ++i;
        } else {
            json += c;
            ++i;
        }
    }
    return json + "\"";
}

void PrintJson(const RomFacts& facts, std::ostream& out) {
    out << "{\"file\":" << JsonString(facts.fileName) << ",\"size\":" << facts.size
        << ",\"title\":" << JsonString(facts.header.Title()) << ",\"resetVector\":";
    if (facts.header.hasVectors) {
        out << facts.header.resetVector;
    } else {
        out << "null";
    }
    out << ",\"checksum\":";
    if (facts.checksum) {
        const HeaderChecksum& check = *facts.checksum;
        out << "{\"stored\":" << check.stored << ",\"endAddress\":" << check.endAddress << ",\"computed\":";
        if (check.computed) {
            out << *check.computed;
        } else {
            out << "null";
        }
        out << ",\"matches\":" << (!check.computed ? "null" : check.Matches() ? "true" : "false") << "}";
    } else {
        out << "null";
    }
    out << ",\"intro\":";
    if (!facts.intro) {
        out << "null}\n";
        return;
    }
    const IntroFacts& intro = *facts.intro;
    out << "{\"offset\":" << intro.offset << ",\"mark\":" << (intro.marked ? "true" : "false")
        << ",\"address\":" << JsonString(Hex(intro.offset))
        << ",\"version\":" << (intro.version ? JsonString(VersionText(intro.version)) : "null")
        << ",\"paletteAddress\":" << JsonString(Hex(intro.offset + PaletteOffset)) << ",\"palette\":[";
    for (size_t i = 0; i < intro.palette.size(); ++i) {
        out << (i ? "," : "") << JsonString(intro.palette[i]);
    }
    out << "],\"lines\":" << 1 + intro.pictureLines.size() << ",\"pictureLines\":[";
    for (size_t line = 0; line < intro.pictureLines.size(); ++line) {
        out << (line ? "," : "") << "[";
        for (size_t i = 0; i < intro.pictureLines[line].size(); ++i) {
            out << (i ? "," : "") << JsonString(intro.pictureLines[line][i]);
        }
        out << "]";
    }
    out << "],\"speed\":";
    if (intro.speedByte % 16 == 0) {
        out << int{intro.speedByte};
    } else {
        out << "null";
    }
    out << ",\"speedByte\":" << int{intro.speedByte} << ",\"autoRewind\":";
    const auto rewind = RewindOf(intro.rewindByte);
    out << (rewind ? (*rewind ? "true" : "false") : "null") << ",\"autoRewindByte\":" << int{intro.rewindByte}
        << "}}\n";
}

int RunInfo(const InfoArgs& parsed, Streams& streams) {
    const RomFacts facts = Gather(parsed);
    if (parsed.json) {
        PrintJson(facts, streams.out);
    } else {
        PrintText(facts, streams.out);
    }
    return ExitOk;
}

CommandRunner DeclareInfo(CLI::App& command) {
    auto parsed = std::make_shared<InfoArgs>();
    AddFlag(command, "--json", "the same as one JSON object, for scripts", parsed->json);
    AddIntroAtOption(command, parsed->introAt);
    return [parsed](const std::vector<std::string>& operands, Streams& streams) {
        parsed->rom = OneFileOperand(operands, "ROM image");
        return RunInfo(*parsed, streams);
    };
}

}  // namespace

Command InfoCommand() {
    return {"info", "show a ROM image's header and the intro installed in it", InfoUsage, "", &DeclareInfo};
}

}  // namespace kestrane::cli
