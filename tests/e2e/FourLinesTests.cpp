// Pictures of four palette lines (the extension behind the tiles), installed by
// kestrane-cli, run from power-on in mednafen and judged frame by frame against what their
// tiles, lines and palette predict.

#include <gtest/gtest.h>

#include <array>

#include "IntroE2e.h"
#include "Mednafen.h"

namespace kestrane::e2e {
namespace {

constexpr int NtscHoldFrames = 300;

QString Arg(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

class FourLines : public ::testing::Test {
  protected:
    std::vector<Segment> TimelineOf(const std::filesystem::path& rom, int frames,
                                    const std::vector<KnownScreen>& known) {
        const Recording recording = RecordMednafen(rom, frames, temp_.Path());
        return Timeline([&](int index) { return recording.Screen(index); }, recording.Count(), known);
    }

    TempFolder temp_;
};

// Every fade step shows all four lines at that step's levels, one frame each at the
// fastest speed; then the five-second hold, the fade-out and the game.
TEST_F(FourLines, EveryFadeStepShowsAllFourLinesThenTheGameStarts) {
    const Bytes map = TestFourLinePixelMap();
    const std::filesystem::path rom =
        InstallTestIntro(GamePath("bands", false), temp_.Path(), 0xF0, true, map);
    const std::vector<Segment> timeline = TimelineOf(rom, 345, IntroScreens(map, TestPalette(), "bands"));
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, NtscHoldFrames, "bands"), "") << Describe(timeline);
    // Not the same screens as the tiles with line 0 alone: the lines really show.
    const Bytes tiles(map.begin(), map.begin() + 35840);
    EXPECT_GT(CountDifferences(PredictIntroScreen(map, TestPalette(), 7),
                               PredictIntroScreen(tiles, TestPalette(), 7)),
              20000);
}

// A picture of one line put in over a four-line intro shows with line 0 alone, never with
// the old picture's lines; the palette area's line 1 shows nowhere.
TEST_F(FourLines, AOneLinePicturePutInOverThemShowsOneLine) {
    const std::filesystem::path rom =
        InstallTestIntro(GamePath("bands", false), temp_.Path(), 0xF0, true, TestFourLinePixelMap());
    const std::filesystem::path oneLine = temp_.Path() / "one-line.bin";
    WriteBytes(oneLine, TestPixelMap());
    std::string text;
    ASSERT_EQ(RunCli({"edit", Arg(rom), "--pixel-map", Arg(oneLine)}, text), 0) << text;
    const std::vector<Segment> timeline =
        TimelineOf(rom, 345, IntroScreens(TestPixelMap(), TestPalette(), "bands"));
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, NtscHoldFrames, "bands"), "") << Describe(timeline);
}

// The intro reads the extension relative to itself: here its block ends just below 4 MiB.
TEST_F(FourLines, RunNearTheTopOfTheCartridgeWindow) {
    Bytes game = ReadBytes(GamePath("bands", false));
    game.resize(0x400000 - 0xA000, 0xFF);  // the bands game does not check its size
    const std::filesystem::path big = temp_.Path() / "big.bin";
    WriteBytes(big, game);
    const Bytes map = TestFourLinePixelMap();
    const std::filesystem::path rom = InstallTestIntro(big, temp_.Path(), 0xF0, true, map);
    ASSERT_GT(std::filesystem::file_size(rom), 0x3F8000u);
    ASSERT_LE(std::filesystem::file_size(rom), 0x400000u);
    const std::vector<Segment> timeline = TimelineOf(rom, 345, IntroScreens(map, TestPalette(), "bands"));
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, NtscHoldFrames, "bands"), "") << Describe(timeline);
}

// What "kestrane-cli preview" draws is the emulator's frame of the full picture, pixel for
// pixel: the preview's measured levels stand for mednafen's (nibble & 0xE) x 17.
TEST_F(FourLines, ThePreviewIsTheEmulatorsFrame) {
    const Bytes map = TestFourLinePixelMap();
    const std::filesystem::path rom =
        InstallTestIntro(GamePath("bands", false), temp_.Path(), 0x00, false, map);
    const std::filesystem::path preview = temp_.Path() / "preview.png";
    std::string text;
    ASSERT_EQ(RunCli({"preview", Arg(rom), "--output", Arg(preview)}, text), 0) << text;
    QImage drawn(QString::fromStdString(preview.string()));
    ASSERT_FALSE(drawn.isNull());
    drawn = drawn.convertToFormat(QImage::Format_RGB32);

    // The slowest speed without auto-rewind: the full picture from frame 7 x 16 on, for good.
    const Recording recording = RecordMednafen(rom, 140, temp_.Path());
    QImage frame = recording.Screen(recording.Count() - 1);
    ASSERT_EQ(frame, PredictIntroScreen(map, TestPalette(), 7))
        << FirstDifference(frame, PredictIntroScreen(map, TestPalette(), 7));
    static constexpr std::array<int, 8> Measured = {0, 52, 87, 116, 144, 172, 206, 255};
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            frame.setPixel(
                x, y,
                qRgb(Measured[qRed(pixel) / 34], Measured[qGreen(pixel) / 34], Measured[qBlue(pixel) / 34]));
        }
    }
    EXPECT_EQ(CountDifferences(drawn, frame), 0) << FirstDifference(drawn, frame);
}

}  // namespace
}  // namespace kestrane::e2e
