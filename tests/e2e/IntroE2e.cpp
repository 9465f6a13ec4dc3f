#include "IntroE2e.h"

#include <QProcess>
#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "TilePattern.h"

namespace kestrane::e2e {

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path GamePath(const std::string& game, bool odd) {
    return std::filesystem::path(KESTRANE_GAME_DIR) / (game + (odd ? "-odd.bin" : "-even.bin"));
}

QImage GameScreen(const std::string& game, int (*level)(int)) {
    const int full = level(0xE);
    if (game == "bands") {
        return BandsScreen({qRgb(full, 0, 0), qRgb(0, full, 0), qRgb(0, 0, full), qRgb(full, full, full)});
    }
    if (game == "checksum") return SolidScreen(qRgb(0, full, 0));
    if (game == "coldboot") return SolidScreen(qRgb(0, 0, full));
    if (game == "handover") return SolidScreen(qRgb(0, full, 0));
    throw std::invalid_argument("no such test game: " + game);
}

Bytes TestPixelMap() {
    return fixtures::TilePatternPixelMap();
}

Bytes TestPalette() {
    // Line 0: distinct colours with every component at full strength somewhere, so each
    // fade step looks different; 0x0F53 has odd nibbles the console drops.
    static constexpr uint16_t Line0[16] = {0x0EEE, 0x000E, 0x00E0, 0x0E00, 0x00EE, 0x0E0E, 0x0EE0, 0x0246,
                                           0x0642, 0x0888, 0x0ACE, 0x0ECA, 0x0F53, 0x0404, 0x0A0A, 0x0000};
    Bytes palette;
    for (int line = 0; line < 2; ++line) {
        for (uint16_t word : Line0) {
            const uint16_t shown = line == 0 ? word : static_cast<uint16_t>(word ^ 0x0AAA);
            palette.push_back(static_cast<uint8_t>(shown >> 8));
            palette.push_back(static_cast<uint8_t>(shown & 0xFF));
        }
    }
    return palette;
}

Bytes TestFourLinePixelMap() {
    Bytes map = TestPixelMap();
    const Bytes mark{'K', 'P', 'L', '4', 1, 0};
    map.insert(map.end(), mark.begin(), mark.end());
    // Lines 1 to 3: 48 colours, none of them in line 0 or each other, odd nibbles in some.
    for (int line = 1; line < 4; ++line) {
        for (int entry = 0; entry < 16; ++entry) {
            const int red = (2 * entry + line) & 0xF;
            const int green = (3 * line + entry) & 0xF;
            const int blue = (2 * line + 5 * (entry / 4)) & 0xF;
            const int word = (blue << 8) | (green << 4) | red;
            map.push_back(static_cast<uint8_t>(word >> 8));
            map.push_back(static_cast<uint8_t>(word & 0xFF));
        }
    }
    // Tile n's line: a pattern that differs between neighbours and rows and uses all four.
    for (int byte = 0; byte < 1120 / 4; ++byte) {
        int packed = 0;
        for (int k = 0; k < 4; ++k) {
            const int tile = 4 * byte + k;
            const int line = (tile + tile / 40 + (tile / 7) % 3) & 3;
            packed |= line << (6 - 2 * k);
        }
        map.push_back(static_cast<uint8_t>(packed));
    }
    map.resize(35840 + 512, 0);
    return map;
}

int RunCli(const QStringList& arguments, std::string& text) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(KESTRANE_CLI, arguments);
    if (!cli.waitForFinished(30000)) {
        cli.kill();
        cli.waitForFinished(5000);
        text = "kestrane-cli did not finish";
        return -1;
    }
    text = cli.readAll().toStdString();
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

int RunInstall(const std::filesystem::path& rom, const std::filesystem::path& output,
               const QStringList& extra, std::string& text) {
    QStringList arguments{"install", QString::fromStdString(rom.string()), "--output",
                          QString::fromStdString(output.string())};
    arguments += extra;
    return RunCli(arguments, text);
}

std::filesystem::path InstallTestIntro(const std::filesystem::path& game, const std::filesystem::path& folder,
                                       int speed, bool autoRewind, const Bytes& map) {
    const std::filesystem::path pixelMap = folder / "test-picture.bin";
    const std::filesystem::path palette = folder / "test-palette.kstpal";
    WriteBytes(pixelMap, map);
    WriteBytes(palette, TestPalette());
    const std::filesystem::path output = folder / ("with-intro-" + game.filename().string());
    QStringList options{"--pixel-map", QString::fromStdString(pixelMap.string()),
                        "--palette",   QString::fromStdString(palette.string()),
                        "--speed",     QString::number(speed)};
    if (autoRewind) options << "--auto-rewind";
    std::string text;
    if (RunInstall(game, output, options, text) != 0) throw std::runtime_error("install failed: " + text);
    return output;
}

int64_t ResetVectorOf(const std::filesystem::path& rom) {
    const Bytes bytes = ReadBytes(rom);
    if (bytes.size() < 8) throw std::runtime_error(rom.string() + " has no reset vector");
    int64_t vector = 0;
    for (int i = 4; i < 8; ++i) vector = (vector << 8) | bytes[i];
    return vector;
}

namespace {

struct Expected {
    std::string what;
    int minimum;
    int maximum;
};

}  // namespace

std::string MatchIntroTimeline(const std::vector<Segment>& segments, int stepFrames, int holdFrames,
                               const std::string& game) {
    std::vector<Expected> pattern;
    // Setting up (a few frames), then the display on with black colours for one step.
    pattern.push_back({"black", stepFrames + 1, stepFrames + 6});
    for (int step = 1; step <= 6; ++step)
        pattern.push_back({"step" + std::to_string(step), stepFrames, stepFrames});
    if (holdFrames < 0) {
        pattern.push_back({"step7", 1, INT_MAX});
    } else {
        pattern.push_back({"step7", holdFrames, holdFrames});
        for (int step = 6; step >= 1; --step) {
            pattern.push_back({"step" + std::to_string(step), stepFrames, stepFrames});
        }
        pattern.push_back({"black", 1, 12});  // the game setting itself up
        pattern.push_back({"other", 0, 1});   // its display switched on mid-frame
        pattern.push_back({game, 5, INT_MAX});
    }

    std::ostringstream problem;
    size_t at = 0;
    for (const Expected& expected : pattern) {
        const bool present = at < segments.size() && segments[at].what == expected.what;
        if (!present && expected.minimum == 0) continue;
        if (!present) {
            problem << "expected " << expected.what << " at segment " << at;
            break;
        }
        const Segment& segment = segments[at];
        if (segment.count < expected.minimum || segment.count > expected.maximum) {
            problem << expected.what << " from frame " << segment.first << " lasts " << segment.count
                    << " frames, expected " << expected.minimum;
            if (expected.maximum != expected.minimum) {
                problem << " to "
                        << (expected.maximum == INT_MAX ? std::string("any")
                                                        : std::to_string(expected.maximum));
            }
            break;
        }
        ++at;
    }
    if (problem.str().empty() && at != segments.size())
        problem << "unexpected segment " << at << " at the end";
    if (problem.str().empty()) return {};
    return problem.str() + "; timeline: " + Describe(segments);
}

std::vector<KnownScreen> IntroScreens(const Bytes& pixelMap, const Bytes& palette, const std::string& game,
                                      int (*level)(int)) {
    std::vector<KnownScreen> known{{"black", SolidScreen(qRgb(0, 0, 0))}};
    for (int step = 1; step <= 7; ++step) {
        known.push_back({"step" + std::to_string(step), PredictIntroScreen(pixelMap, palette, step, level)});
    }
    if (!game.empty()) known.push_back({game, GameScreen(game, level)});
    return known;
}

}  // namespace kestrane::e2e
