// What the intro writes where no picture shows it: the sound chip's registers and the
// colour memory, checked at breakpoints in blastem's debugger. The breakpoints sit at
// labels of intro.s, whose offsets the build lists in intro-symbols.txt.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "Blastem.h"
#include "IntroE2e.h"
#include "Mednafen.h"

namespace kestrane::e2e {
namespace {

// The intro's labels and their offsets, from "offset type name" lines; empty when the
// intro was not built from source here.
std::map<std::string, int64_t> IntroSymbols() {
    std::map<std::string, int64_t> symbols;
    std::ifstream in(KESTRANE_INTRO_SYMBOLS);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string offset, type, name;
        if (fields >> offset >> type >> name) symbols[name] = std::stoll(offset, nullptr, 16);
    }
    return symbols;
}

std::string Hex(int64_t value) {
    std::ostringstream text;
    text << std::hex << std::uppercase << value;
    return text.str();
}

// The number after `label` in a debugger answer ("d0: ffffff9f", "VCounter: 485").
int64_t NumberAfter(const std::string& answer, const QString& label, int base) {
    const QRegularExpression pattern(QRegularExpression::escape(label) + ":\\s*([0-9A-Fa-f]+)");
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(answer));
    if (!match.hasMatch()) throw std::runtime_error("no " + label.toStdString() + " in: " + answer);
    return match.captured(1).toLongLong(nullptr, base);
}

struct Region {
    std::string name;
    QStringList arguments;
    // The lines between the bottom and the top border, as blastem's 9-bit V counter reads
    // them: before and after the counter's jump.
    int64_t firstBeforeJump, lastBeforeJump, firstAfterJump, lastAfterJump;
};

void PrintTo(const Region& region, std::ostream* os) {
    *os << region.name;
}

const Region Ntsc{"Ntsc", {}, 0xE8, 0xEA, 0x1E5, 0x1F4};
const Region Pal{"Pal", {"-r", "E"}, 0x100, 0x102, 0x1CA, 0x1D9};

class IntroInDebugger : public ::testing::TestWithParam<Region> {};

// The four silencing writes come first, in order, to the sound chip's port; every write
// of colours starts and ends in a line that shows nothing: the set-up's black, seven
// steps in, and (with auto-rewind) seven steps out to black.
TEST_P(IntroInDebugger, SilencesTheSoundChipAndWritesColoursOnlyOutsideThePicture) {
    const Region& region = GetParam();
    const std::map<std::string, int64_t> symbols = IntroSymbols();
    ASSERT_FALSE(symbols.empty()) << "the intro was not built from source: no intro-symbols.txt";
    TempFolder temp;
    const std::filesystem::path rom = InstallTestIntro(GamePath("bands", false), temp.Path(), 0xF0, true);
    const int64_t intro = ResetVectorOf(rom);

    std::unique_ptr<BlastemSession> blastem;
    try {
        BlastemOptions options;
        options.debugger = true;
        options.extraArguments = region.arguments;
        blastem = StartBlastem(rom, temp.Path(), options);
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    const std::vector<std::string> labels{"SilenceSound", "ColourWrites", "ColourWritesDone"};
    std::map<std::string, std::string> hitText;  // "68K Breakpoint N hit" for each label
    for (size_t i = 0; i < labels.size(); ++i) {
        ASSERT_TRUE(symbols.count(labels[i])) << labels[i] << " is not a label of the intro";
        blastem->Debug("b " + Hex(intro + symbols.at(labels[i])));
        hitText[labels[i]] = "Breakpoint " + std::to_string(i) + " hit";
    }

    std::vector<int64_t> soundWrites;
    std::vector<std::string> colourLines;  // "start-end" V counters of each colour write
    std::string problems;
    constexpr size_t ColourWriteCount = 1 + 7 + 7;
    while (colourLines.size() < ColourWriteCount) {
        const std::string answer = blastem->Debug("c");
        if (answer.find(hitText["SilenceSound"]) != std::string::npos) {
            if (!colourLines.empty()) problems += "a sound chip write after the colours; ";
            const int64_t address = NumberAfter(blastem->Debug("p/x a6"), "a6", 16) + 0x11;
            if (address != 0xC00011) problems += "a sound chip write to " + Hex(address) + "; ";
            soundWrites.push_back(NumberAfter(blastem->Debug("p/x d0"), "d0", 16) & 0xFF);
            continue;
        }
        ASSERT_NE(answer.find(hitText["ColourWrites"]), std::string::npos) << answer;
        const int64_t start = NumberAfter(blastem->Debug("vr"), "VCounter", 10);
        ASSERT_NE(blastem->Debug("c").find(hitText["ColourWritesDone"]), std::string::npos);
        const int64_t end = NumberAfter(blastem->Debug("vr"), "VCounter", 10);
        colourLines.push_back(Hex(start) + "-" + Hex(end));
        for (int64_t line : {start, end}) {
            const bool before = line >= region.firstBeforeJump && line <= region.lastBeforeJump;
            const bool after = line >= region.firstAfterJump && line <= region.lastAfterJump;
            if (!before && !after) problems += "colours written at V counter " + Hex(line) + "; ";
        }
    }
    EXPECT_EQ(soundWrites, (std::vector<int64_t>{0x9F, 0xBF, 0xDF, 0xFF}));
    std::string lines;
    for (const std::string& pair : colourLines) lines += pair + " ";
    EXPECT_EQ(problems, "") << "V counters of the colour writes: " << lines;
    std::cout << region.name << " colour writes (V counter at start-end): " << lines << "\n";
}

INSTANTIATE_TEST_SUITE_P(Regions, IntroInDebugger, ::testing::Values(Ntsc, Pal),
                         [](const ::testing::TestParamInfo<Region>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrane::e2e
