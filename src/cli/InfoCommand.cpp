#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliErrorText.h"
#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/IntroLocation.h"
#include "cli/JsonText.h"
#include "ops/IntroOperations.h"
#include "ops/RomDescription.h"
#include "palette/ColorWord.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/IntroLayout.h"
#include "rom/RomChecks.h"
#include "util/Digests.h"
#include "util/ErrorOfFile.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const InfoUsage =
    "Usage: kestrane-cli info ROM [--json] [--hashes] [--intro-at OFFSET]\n"
    "\n"
    "Shows a ROM image's size, header title and reset vector, whether the header checksum matches\n"
    "the game's bytes, and whether the intro is installed: where, its 16 palette colour words (and the "
    "picture's own palette lines 1 to 3 when it uses\n"
    "them), a picture of more colours' mode (shadowed tiles, row palettes, colours on screen), its speed\n"
    "and auto-rewind bytes. Addresses are ROM file positions in hex. Lines\n"
    "starting \"Check:\" tell what install and edit would warn about or refuse (an SMD dump, no\n"
    "\"SEGA\" in the header, save RAM over the intro, the 4 MiB limit). --hashes adds the file's\n"
    "CRC32, MD5 and SHA-1, as ROM sites and patch readmes give them.\n";

struct InfoArgs {
    fs::path rom;
    bool json = false;
    bool hashes = false;
    std::optional<int64_t> introAt;
};

struct RomFacts {
    std::string fileName;
    RomDescription rom;
    std::optional<FileDigests> digests;  // asked for with --hashes: they read every byte
};

RomFacts Gather(const InfoArgs& parsed) {
    const Bytes image = ReadWholeFile(parsed.rom);
    try {
        RomFacts facts{FileNameText(parsed.rom), DescribeRom(image, parsed.introAt), std::nullopt};
        if (parsed.hashes) facts.digests = DigestsOf(image);
        return facts;
    } catch (const Error& error) {
        throw ErrorOfFile(error, ErrorAction::ReadIntro, PathText(parsed.rom));
    }
}

std::array<std::string, 16> TextsOf(const PaletteLine& palette) {
    std::array<std::string, 16> texts;
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = ColorWordToText(palette[i]);
    return texts;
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
    if (!facts.rom.checksum) return "none (the file is too short)";
    const HeaderChecksum& check = *facts.rom.checksum;
    const std::string stored = WordText(check.stored);
    if (!check.computed) {
        return stored + "; its end address " + Hex(check.endAddress) + " lies past the game's last byte " +
               Hex(facts.rom.gameSize - 1) + ", so the game's own test adds bytes it does not hold";
    }
    const std::string range = "from 200 to " + Hex(check.endAddress);
    if (check.Matches()) return stored + ", matches the game's bytes " + range;
    return stored + ", but the game's bytes " + range + " add up to " + WordText(*check.computed);
}

std::string VersionText(const std::optional<IntroVersion>& version) {
    if (!version) return {};
    return std::to_string(version->major) + "." + std::to_string(version->minor);
}

// A cut-short intro whose file ends before the picture's palette lines: how many lines its
// picture has is not known.
bool LinesCutOff(const IntroDescription& intro) {
    return intro.cut && intro.cut->held < PictureOffset + LinePixelMapSize;
}

// A picture of more colours: its techniques and the colours on its screen.
std::string ModeText(const IntroDescription::MoreColoursMode& mode) {
    std::string text = "more colours: ";
    if (mode.shadowedTiles) text += "shadowed tiles";
    if (mode.shadowedTiles && mode.rowPalettes) text += " and ";
    if (mode.rowPalettes) text += "row palettes";
    if (!mode.shadowedTiles && !mode.rowPalettes) text += "four fixed lines";
    return text + ", " + std::to_string(mode.coloursOnScreen) + " colours on screen";
}

void PrintText(const RomFacts& facts, std::ostream& out) {
    out << "File:          " << facts.fileName << "\n";
    out << "Size:          " << Counted(facts.rom.size, "byte", "bytes") << " (" << Hex(facts.rom.size) << ")\n";
    if (facts.digests) {
        out << "CRC32:         " << facts.digests->crc32 << "\n";
        out << "MD5:           " << facts.digests->md5 << "\n";
        out << "SHA-1:         " << facts.digests->sha1 << "\n";
    }
    out << "Title:         " << facts.rom.header.Title() << "\n";
    if (facts.rom.header.hasVectors) {
        out << "Reset vector:  " << IntToHexText(static_cast<int32_t>(facts.rom.header.resetVector)) << "\n";
    } else {
        out << "Reset vector:  none (the file is too short)\n";
    }
    out << "Checksum:      " << ChecksumText(facts) << "\n";
    for (const RomFinding& finding : facts.rom.findings) {
        const bool error = finding.severity == RomCheckSeverity::Error;
        const std::string text = CliFindingText(finding);
        out << "Check:         " << (error ? "error: " : "warning: ") << text << "\n";
    }
    if (!facts.rom.intro) {
        out << "Intro:         not installed\n";
        return;
    }
    const IntroDescription& intro = *facts.rom.intro;
    if (intro.marked) {
        out << "Intro:         " << (intro.cut ? "damaged" : "installed") << " at " << Hex(intro.start);
        if (intro.version) out << " (intro version " << VersionText(intro.version) << ")";
        if (intro.cut) {
            out << ": the file ends after " << intro.cut->held << " of its " << intro.cut->length
                << " bytes, so it cannot be edited";
        }
    } else {
        out << "Intro:         no intro mark at " << Hex(intro.start) << "; the bytes there read as follows";
    }
    out << "\n";
    out << "Palette:       at " << Hex(intro.start + PaletteOffset) << ":";
    for (const std::string& text : TextsOf(intro.palette)) out << ' ' << text;
    out << "\n";
    out << "Lines:         ";
    if (LinesCutOff(intro)) {
        out << "unknown (the file ends inside the picture)";
    } else {
        out << 1 + intro.pictureLines.size();
    }
    if (const size_t extra = intro.pictureLines.size(); extra > 0) {
        out << (extra == 1 ? " (line 1" : " (lines 1 to " + std::to_string(extra)) << " at "
            << Hex(intro.start + PictureOffset + LineExtensionOffset + LineExtensionLinesOffset)
            << ", in the picture)";
    }
    out << "\n";
    for (size_t line = 0; line < intro.pictureLines.size(); ++line) {
        out << "Line " << line + 1 << ":        ";
        const std::array<std::string, 16> texts = TextsOf(intro.pictureLines[line]);
        for (size_t i = 0; i < texts.size(); ++i) out << (i ? " " : "") << texts[i];
        out << "\n";
    }
    if (intro.moreColours) out << "Mode:          " << ModeText(*intro.moreColours) << "\n";
    out << "Speed:         ";
    if (const auto speed = intro.Speed()) {
        out << *speed;
    } else {
        out << "unknown";
    }
    out << " (byte " << ByteText(intro.speedByte) << ")\n";
    const auto rewind = intro.AutoRewind();
    out << "Auto-rewind:   " << (rewind ? (*rewind ? "on" : "off") : "unknown") << " (byte "
        << ByteText(intro.rewindByte) << ")\n";
}

void PrintJson(const RomFacts& facts, std::ostream& out) {
    out << "{\"file\":" << JsonString(facts.fileName) << ",\"size\":" << facts.rom.size;
    if (facts.digests) {
        out << ",\"hashes\":{\"crc32\":" << JsonString(facts.digests->crc32)
            << ",\"md5\":" << JsonString(facts.digests->md5) << ",\"sha1\":" << JsonString(facts.digests->sha1)
            << "}";
    }
    out << ",\"title\":" << JsonString(facts.rom.header.Title()) << ",\"resetVector\":";
    if (facts.rom.header.hasVectors) {
        out << facts.rom.header.resetVector;
    } else {
        out << "null";
    }
    out << ",\"checksum\":";
    if (facts.rom.checksum) {
        const HeaderChecksum& check = *facts.rom.checksum;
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
    if (!facts.rom.intro) {
        out << "null}\n";
        return;
    }
    const IntroDescription& intro = *facts.rom.intro;
    out << "{\"offset\":" << intro.start << ",\"mark\":" << (intro.marked ? "true" : "false")
        << ",\"address\":" << JsonString(Hex(intro.start))
        << ",\"version\":" << (intro.version ? JsonString(VersionText(intro.version)) : "null");
    if (intro.cut) {
        out << ",\"damaged\":{\"held\":" << intro.cut->held << ",\"length\":" << intro.cut->length << "}";
    }
    out << ",\"paletteAddress\":" << JsonString(Hex(intro.start + PaletteOffset)) << ",\"palette\":[";
    const std::array<std::string, 16> palette = TextsOf(intro.palette);
    for (size_t i = 0; i < palette.size(); ++i) out << (i ? "," : "") << JsonString(palette[i]);
    out << "],\"lines\":";
    if (LinesCutOff(intro)) {
        out << "null";
    } else {
        out << 1 + intro.pictureLines.size();
    }
    out << ",\"pictureLines\":[";
    for (size_t line = 0; line < intro.pictureLines.size(); ++line) {
        out << (line ? "," : "") << "[";
        const std::array<std::string, 16> texts = TextsOf(intro.pictureLines[line]);
        for (size_t i = 0; i < texts.size(); ++i) out << (i ? "," : "") << JsonString(texts[i]);
        out << "]";
    }
    out << "]";
    if (intro.moreColours) {
        const IntroDescription::MoreColoursMode& mode = *intro.moreColours;
        out << ",\"mode\":{\"shadowedTiles\":" << (mode.shadowedTiles ? "true" : "false")
            << ",\"rowPalettes\":" << (mode.rowPalettes ? "true" : "false")
            << ",\"coloursOnScreen\":" << mode.coloursOnScreen << "}";
    }
    out << ",\"speed\":";
    if (const auto speed = intro.Speed()) {
        out << *speed;
    } else {
        out << "null";
    }
    out << ",\"speedByte\":" << int{intro.speedByte} << ",\"autoRewind\":";
    const auto rewind = intro.AutoRewind();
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
    AddFlag(command, "--hashes", "also the file's CRC32, MD5 and SHA-1 (in hex)", parsed->hashes);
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
