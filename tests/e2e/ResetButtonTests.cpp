// The console's reset button (blastem's soft reset): it restarts the 68000 but leaves work
// RAM and the controller port control registers as they were. The cold-boot test game
// shows blue for a cold start and magenta for a warm one. A second emulator's reset beside
// the frame-exact cases in IntroInMameTests.cpp; these run in real time.

#include <gtest/gtest.h>

#include <QThread>

#include "Blastem.h"
#include "IntroE2e.h"
#include "Mednafen.h"

namespace kestrane::e2e {
namespace {

class ResetButton : public ::testing::Test {
  protected:
    // blastem running the cold-boot game behind the test intro without auto-rewind, so
    // that the intro, once shown, stays until START.
    void Start(int speed) {
        const std::filesystem::path rom =
            InstallTestIntro(GamePath("coldboot", false), temp_.Path(), speed, false);
        try {
            blastem_ = StartBlastem(rom, temp_.Path());
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
        const QImage shot = blastem_->WaitForScreen(intro_, 20);
        ASSERT_EQ(shot, intro_) << "the intro picture never showed: " << FirstDifference(shot, intro_);
    }

    TempFolder temp_;
    std::unique_ptr<BlastemSession> blastem_;
    const QImage intro_ = PredictIntroScreen(TestPixelMap(), TestPalette(), 7, BlastemLevel);
    const QImage cold_ = GameScreen("coldboot", BlastemLevel);
    const QImage warm_ = SolidScreen(qRgb(BlastemLevel(0xE), 0, BlastemLevel(0xE)));
};

// The intro set port 1 up to read the pad before the reset: the game must not take that
// for its own set-up. The slowest fade shows that the intro started again.
TEST_F(ResetButton, DuringTheIntroTheGameStillStartsCold) {
    Start(0x00);
    if (HasFatalFailure()) return;
    blastem_->PressReset();
    QThread::msleep(200);
    QImage shot = blastem_->Screenshot();
    EXPECT_NE(shot, intro_) << "the intro did not start again (no fade from black)";
    shot = blastem_->WaitForScreen(intro_, 20);
    ASSERT_EQ(shot, intro_) << "the intro picture did not come back: " << FirstDifference(shot, intro_);

    blastem_->PressStart(300);
    shot = blastem_->WaitForScreen(cold_, 10);
    EXPECT_EQ(shot, cold_) << "the game did not report a cold start"
                           << (shot == warm_ ? " (it reports a warm one)" : "") << ": "
                           << FirstDifference(shot, cold_);
}

// Once the game has run, the reset button belongs to it: the intro (which without
// auto-rewind would wait for START) does not show, and the game starts warm.
TEST_F(ResetButton, DuringTheGameRestartsItWarmWithoutTheIntro) {
    Start(0xF0);
    if (HasFatalFailure()) return;
    blastem_->PressStart(300);
    QImage shot = blastem_->WaitForScreen(cold_, 10);
    ASSERT_EQ(shot, cold_) << "the game did not start cold after the intro: " << FirstDifference(shot, cold_);

    blastem_->PressReset();
    shot = blastem_->WaitForScreen(warm_, 10);
    EXPECT_EQ(shot, warm_) << "the game did not restart warm"
                           << (shot == intro_ ? " (the intro shows again)" : "") << ": "
                           << FirstDifference(shot, warm_);
}

}  // namespace
}  // namespace kestrane::e2e
