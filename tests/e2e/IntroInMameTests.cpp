// START, the reset button, an armed fill, devices in either port and the memories the game
// finds, driven frame by frame in MAME from a Lua script: no clock, the same frames on
// every run and under any load. The test games record what they find at their start
// (tests/e2e/games/boot.inc).
// Frame N is the N-th frame after power-on, counted from 0.

#include <gtest/gtest.h>

#include <sstream>

#include "IntroE2e.h"
#include "Mame.h"
#include "Mednafen.h"

namespace kestrane::e2e {
namespace {

constexpr int Speed = 0xC0;  // fade steps of 4 frames: each phase spans several frames
constexpr int StepFrames = 4;

// The phases of the test intro from power-on with the speed above, in MAME.
constexpr int FirstFullFrame = 33;  // the picture fully shown from here on
constexpr int FadeInFrame = 18;     // inside fade-in step 3
// START pressed at the end of frame F in the hold: the game starts in frame F + StartToGame
// and shows from GameToScreen frames later (before, it sets itself up).
constexpr int StartToGame = 29;
constexpr int GameToScreen = 5;
// With auto-rewind, the game starts by itself in this frame.
constexpr int AutoRewindGame = 355;

class IntroInMame : public ::testing::Test {
  protected:
    std::filesystem::path Install(bool autoRewind) {
        return InstallTestIntro(GamePath("coldboot", false), temp_.Path(), Speed, autoRewind);
    }

    // The frames from `from` on, named by the intro's screens and the game's.
    std::vector<Segment> TimelineFrom(const MameRun& run, int from) const {
        return e2e::TimelineFrom(run, from, known_);
    }

    // The first frame from `from` on where the full picture begins to show, or -1.
    int FullPictureFrom(const MameRun& run, int from) const { return e2e::FullPictureFrom(run, from, known_); }

    // The game's record at `frame`: it started `starts` times, the last time as after
    // power-on: every port register 0 and the intro's RAM clear.
    static std::string ColdStartProblem(const MameRun& run, int frame, int starts) {
        const MameFrame& state = run.frames.at(frame);
        std::ostringstream problem;
        if (state.starts != starts)
            problem << "the game started " << state.starts << " times, not " << starts << "; ";
        return problem.str() + e2e::ColdStartProblem(state);
    }

    TempFolder temp_;
    std::vector<KnownScreen> known_ = [] {
        std::vector<KnownScreen> known = IntroScreens(TestPixelMap(), TestPalette(), "coldboot", MameLevel);
        known.push_back({"warm", SolidScreen(qRgb(MameLevel(0xE), 0, MameLevel(0xE)))});
        return known;
    }();
};

// From power-on: black, six fade steps of 4 frames, the picture held until START.
TEST_F(IntroInMame, TheFadeRunsFrameByFrame) {
    const MameRun run = RunMame(Install(false), temp_.Path(), {FirstFullFrame + 20, {}, {}, {}, {}});
    const std::vector<Segment> timeline = TimelineFrom(run, 0);
    ASSERT_EQ(timeline.back().what, "step7") << Why(run, known_);
    EXPECT_EQ(timeline.back().first, FirstFullFrame) << Why(run, known_);
    for (int step = 1; step <= 6; ++step) {
        const std::string name = "step" + std::to_string(step);
        bool found = false;
        for (const Segment& segment : timeline) {
            if (segment.what != name) continue;
            found = true;
            EXPECT_EQ(segment.count, StepFrames) << name << ": " << Why(run, known_);
            EXPECT_EQ(segment.first, FirstFullFrame - StepFrames * (7 - step))
                << name << ": " << Why(run, known_);
        }
        EXPECT_TRUE(found) << name << ": " << Why(run, known_);
    }
    EXPECT_EQ(run.frames.back().starts, 0);
    EXPECT_TRUE(run.frames.back().marked);
}

struct StartCase {
    const char* name;
    QStringList devices;
    std::vector<MameHold> holds;
    bool autoRewind;
    int gameFrame;  // the frame the game starts in, or -1 for never within the run
    int frames;     // how many frames the run lasts
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class StartInMame : public IntroInMame, public ::testing::WithParamInterface<StartCase> {};

// START counts only once the picture is fully shown and after being seen released; from
// then on, either pad ends the intro at once.
TEST_P(StartInMame, EndsTheIntroOnlyWhenThePictureIsFullyShown) {
    const StartCase& c = GetParam();
    MameScript script{c.frames, c.devices, c.holds, {}, {}};
    const MameRun run = RunMame(Install(c.autoRewind), temp_.Path(), script);
    EXPECT_EQ(FullPictureFrom(run, 0), FirstFullFrame) << Why(run, known_);
    const int game = run.GameStartAfter(0, 0);
    EXPECT_EQ(game, c.gameFrame) << Why(run, known_);
    if (game >= 0) {
        EXPECT_EQ(ColdStartProblem(run, static_cast<int>(run.frames.size()) - 1, 1), "") << Why(run, known_);
        const std::vector<Segment> timeline = TimelineFrom(run, 0);
        EXPECT_EQ(timeline.back().what, "coldboot") << Why(run, known_);
        EXPECT_EQ(timeline.back().first, game + GameToScreen) << Why(run, known_);
    }
}

const int Hold = FirstFullFrame + 10;
const int Short = Hold + 60;
const int Long = FirstFullFrame + 300 + 6 * StepFrames + 30;

INSTANTIATE_TEST_SUITE_P(
    Phases, StartInMame,
    ::testing::Values(
        StartCase{"Pad1InTheHold", {}, {Start(1, Hold, Hold + 3)}, false, Hold + StartToGame, Short},
        StartCase{"Pad2InTheHold", {}, {Start(2, Hold, Hold + 3)}, false, Hold + StartToGame, Short},
        StartCase{"SixButtonPad1InTheHold",
                  {"-ctrl1", "md6button"},
                  {{":ctrl1:md6button:PAD", "P1 Start", Hold, Hold + 3}},
                  false,
                  Hold + StartToGame,
                  Short},
        StartCase{"Pad1DuringTheFadeIn", {}, {Start(1, FadeInFrame, FadeInFrame + 3)}, false, -1, Short},
        StartCase{"Pad2DuringTheFadeIn", {}, {Start(2, FadeInFrame, FadeInFrame + 3)}, false, -1, Short},
        // Held from the fade-in into the hold: it has to be released, then pressed again.
        StartCase{"HeldFromTheFadeIn", {}, {Start(1, FadeInFrame, Hold)}, false, -1, Short},
        StartCase{"HeldFromTheFadeInThenPressedAgain",
                  {},
                  {Start(1, FadeInFrame, Hold), Start(2, Hold + 5, Hold + 8)},
                  false,
                  Hold + 5 + StartToGame,
                  Short},
        // With auto-rewind, once the fade-out has begun START changes nothing.
        StartCase{"AutoRewindAlone", {}, {}, true, AutoRewindGame, Long},
        StartCase{"DuringTheFadeOut",
                  {},
                  {Start(1, FirstFullFrame + 300 + 2, FirstFullFrame + 300 + 5)},
                  true,
                  AutoRewindGame,
                  Long}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The reset button restarts the 68000 alone, at the end of frame `at`: work RAM, the ports
// and the VDP keep their state. The intro then shows again from the start, its picture in
// full 34 or 35 frames later (where in its code the 68000 was decides), START is pressed 60
// frames after the reset, and the game starts cold: it never saw the intro's settings.
constexpr int StartAfterReset = 60;

struct ResetCase {
    const char* name;
    std::vector<MameHold> before;  // START pressed before the reset
    int at;
    int fullFrame;  // the picture shown in full again from this frame
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

class ResetInMame : public IntroInMame, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetInMame, DuringTheIntroShowsItAgainAndTheGameStartsCold) {
    const ResetCase& c = GetParam();
    MameScript script{c.at + StartAfterReset + StartToGame + 20, {}, c.before, {}, {}};
    script.holds.push_back(ResetButton(c.at));
    script.holds.push_back(Start(1, c.at + StartAfterReset, c.at + StartAfterReset + 3));
    const MameRun run = RunMame(Install(false), temp_.Path(), script);
    EXPECT_EQ(run.GameStartAfter(0, 0), c.at + StartAfterReset + StartToGame) << Why(run, known_);
    EXPECT_EQ(FullPictureFrom(run, c.at + 1), c.fullFrame) << Why(run, known_);
    EXPECT_EQ(ColdStartProblem(run, static_cast<int>(run.frames.size()) - 1, 1), "") << Why(run, known_);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, ResetInMame,
    ::testing::Values(ResetCase{"InTheSetUp", {}, 3, 38}, ResetCase{"InTheFadeIn", {}, FadeInFrame, 52},
                      ResetCase{"InTheHold", {}, Hold, 77},
                      ResetCase{"InTheFadeOut", {Start(1, Hold, Hold + 3)}, Hold + 15, 92},
                      // The intro's last frame: the game would start in the next.
                      ResetCase{
                          "JustBeforeTheGame", {Start(1, Hold, Hold + 3)}, Hold + StartToGame - 1, 106}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

// After a quick power cycle the intro's mark can outlive the bytes next to it. Modelled by
// bytes set beside the mark before a reset during the set-up: whatever lies there, the game
// gets zeros.
TEST_F(IntroInMame, AMarkThatOutlivedAPowerCycleStillHandsOverZeros) {
    MameScript script{1 + StartAfterReset + StartToGame + 10, {}, {ResetButton(1)}, {}, {}};
    script.holds.push_back(Start(1, 1 + StartAfterReset, 1 + StartAfterReset + 3));
    script.pokes.push_back({0, 0xFFFFF0, {'K', 'S', 'T', 'R', 0x40, 0x40, 0x40, 0x5A, 0xA5, 0xFF}});
    const MameRun run = RunMame(Install(false), temp_.Path(), script);
    EXPECT_EQ(run.GameStartAfter(0, 0), 1 + StartAfterReset + StartToGame) << Why(run, known_);
    // The set bytes beside the mark are no RAM of the intro's and stay.
    EXPECT_EQ(run.frames.back().portsAtStart, (std::vector<int>{0, 0, 0, 0, 0})) << Why(run, known_);
    EXPECT_FALSE(run.frames.back().marked);
}

// Once the game has set its ports up, the reset button is the game's: it starts again at
// once, warm, and the intro neither shows nor leaves its mark.
TEST_F(IntroInMame, ResetDuringTheGameRestartsItAtOnceAndWarm) {
    const int game = Hold + StartToGame;
    const int reset = game + 20;
    const MameRun run = RunMame(Install(false), temp_.Path(),
                                {reset + 30, {}, {Start(1, Hold, Hold + 3), ResetButton(reset)}, {}, {}});
    ASSERT_EQ(run.GameStartAfter(0, 0), game) << Why(run, known_);
    EXPECT_EQ(run.GameStartAfter(reset, 1), reset + 1) << Why(run, known_);
    const MameFrame& last = run.frames.back();
    EXPECT_EQ(last.portsAtStart.front(), 0x40) << "the game did not see its own port set-up";
    for (int frame = reset; frame < static_cast<int>(run.frames.size()); ++frame) {
        EXPECT_FALSE(run.frames[frame].marked) << "frame " << frame;
    }
    const std::vector<Segment> timeline = TimelineFrom(run, reset + 1);
    for (const Segment& segment : timeline) {
        EXPECT_TRUE(segment.what == "coldboot" || segment.what == "warm" || segment.what == "black" ||
                    segment.what == "other")
            << Why(run, known_, reset + 1);
    }
    EXPECT_EQ(timeline.back().what, "warm") << Why(run, known_, reset + 1);
}

// A reset between a fill command and its data word leaves the VDP busy (MAME leaves this
// out; the script's fill model stands in for it). The intro waits about two frames, feeds
// the fill one word and goes on: no dark screen for ever.
// Genesis Plus GX shows the VDP idle once a frame begins after the arming, while the fill
// still waits for its word (showsBusy false): the intro's first word must release it, with
// the display off and before any command of the intro's, so that it runs where the game
// armed it and ends before the intro writes a memory.
struct FillCase {
    const char* name;
    std::vector<MameHold> before;
    int armedAt;    // the reset follows in the next frame
    int fullFrame;  // the picture shown in full again from this frame: 2 or 3 frames later
                    // than after a plain reset there when the fill shows busy
    bool showsBusy = true;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FillInMame : public IntroInMame, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillInMame, ArmedAtTheResetButtonTheIntroStillShows) {
    const FillCase& c = GetParam();
    const int reset = c.armedAt + 1;
    MameScript script{reset + StartAfterReset + StartToGame + 20, {}, c.before, {c.armedAt}, {}};
    script.armedFillShowsBusy = c.showsBusy;
    script.holds.push_back(ResetButton(reset));
    script.holds.push_back(Start(1, reset + StartAfterReset, reset + StartAfterReset + 3));
    const MameRun run = RunMame(Install(false), temp_.Path(), script);
    EXPECT_EQ(FullPictureFrom(run, reset + 1), c.fullFrame) << Why(run, known_);
    EXPECT_EQ(run.frames.back().fillRelease, FillReleased)
        << "2: a command came first, 4: the display was on (" << run.frames.back().fillRelease << ")";
    const int starts = run.frames.at(reset).starts;
    EXPECT_EQ(run.GameStartAfter(reset, starts), reset + StartAfterReset + StartToGame) << Why(run, known_);
    EXPECT_EQ(ColdStartProblem(run, static_cast<int>(run.frames.size()) - 1, starts + 1), "")
        << Why(run, known_);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, FillInMame,
    ::testing::Values(FillCase{"ByTheGame", {Start(1, Hold, Hold + 3)}, Hold + StartToGame + 20, 130},
                      FillCase{"DuringTheIntro", {}, Hold, 80},
                      FillCase{"ByTheGameShowingIdle", {Start(1, Hold, Hold + 3)}, Hold + StartToGame + 20, 128,
                               false},
                      FillCase{"DuringTheIntroShowingIdle", {}, Hold, 78, false}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// Port 2 counts for START only with a pad in it. A mouse or a light gun (which drives TH
// itself) gets its control register back to 0 while the picture shows; START on pad 1
// still ends the intro, and the game starts cold.
struct Port2Case {
    const char* device;
    int controlInTheHold;
};

void PrintTo(const Port2Case& c, std::ostream* os) {
    *os << c.device;
}

class Port2InMame : public IntroInMame, public ::testing::WithParamInterface<Port2Case> {};

TEST_P(Port2InMame, OnlyAPadIsDriven) {
    const Port2Case& c = GetParam();
    const MameScript script{Short, {"-ctrl2", c.device}, {Start(1, Hold, Hold + 3)}, {}, {}};
    const MameRun run = RunMame(Install(false), temp_.Path(), script);
    EXPECT_EQ(FullPictureFrom(run, 0), FirstFullFrame) << Why(run, known_);
    EXPECT_EQ(run.frames.at(Hold).port2Control, c.controlInTheHold);
    EXPECT_EQ(run.GameStartAfter(0, 0), Hold + StartToGame) << Why(run, known_);
    EXPECT_EQ(ColdStartProblem(run, Short - 1, 1), "") << Why(run, known_);
}

INSTANTIATE_TEST_SUITE_P(Devices, Port2InMame,
                         ::testing::Values(Port2Case{"mdpad", 0x40}, Port2Case{"md6button", 0x40},
                                           Port2Case{"mouse", 0}, Port2Case{"mouseus", 0},
                                           Port2Case{"lphaser", 0}),
                         [](const ::testing::TestParamInfo<Port2Case>& info) {
                             return std::string(info.param.device);
                         });

// Either port counts for START only with a pad in it: read with TH high, a pad shows Right
// or Left released (a light gun reads 0 there), then with TH low bits 3-2 low (a mouse or a
// multitap does not). Anything else gets its control register back to 0; with no pad in
// either port the intro ends after the hold, as with auto-rewind. MAME has no Menacer or
// Justifier: the script models their answers over the port's pad.
struct PortCase {
    const char* name;
    QStringList devices;
    std::vector<std::pair<int, std::string>> modelled;
    std::vector<MameHold> start;  // START in the hold
    int port1ControlInTheHold;
    int port2ControlInTheHold;
    int gameFrame;
};

void PrintTo(const PortCase& c, std::ostream* os) {
    *os << c.name;
}

class PortsInMame : public IntroInMame, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortsInMame, OnlyAPadIsDrivenAndReadForStart) {
    const PortCase& c = GetParam();
    MameScript script{c.gameFrame + GameToScreen + 5, c.devices, c.start, {}, {}};
    script.modelledDevices = c.modelled;
    const MameRun run = RunMame(Install(false), temp_.Path(), script);
    EXPECT_EQ(FullPictureFrom(run, 0), FirstFullFrame) << Why(run, known_);
    EXPECT_EQ(run.frames.at(Hold).port1Control, c.port1ControlInTheHold);
    EXPECT_EQ(run.frames.at(Hold).port2Control, c.port2ControlInTheHold);
    EXPECT_EQ(run.GameStartAfter(0, 0), c.gameFrame) << Why(run, known_);
    EXPECT_EQ(ColdStartProblem(run, static_cast<int>(run.frames.size()) - 1, 1), "") << Why(run, known_);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PortsInMame,
    ::testing::Values(
        PortCase{"MegaMouseInPort1", {"-ctrl1", "mouseus"}, {}, {Start(2, Hold, Hold + 3)}, 0, 0x40, Hold + StartToGame},
        PortCase{"FourPlayerAdaptorInPort1", {"-ctrl1", "teamplay"}, {}, {{":ctrl2:mdpad:PAD", "P5 Start", Hold, Hold + 3}}, 0, 0x40, Hold + StartToGame},
        PortCase{"FourPlayerAdaptorInPort2", {"-ctrl2", "teamplay"}, {}, {Start(1, Hold, Hold + 3)}, 0x40, 0, Hold + StartToGame},
        PortCase{"MenacerInPort1", {}, {{1, "menacer"}}, {Start(2, Hold, Hold + 3)}, 0, 0x40, Hold + StartToGame},
        PortCase{"JustifierInPort1", {}, {{1, "justifier"}}, {Start(2, Hold, Hold + 3)}, 0, 0x40, Hold + StartToGame},
        PortCase{"MenacerInPort2", {}, {{2, "menacer"}}, {Start(1, Hold, Hold + 3)}, 0x40, 0, Hold + StartToGame},
        PortCase{"JustifierInPort2", {}, {{2, "justifier"}}, {Start(1, Hold, Hold + 3)}, 0x40, 0, Hold + StartToGame},
        // Auto-rewind is off: without a pad the intro still ends after the hold.
        PortCase{"NoPadInEitherPort", {"-ctrl1", "mouseus", "-ctrl2", "teamplay"}, {}, {}, 0, 0, AutoRewindGame},
        PortCase{"LightGunsInBothPorts", {}, {{1, "menacer"}, {2, "justifier"}}, {Start(1, Hold, Hold + 3), Start(2, Hold + 5, Hold + 8)}, 0, 0,
                 AutoRewindGame}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

// The game finds video, colour and vertical scroll memory all 0, as at power-on: the intro
// clears its picture from video memory before it starts the game. Written all over during
// the hold, every one of the 64 KiB is cleared too.
struct HandOverCase {
    const char* name;
    std::vector<int> videoMemoryFilledAt;
};

void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class HandOverInMame : public IntroInMame, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverInMame, LeavesTheVideoMemoriesAsPowerOnDoes) {
    const HandOverCase& c = GetParam();
    const std::filesystem::path rom = InstallTestIntro(GamePath("handover", false), temp_.Path(), Speed, false);
    MameScript script{Short, {}, {Start(1, Hold, Hold + 3)}, {}, {}};
    script.videoMemoryFilledAt = c.videoMemoryFilledAt;
    const MameRun run = RunMame(rom, temp_.Path(), script);
    std::vector<KnownScreen> known = IntroScreens(TestPixelMap(), TestPalette(), "handover", MameLevel);
    ASSERT_EQ(run.GameStartAfter(0, 0), Hold + StartToGame) << Why(run, known);
    const MameFrame& last = run.frames.back();
    EXPECT_FALSE(last.videoMemoryUsedAtStart);
    EXPECT_FALSE(last.colourMemoryUsedAtStart);
    EXPECT_FALSE(last.scrollMemoryUsedAtStart);
    EXPECT_EQ(ColdStartProblem(run, Short - 1, 1), "") << Why(run, known);
    EXPECT_EQ(run.Screen(Short - 1), GameScreen("handover", MameLevel)) << Why(run, known);
}

INSTANTIATE_TEST_SUITE_P(Memories, HandOverInMame,
                         ::testing::Values(HandOverCase{"AfterThePicture", {}},
                                           HandOverCase{"WrittenAllOverInTheHold", {Hold - 2}}),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kestrane::e2e
