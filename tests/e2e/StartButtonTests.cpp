// START on pad 1 ends the intro: blastem in real time, keys through xdotool.

#include <gtest/gtest.h>

#include <QThread>
#include <chrono>

#include "Blastem.h"
#include "IntroE2e.h"
#include "Mednafen.h"

namespace kestrane::e2e {
namespace {

// Takes screenshots until one equals `expected` or the time is up; returns the last.
QImage WaitForScreen(BlastemSession& blastem, const QImage& expected, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    QImage shot;
    do {
        shot = blastem.Screenshot();
        if (shot == expected) break;
        QThread::msleep(300);
    } while (std::chrono::steady_clock::now() < deadline);
    return shot;
}

TEST(StartButton, EndsTheIntroWhenAutoRewindIsOff) {
    if (const std::string why = BlastemSession::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
    TempFolder temp;
    const std::filesystem::path pixelMap = temp.Path() / "test-picture.bin";
    const std::filesystem::path palette = temp.Path() / "test-palette.kstpal";
    WriteBytes(pixelMap, TestPixelMap());
    WriteBytes(palette, TestPalette());
    const std::filesystem::path rom = temp.Path() / "with-intro.bin";
    std::string text;
    ASSERT_EQ(RunInstall(GamePath("bands", false), rom,
                         {"--pixel-map", QString::fromStdString(pixelMap.string()), "--palette",
                          QString::fromStdString(palette.string()), "--speed", "240"},
                         text),
              0)
        << text;

    std::unique_ptr<BlastemSession> blastem;
    try {
        blastem = std::make_unique<BlastemSession>(rom, temp.Path());
    } catch (const std::exception& error) {
        GTEST_SKIP() << "blastem cannot run here: " << error.what();
    }
    const QImage intro = PredictIntroScreen(TestPixelMap(), TestPalette(), 7, BlastemLevel);
    const QImage game = GameScreen("bands", BlastemLevel);

    QImage shot = WaitForScreen(*blastem, intro, 20);
    ASSERT_EQ(shot, intro) << "the intro picture never showed: " << FirstDifference(shot, intro);

    // Longer than auto-rewind would take: without it the picture waits for START.
    QThread::msleep(6500);
    shot = blastem->Screenshot();
    EXPECT_EQ(shot, intro) << "the intro ended without START: " << FirstDifference(shot, intro);

    blastem->PressStart(300);
    shot = WaitForScreen(*blastem, game, 10);
    EXPECT_EQ(shot, game) << "START did not lead to the game: " << FirstDifference(shot, game);
}

}  // namespace
}  // namespace kestrane::e2e
