// The intro installed by kestrane-cli, run from power-on in mednafen and judged frame by
// frame against what its tiles and palette predict.

#include <gtest/gtest.h>

#include <QDir>
#include <iostream>
#include <tuple>

#include "IntroE2e.h"
#include "Mednafen.h"

namespace kestrane::e2e {
namespace {

constexpr int NtscHoldFrames = 300;  // auto-rewind: five seconds at 60 frames a second

int StepFrames(int speed) {
    return 16 - speed / 16;
}

class IntroInEmulator : public ::testing::Test {
  protected:
    std::filesystem::path Install(const std::filesystem::path& game, int speed, bool autoRewind) {
        try {
            return InstallTestIntro(game, temp_.Path(), speed, autoRewind);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            return {};
        }
    }

    std::vector<Segment> TimelineOf(const std::filesystem::path& rom, int frames,
                                    const std::vector<KnownScreen>& known) {
        const Recording recording = RecordMednafen(rom, frames, temp_.Path());
        return Timeline([&](int index) { return recording.Screen(index); }, recording.Count(), known);
    }

    TempFolder temp_;
};

using GameCase = std::tuple<std::string, bool>;  // game, odd length

std::string GameCaseName(const ::testing::TestParamInfo<GameCase>& info) {
    return std::get<0>(info.param) + (std::get<1>(info.param) ? "Odd" : "Even");
}

const auto AllGames =
    ::testing::Combine(::testing::Values("bands", "checksum", "coldboot", "handover"), ::testing::Bool());

class GameBehindIntro : public IntroInEmulator, public ::testing::WithParamInterface<GameCase> {};

// The fastest speed keeps the run short: the fade steps are single frames, which also
// shows that every step is a separate, exact picture.
TEST_P(GameBehindIntro, PictureFadesInHoldsFiveSecondsThenTheGameStartsCold) {
    const auto& [game, odd] = GetParam();
    const std::filesystem::path rom = Install(GamePath(game, odd), 0xF0, true);
    ASSERT_FALSE(HasFailure());
    const std::vector<Segment> timeline =
        TimelineOf(rom, 345, IntroScreens(TestPixelMap(), TestPalette(), game));
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, NtscHoldFrames, game), "");
}

TEST_P(GameBehindIntro, WithoutTheIntroTheGameShowsAtOnce) {
    const auto& [game, odd] = GetParam();
    const std::vector<KnownScreen> known{{"black", SolidScreen(qRgb(0, 0, 0))}, {game, GameScreen(game)}};
    const std::vector<Segment> timeline = TimelineOf(GamePath(game, odd), 30, known);
    ASSERT_GE(timeline.size(), 2u) << Describe(timeline);
    EXPECT_EQ(timeline.front().what, "black") << Describe(timeline);
    EXPECT_LE(timeline.front().count, 4) << Describe(timeline);
    EXPECT_EQ(timeline.back().what, game) << Describe(timeline);
    EXPECT_LE(timeline.back().first, 5) << Describe(timeline);
}

INSTANTIATE_TEST_SUITE_P(AllGames, GameBehindIntro, AllGames, GameCaseName);

class FadeSpeed : public IntroInEmulator, public ::testing::WithParamInterface<int> {};

// Each of the seven fade steps lasts 16 - speed / 16 frames, in and out.
TEST_P(FadeSpeed, EveryStepLastsSixteenMinusSpeedOverSixteenFrames) {
    const int speed = GetParam();
    const int stepFrames = StepFrames(speed);
    const std::filesystem::path rom = Install(GamePath("bands", false), speed, true);
    ASSERT_FALSE(HasFailure());
    const int frames = 8 + 7 * stepFrames + NtscHoldFrames + 6 * stepFrames + 20;
    const std::vector<Segment> timeline =
        TimelineOf(rom, frames, IntroScreens(TestPixelMap(), TestPalette(), "bands"));
    EXPECT_EQ(MatchIntroTimeline(timeline, stepFrames, NtscHoldFrames, "bands"), "");

    for (const Segment& segment : timeline) {
        if (segment.what == "step7") {
            std::cout << "speed 0x" << std::hex << speed << std::dec << ": picture fully shown from frame "
                      << segment.first << " after power-on\n";
            RecordProperty("FullyShownFrame", segment.first);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, FadeSpeed, ::testing::Values(0x00, 0x10, 0xF0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Speed" + QString::number(info.param, 16).toUpper().toStdString();
                         });

// The intro runs wherever it is appended: here its block ends just below 4 MiB, the top
// of the cartridge window.
TEST_F(IntroInEmulator, RunsNearTheTopOfTheCartridgeWindow) {
    Bytes game = ReadBytes(GamePath("bands", false));
    game.resize(0x400000 - 0xA000, 0xFF);  // the bands game does not check its size
    const std::filesystem::path big = temp_.Path() / "big.bin";
    WriteBytes(big, game);
    const std::filesystem::path rom = Install(big, 0xF0, true);
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(std::filesystem::file_size(rom), 0x3F8000u);
    const std::vector<Segment> timeline =
        TimelineOf(rom, 345, IntroScreens(TestPixelMap(), TestPalette(), "bands"));
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, NtscHoldFrames, "bands"), "");
}

// A PAL console runs at 50 frames a second: five seconds are 250 frames. Its frames have
// 240 lines, the 224 of the picture start at line 8.
TEST_F(IntroInEmulator, PalConsoleHoldsThePictureFor250Frames) {
    const std::filesystem::path rom = Install(GamePath("bands", false), 0xF0, true);
    ASSERT_FALSE(HasFailure());
    const Recording recording = RecordMednafen(rom, 290, temp_.Path(), {"-md.region", "overseas_pal"});
    ASSERT_EQ(recording.Screen(0).height(), 240);
    const std::vector<Segment> timeline =
        Timeline([&](int index) { return recording.Screen(index).copy(0, 8, 320, 224); }, recording.Count(),
                 IntroScreens(TestPixelMap(), TestPalette(), "bands"));
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, 250, "bands"), "");
}

// The word sum from 0x200 to the file's end, by which Genesis Plus GX tells some boards
// apart, as the 68000 adds it: a last odd byte as a high byte.
uint16_t WordSumFrom200(const Bytes& image) {
    uint16_t sum = 0;
    for (size_t i = 0x200; i < image.size(); i += 2) {
        sum = static_cast<uint16_t>(sum + (image[i] << 8) + (i + 1 < image.size() ? image[i + 1] : 0));
    }
    return sum;
}

class SumThroughIntro : public IntroInEmulator, public ::testing::WithParamInterface<bool> {};

// The checksum game told to add its words up to the end of the image with the intro, its
// header checksum the sum of the game's own words: it passes (green) only when the intro
// block, with the filler byte after an odd-sized game, adds nothing to the sum.
TEST_P(SumThroughIntro, AGameAddingItsWordsThroughTheIntroFindsItsOwnSum) {
    Bytes game = ReadBytes(GamePath("checksum", GetParam()));
    const auto introStart = static_cast<uint32_t>(game.size() + game.size() % 2);
    const auto end = static_cast<uint32_t>(introStart + std::filesystem::file_size(KESTRANE_PAYLOAD) - 1);
    for (int i = 0; i < 4; ++i) game.at(0x1A4 + i) = static_cast<uint8_t>(end >> (24 - 8 * i));
    const uint16_t sum = WordSumFrom200(game);
    game.at(0x18E) = static_cast<uint8_t>(sum >> 8);
    game.at(0x18F) = static_cast<uint8_t>(sum);
    const std::filesystem::path whole = temp_.Path() / "whole-sum.bin";
    WriteBytes(whole, game);
    const std::filesystem::path rom = Install(whole, 0xF0, true);
    ASSERT_FALSE(HasFailure());
    const Bytes installed = ReadBytes(rom);
    ASSERT_EQ(installed.size(), end + 1u);
    EXPECT_EQ(WordSumFrom200(installed), sum);
    const std::vector<Segment> timeline =
        TimelineOf(rom, 345, IntroScreens(TestPixelMap(), TestPalette(), "checksum"));
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, NtscHoldFrames, "checksum"), "");
}

INSTANTIATE_TEST_SUITE_P(Lengths, SumThroughIntro, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OddGame" : "EvenGame");
                         });

// The games' own reports can fail: a wrong header checksum shows red, and a game started with
// the controller port left set up (as by a reset after a game ran) reports a warm start.
TEST_F(IntroInEmulator, TestGamesReportFailures) {
    Bytes corrupt = ReadBytes(GamePath("checksum", false));
    corrupt.at(0x18F) ^= 0x01;  // the header checksum no longer matches
    const std::filesystem::path corruptRom = temp_.Path() / "corrupt.bin";
    WriteBytes(corruptRom, corrupt);
    const QImage red = SolidScreen(qRgb(238, 0, 0));
    std::vector<Segment> timeline = TimelineOf(corruptRom, 30, {{"red", red}});
    EXPECT_EQ(timeline.back().what, "red") << Describe(timeline);

    const std::filesystem::path warmRom = temp_.Path() / "warm.bin";
    std::string text;
    ASSERT_EQ(
        RunInstall(GamePath("coldboot", false), warmRom,
                   {"--payload", QString::fromStdString(
                                     (std::filesystem::path(KESTRANE_GAME_DIR) / "warm-stub.dll").string())},
                   text),
        0)
        << text;
    const QImage magenta = SolidScreen(qRgb(238, 0, 238));
    timeline = TimelineOf(warmRom, 30, {{"magenta", magenta}});
    EXPECT_EQ(timeline.back().what, "magenta") << Describe(timeline);
}

// The reset button while the game runs restarts the intro with the controller port as
// the game set it up (the stand-in intro in front plays the game that ran before). The
// intro then starts the game at once, untouched, and the game sees its warm start.
TEST_F(IntroInEmulator, AfterAResetDuringTheGameItStartsAtOnceAndWarm) {
    const std::filesystem::path withIntro = Install(GamePath("coldboot", false), 0xF0, true);
    ASSERT_FALSE(HasFailure());
    const std::filesystem::path rom = temp_.Path() / "reset.bin";
    const std::filesystem::path stub = std::filesystem::path(KESTRANE_GAME_DIR) / "warm-stub.dll";
    std::string text;
    ASSERT_EQ(
        RunInstall(withIntro, rom, {"--payload", QString::fromStdString(stub.string()), "--force"}, text), 0)
        << text;

    std::vector<KnownScreen> known = IntroScreens(TestPixelMap(), TestPalette(), "");
    known.push_back({"warm", SolidScreen(qRgb(238, 0, 238))});
    const std::vector<Segment> timeline = TimelineOf(rom, 60, known);
    ASSERT_GE(timeline.size(), 2u) << Describe(timeline);
    EXPECT_EQ(timeline.front().what, "black") << Describe(timeline);
    EXPECT_LE(timeline.front().count, 4) << Describe(timeline);
    EXPECT_EQ(timeline.back().what, "warm") << Describe(timeline);
    EXPECT_LE(timeline.back().first, 5) << Describe(timeline);
}

// Without auto-rewind the picture stays until Start, well past five seconds.
TEST_F(IntroInEmulator, WithoutAutoRewindThePictureStays) {
    const std::filesystem::path rom = Install(GamePath("bands", false), 0xF0, false);
    ASSERT_FALSE(HasFailure());
    const std::vector<Segment> timeline =
        TimelineOf(rom, 420, IntroScreens(TestPixelMap(), TestPalette(), "bands"));
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, -1, "bands"), "");
    EXPECT_GE(timeline.back().count, 400) << Describe(timeline);
}

// The shipped payload's own picture and palette, as installed without options: speed
// 0x10, waiting for Start. Saves the fully shown frame as intro-default.png (320x224)
// in the test's working folder, the screenshot the documentation shows.
TEST_F(IntroInEmulator, DefaultIntroShowsItsOwnPicture) {
    const std::filesystem::path output = temp_.Path() / "default.bin";
    std::string text;
    ASSERT_EQ(RunInstall(GamePath("bands", false), output, {}, text), 0) << text;

    const Bytes payload = ReadBytes(KESTRANE_PAYLOAD);
    ASSERT_GE(payload.size(), 992u + 35840u);
    const Bytes pixelMap(payload.begin() + 992, payload.begin() + 992 + 35840);
    const Bytes palette(payload.begin() + 864, payload.begin() + 896);
    const std::vector<KnownScreen> known = IntroScreens(pixelMap, palette, "");

    const int frames = 8 + 7 * StepFrames(0x10) + 10;
    const Recording recording = RecordMednafen(output, frames, temp_.Path());
    const std::vector<Segment> timeline =
        Timeline([&](int index) { return recording.Screen(index); }, recording.Count(), known);
    EXPECT_EQ(MatchIntroTimeline(timeline, StepFrames(0x10), -1, ""), "");
    ASSERT_EQ(timeline.back().what, "step7") << Describe(timeline);
    recording.Screen(frames - 1).save(QDir::current().filePath("intro-default.png"), "PNG");
}

}  // namespace
}  // namespace kestrane::e2e
