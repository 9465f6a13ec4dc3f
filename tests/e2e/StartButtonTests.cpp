// START on either pad ends the intro: blastem in real time, keys through xdotool.

#include <gtest/gtest.h>

#include <QThread>

#include "Blastem.h"
#include "IntroE2e.h"
#include "Mednafen.h"

namespace kestrane::e2e {
namespace {

// blastem showing the bands game behind the test intro (fastest speed, no auto-rewind),
// or null with the reason to skip in `why`.
std::unique_ptr<BlastemSession> StartBands(const TempFolder& temp, const BlastemOptions& options,
                                           std::string& why) {
    why = BlastemSession::WhyUnavailable();
    if (why.empty() && options.startOnPad2) why = BlastemSession::WhyNoPad2Configuration();
    if (!why.empty()) return nullptr;
    const std::filesystem::path rom = InstallTestIntro(GamePath("bands", false), temp.Path(), 0xF0, false);
    try {
        return std::make_unique<BlastemSession>(rom, temp.Path(), options);
    } catch (const std::exception& error) {
        why = std::string("blastem cannot run here: ") + error.what();
        return nullptr;
    }
}

TEST(StartButton, EndsTheIntroWhenAutoRewindIsOff) {
    TempFolder temp;
    std::string why;
    const std::unique_ptr<BlastemSession> blastem = StartBands(temp, {}, why);
    if (!blastem) GTEST_SKIP() << why;
    const QImage intro = PredictIntroScreen(TestPixelMap(), TestPalette(), 7, BlastemLevel);
    const QImage game = GameScreen("bands", BlastemLevel);

    QImage shot = blastem->WaitForScreen(intro, 20);
    ASSERT_EQ(shot, intro) << "the intro picture never showed: " << FirstDifference(shot, intro);

    // Longer than auto-rewind would take: without it the picture waits for START.
    QThread::msleep(6500);
    shot = blastem->Screenshot();
    EXPECT_EQ(shot, intro) << "the intro ended without START: " << FirstDifference(shot, intro);

    blastem->PressStart(300);
    shot = blastem->WaitForScreen(game, 10);
    EXPECT_EQ(shot, game) << "START did not lead to the game: " << FirstDifference(shot, game);
}

// A pad in port 2 alone (or a mouse or multitap in port 1) must still get past the intro.
TEST(StartButton, OnPadTwoEndsTheIntro) {
    TempFolder temp;
    BlastemOptions options;
    options.startOnPad2 = true;
    std::string why;
    const std::unique_ptr<BlastemSession> blastem = StartBands(temp, options, why);
    if (!blastem) GTEST_SKIP() << why;
    const QImage intro = PredictIntroScreen(TestPixelMap(), TestPalette(), 7, BlastemLevel);
    const QImage game = GameScreen("bands", BlastemLevel);

    QImage shot = blastem->WaitForScreen(intro, 20);
    ASSERT_EQ(shot, intro) << "the intro picture never showed: " << FirstDifference(shot, intro);
    blastem->PressStart(300);
    shot = blastem->WaitForScreen(game, 10);
    EXPECT_EQ(shot, game) << "START on pad 2 did not lead to the game: " << FirstDifference(shot, game);
}

}  // namespace
}  // namespace kestrane::e2e
