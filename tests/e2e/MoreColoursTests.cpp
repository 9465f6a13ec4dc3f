// Pictures of more colours (shadowed tiles, palette words written between tile rows),
// installed into a test game by kestrane-cli and run from power-on in the emulators, judged
// frame by frame against a model of the console drawn here from the picture the ROM image
// holds.

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>

#include "IntroE2e.h"
#include "Blastem.h"
#include "Mame.h"
#include "Mednafen.h"
#include "picture/MoreColours.h"
#include "rom/intro/MoreColoursPart.h"

namespace kestrane::e2e {
namespace {

constexpr int NtscHoldFrames = 300;

// A colourful picture: hues across, brightness down, a few hard edges.
Bitmap ColourfulSource() {
    Bitmap source(320, 224, PixelFormat::Bpp24);
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) {
            const double hue = 6.0 * x / 320.0;
            const double value = 0.25 + 0.75 * (1.0 - y / 224.0);
            const double f = hue - std::floor(hue);
            double r = 0, g = 0, b = 0;
            switch (static_cast<int>(hue) % 6) {
                case 0: r = 1, g = f; break;
                case 1: r = 1 - f, g = 1; break;
                case 2: g = 1, b = f; break;
                case 3: g = 1 - f, b = 1; break;
                case 4: r = f, b = 1; break;
                default: r = 1, b = 1 - f; break;
            }
            if ((x / 40 + y / 56) % 3 == 0) r = g = b = (r + g + b) / 3;  // grey patches
            source.SetPixel(x, y, Rgb{static_cast<uint8_t>(255 * r * value), static_cast<uint8_t>(255 * g * value),
                                      static_cast<uint8_t>(255 * b * value)});
        }
    }
    return source;
}

// What the console shows at fade step `step`: each component's 3-bit step s shows as
// min(s, step), through `normal` in a tile of priority 1 and `shadow` in a shadowed one.
QImage PredictScreen(const MoreColoursPicture& picture, int step, int (*normal)(int), int (*shadow)(int)) {
    QImage screen(320, 224, QImage::Format_RGB32);
    for (int row = 0; row < ScreenTileRows; ++row) {
        const std::array<PaletteLine, 3> lines = LinesAtRow(picture, row);
        for (int y = 8 * row; y < 8 * row + 8; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int tile = row * ScreenTilesAcross + x / 8;
                const int entry = static_cast<int>(picture.pixels.RawPixel(x, y));
                const int line = picture.tileLine[tile];
                const uint16_t word =
                    entry == 0 ? picture.line0[0] : line == 0 ? picture.line0[entry] : lines[line - 1][entry];
                int (*level)(int) = picture.tileShadow[tile] ? shadow : normal;
                auto component = [&](int shift) { return level(2 * std::min((word >> (shift + 1)) & 7, step)); };
                screen.setPixel(x, y, qRgb(component(0), component(4), component(8)));
            }
        }
    }
    return screen;
}

// Shadowed levels: mednafen halves its normal level; MAME shows the levels measured on a
// console (the preview's); blastem its own table.
int MednafenShadow(int nibble) { return MednafenLevel(nibble) / 2; }
int MameShadow(int nibble) { return ShadowLevels[(nibble >> 1) & 7]; }
int BlastemShadow(int nibble) {
    static constexpr std::array<int, 8> Levels = {0, 27, 49, 71, 87, 103, 119, 130};
    return Levels[(nibble >> 1) & 7];
}

// Rows that take turns on lines 1 and 2: below each row eight words go into the line the
// next row uses (and the row above used), each entry shown on every scan line of that row.
// A word written one blank late shows the next row's first line in an old colour; one
// written two blanks early changes the last line of the row above. Every fifth tile is
// shadowed.
MoreColoursPicture StripesPicture() {
    MoreColoursPicture picture;
    picture.pixels = Bitmap(320, 224, PixelFormat::Bpp4);
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) picture.pixels.SetRawPixel(x, y, static_cast<uint32_t>(1 + (x / 2 + 3 * y) % 15));
    }
    auto word = [](int n) { return static_cast<uint16_t>(((n * 37) % 512 & 7) << 1 | ((n * 37) % 512 >> 3 & 7) << 5 | ((n * 37) % 512 >> 6) << 9); };
    for (int entry = 0; entry < 16; ++entry) {
        picture.line0[entry] = word(500 + entry);
        picture.topLines[0][entry] = word(400 + entry);
        picture.topLines[1][entry] = word(450 + entry);
    }
    picture.tileLine.resize(ScreenTileCount);
    picture.tileShadow.resize(ScreenTileCount);
    for (int tile = 0; tile < ScreenTileCount; ++tile) {
        picture.tileLine[tile] = static_cast<uint8_t>(1 + (tile / ScreenTilesAcross) % 2);
        picture.tileShadow[tile] = tile % 5 == 0;
    }
    for (int row = 0; row < RowBoundaryCount; ++row) {
        RowChange& change = picture.rowChanges[row];
        change.line = static_cast<uint8_t>(1 + (row + 1) % 2);
        for (int i = 0; i < MaxRowWrites; ++i) {
            change.writes.push_back({static_cast<uint8_t>(1 + (row * 5 + i * 2) % 15), word(row * 8 + i)});
        }
    }
    return picture;
}

std::vector<KnownScreen> ScreensOf(const MoreColoursPicture& picture, const std::string& game, int (*normal)(int),
                                   int (*shadow)(int)) {
    std::vector<KnownScreen> known{{"black", SolidScreen(qRgb(0, 0, 0))}};
    for (int step = 1; step <= 7; ++step) {
        known.push_back({"step" + std::to_string(step), PredictScreen(picture, step, normal, shadow)});
    }
    known.push_back({game, GameScreen(game, normal)});
    return known;
}

QImage ImageOf(const Bitmap& screen) {
    QImage image(screen.Width(), screen.Height(), QImage::Format_RGB32);
    for (int y = 0; y < screen.Height(); ++y) {
        for (int x = 0; x < screen.Width(); ++x) {
            const Rgb colour = screen.GetPixel(x, y);
            image.setPixel(x, y, qRgb(colour.r, colour.g, colour.b));
        }
    }
    return image;
}

class MoreColours : public ::testing::Test {
  protected:
    // The colourful picture put into a test game by kestrane-cli from its PNG, with
    // --auto-palette --shadow --row-palettes; picture() is what the ROM image then holds.
    std::filesystem::path Install(const std::string& game, int speed, bool autoRewind) {
        const std::filesystem::path png = temp_.Path() / "colourful.png";
        if (!std::filesystem::exists(png)) ImageOf(ColourfulSource()).save(QString::fromStdString(png.string()));
        return InstallWith(game, speed, autoRewind,
                           {"--picture", QString::fromStdString(png.string()), "--auto-palette", "--shadow", "--row-palettes"});
    }

    // A picture's pixel map (tiles, line extension and the part) and its line 0 put in by
    // kestrane-cli.
    std::filesystem::path Install(const std::string& game, int speed, bool autoRewind,
                                  const MoreColoursPicture& picture) {
        const std::filesystem::path map = temp_.Path() / "more-colours.bin";
        const std::filesystem::path palette = temp_.Path() / "line0.kstpal";
        WriteBytes(map, MoreColoursPixelMap(picture));
        const PaletteArea area = PaletteFileOf(picture.line0);
        WriteBytes(palette, Bytes(area.begin(), area.end()));
        return InstallWith(game, speed, autoRewind,
                           {"--pixel-map", QString::fromStdString(map.string()), "--palette",
                            QString::fromStdString(palette.string())});
    }

    const MoreColoursPicture& picture() const { return picture_; }

    TempFolder temp_;

  private:
    std::filesystem::path InstallWith(const std::string& game, int speed, bool autoRewind, QStringList options) {
        const std::filesystem::path rom = temp_.Path() / ("with-intro-" + game + ".bin");
        std::filesystem::remove(rom);
        options << "--speed" << QString::number(speed);
        if (autoRewind) options << "--auto-rewind";
        std::string text;
        if (RunInstall(GamePath(game, false), rom, options, text) != 0) throw std::runtime_error("install failed: " + text);
        const Bytes image = ReadBytes(rom);
        const std::optional<MoreColoursPicture> installed = ReadMoreColoursPicture(image, ResetVectorOf(rom));
        if (!installed) throw std::runtime_error("the intro shows no picture of more colours: " + text);
        picture_ = *installed;
        return rom;
    }

    MoreColoursPicture picture_;
};

// The picture uses what it is here to show: shadowed tiles and rows' writes, both visible.
TEST_F(MoreColours, TheTestPictureShowsMoreThanFourLines) {
    Install("bands", 0xF0, false);
    const MoreColoursPicture picture = this->picture();
    ASSERT_TRUE(picture.UsesShadow());
    ASSERT_TRUE(picture.UsesRows());
    MoreColoursPicture noRows = picture;
    noRows.rowChanges = {};
    MoreColoursPicture noShadow = picture;
    std::fill(noShadow.tileShadow.begin(), noShadow.tileShadow.end(), 0);
    const QImage full = PredictScreen(picture, 7, MednafenLevel, MednafenShadow);
    EXPECT_GT(CountDifferences(full, PredictScreen(noRows, 7, MednafenLevel, MednafenShadow)), 5000);
    EXPECT_GT(CountDifferences(full, PredictScreen(noShadow, 7, MednafenLevel, MednafenShadow)), 5000);
    EXPECT_GT(ColoursOnScreen(DrawMoreColoursScreen(picture)), 61);
}

// Each of the stripes' words lands in its own blank: one blank late or two early changes
// hundreds of pixels.
TEST_F(MoreColours, EveryRowWordLandsInItsBlank) {
    const MoreColoursPicture picture = StripesPicture();
    ASSERT_TRUE(KeepsScreenRules(picture));
    const std::filesystem::path rom = Install("bands", 0xF0, false, picture);
    ASSERT_EQ(ImageOf(DrawMoreColoursScreen(this->picture())), ImageOf(DrawMoreColoursScreen(picture)));
    const Recording mednafen = RecordMednafen(rom, 40, temp_.Path());
    QImage expected = PredictScreen(picture, 7, MednafenLevel, MednafenShadow);
    EXPECT_EQ(CountDifferences(mednafen.Screen(39), expected), 0) << FirstDifference(mednafen.Screen(39), expected);
    const MameRun mame = RunMame(rom, temp_.Path(), {40, {}, {}, {}, {}});
    expected = ImageOf(DrawMoreColoursScreen(picture));
    EXPECT_EQ(CountDifferences(mame.Screen(39), expected), 0) << FirstDifference(mame.Screen(39), expected);
    auto blastem = StartBlastem(rom, temp_.Path());
    expected = PredictScreen(picture, 7, BlastemLevel, BlastemShadow);
    const QImage shot = blastem->WaitForScreen(expected, 20);
    EXPECT_EQ(CountDifferences(shot, expected), 0) << FirstDifference(shot, expected);
}

// Every fade step shows the rows and the shadows at that step's levels, one frame each at
// the fastest speed; then the five-second hold, the fade-out and the game, on NTSC and PAL.
// The speed and auto-rewind are set by an edit of the installed intro, which keeps its part.
TEST_F(MoreColours, EveryFadeStepShowsInMednafenThenTheGameStarts) {
    const std::filesystem::path rom = Install("bands", 0x00, false);
    std::string text;
    ASSERT_EQ(RunCli({"edit", QString::fromStdString(rom.string()), "--speed", "240", "--auto-rewind"}, text), 0)
        << text;
    const std::vector<KnownScreen> known = ScreensOf(picture(), "bands", MednafenLevel, MednafenShadow);
    const Recording ntsc = RecordMednafen(rom, 345, temp_.Path());
    const std::vector<Segment> timeline =
        Timeline([&](int index) { return ntsc.Screen(index); }, ntsc.Count(), known);
    EXPECT_EQ(MatchIntroTimeline(timeline, 1, NtscHoldFrames, "bands"), "") << Describe(timeline);

    const Recording pal = RecordMednafen(rom, 290, temp_.Path(), {"-md.region", "overseas_pal"});
    ASSERT_EQ(pal.Screen(0).height(), 240);
    const std::vector<Segment> palTimeline =
        Timeline([&](int index) { return pal.Screen(index).copy(0, 8, 320, 224); }, pal.Count(), known);
    EXPECT_EQ(MatchIntroTimeline(palTimeline, 1, 250, "bands"), "") << Describe(palTimeline);
}

// blastem draws a colour written outside the horizontal blank as a dot where the beam is:
// its frame equals the model with no dot, on NTSC and PAL, with the rows written in every
// frame of the hold.
TEST_F(MoreColours, BlastemShowsNoDot) {
    const std::filesystem::path rom = Install("bands", 0xF0, false);
    const QImage expected = PredictScreen(picture(), 7, BlastemLevel, BlastemShadow);
    for (const QStringList& region : {QStringList{}, QStringList{"-r", "E"}}) {
        SCOPED_TRACE(region.join(" ").toStdString());
        auto blastem = StartBlastem(rom, temp_.Path(), {false, region});
        QImage shot = blastem->WaitForScreen(expected, 20);
        ASSERT_EQ(CountDifferences(shot, expected), 0) << FirstDifference(shot, expected);
        for (int i = 0; i < 5; ++i) {  // frames apart: each one the same
            shot = blastem->Screenshot();
            EXPECT_EQ(CountDifferences(shot, expected), 0) << FirstDifference(shot, expected);
        }
    }
}

// MAME, frame by frame, from power-on and from its own inputs.
constexpr int Speed = 0xC0;  // fade steps of 4 frames
constexpr int StepFrames = 4;

// What the game found at its last start, as after power-on: the ports, RAM and mark, and the
// video memories the intro used.
std::string ColdStartProblemOf(const MameFrame& state) {
    std::string problem = ColdStartProblem(state);
    if (state.videoMemoryUsedAtStart) problem += "video memory was not 0; ";
    if (state.colourMemoryUsedAtStart) problem += "colour memory was not 0; ";
    if (state.scrollMemoryUsedAtStart) problem += "scroll memory was not 0; ";
    return problem;
}

// The phases in MAME with the speed above: one frame later than for a picture of four lines
// (33, 355, 77), since the set-up of the shadows and of the rows' colours takes about two
// frames more with the display off.
constexpr int FirstFullFrame = 34;
constexpr int FadeInFrame = 18;
constexpr int StartToGame = 29;
constexpr int GameToScreen = 5;
constexpr int AutoRewindGame = 356;
constexpr int Hold = FirstFullFrame + 10;

// The full picture is what the preview draws, pixel for pixel: MAME shows the levels the
// preview uses, shadowed ones included, and every fade step follows the model.
TEST_F(MoreColours, MameShowsThePreviewFrameByFrame) {
    const std::filesystem::path rom = Install("handover", Speed, false);
    const std::vector<KnownScreen> known = ScreensOf(picture(), "handover", MameLevel, MameShadow);
    const MameRun run = RunMame(rom, temp_.Path(), {FirstFullFrame + 20, {}, {}, {}, {}});
    const std::filesystem::path preview = temp_.Path() / "preview.png";
    std::string text;
    ASSERT_EQ(RunCli({"preview", QString::fromStdString(rom.string()), "--output",
                      QString::fromStdString(preview.string())},
                     text),
              0)
        << text;
    const QImage drawn = QImage(QString::fromStdString(preview.string())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(CountDifferences(run.Screen(FirstFullFrame + 19), drawn), 0)
        << FirstDifference(run.Screen(FirstFullFrame + 19), drawn);
    EXPECT_EQ(FullPictureFrom(run, 0, known), FirstFullFrame) << Why(run, known);
    for (int step = 1; step <= 6; ++step) {
        const QImage& screen = known[static_cast<size_t>(step)].image;
        const int first = FirstFullFrame - StepFrames * (7 - step);
        for (int frame = first; frame < first + StepFrames; ++frame) {
            EXPECT_EQ(run.Screen(frame), screen) << "step " << step << " frame " << frame << ": " << Why(run, known);
        }
    }
}

struct MameCase {
    const char* name;
    std::vector<MameHold> holds;
    bool autoRewind;
    int gameFrame;  // the frame the game starts in, or -1 for never within the run
    int frames;
    int resetAt = -1;    // the reset button at the end of this frame
    int fullAgain = -1;  // the picture shown in full again from this frame or the next after the reset
};

void PrintTo(const MameCase& c, std::ostream* os) {
    *os << c.name;
}

class MoreColoursInMame : public MoreColours, public ::testing::WithParamInterface<MameCase> {};

// START, auto-rewind and the reset button as for a picture of four lines; the game then
// finds the console as after power-on: no shadow, no row's colour, nothing of the intro.
TEST_P(MoreColoursInMame, StartAutoRewindAndResetAsForFourLines) {
    const MameCase& c = GetParam();
    const std::filesystem::path rom = Install("handover", Speed, c.autoRewind);
    const std::vector<KnownScreen> known = ScreensOf(picture(), "handover", MameLevel, MameShadow);
    MameScript script{c.frames, {}, c.holds, {}, {}};
    if (c.resetAt >= 0) script.holds.push_back(ResetButton(c.resetAt));
    const MameRun run = RunMame(rom, temp_.Path(), script);
    EXPECT_EQ(FullPictureFrom(run, 0, known), FirstFullFrame) << Why(run, known);
    if (c.resetAt >= 0) {
        // Where in its code the 68000 was decides between the two, as for four lines; the
        // picture the planner makes decides where it was.
        const int again = FullPictureFrom(run, c.resetAt + 1, known);
        EXPECT_TRUE(again == c.fullAgain || again == c.fullAgain + 1) << again << ": " << Why(run, known);
    }
    const int game = run.GameStartAfter(0, 0);
    EXPECT_EQ(game, c.gameFrame) << Why(run, known);
    if (game >= 0) {
        EXPECT_EQ(ColdStartProblemOf(run.frames.back()), "") << Why(run, known);
        EXPECT_EQ(run.frames.back().starts, 1);
        EXPECT_EQ(run.Screen(c.frames - 1), GameScreen("handover", MameLevel)) << Why(run, known);
        EXPECT_GE(c.frames - 1, game + GameToScreen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phases, MoreColoursInMame,
    ::testing::Values(
        MameCase{"StartInTheHold", {Start(1, Hold, Hold + 3)}, false, Hold + StartToGame, Hold + StartToGame + 20},
        MameCase{"StartDuringTheFadeIn", {Start(1, FadeInFrame, FadeInFrame + 3)}, false, -1, Hold + 60},
        MameCase{"AutoRewind", {}, true, AutoRewindGame, AutoRewindGame + 20},
        MameCase{"ResetInTheHold",
                 {Start(1, Hold + 60, Hold + 63)},
                 false,
                 Hold + 60 + StartToGame,
                 Hold + 60 + StartToGame + 20,
                 Hold,
                 79}),
    [](const ::testing::TestParamInfo<MameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrane::e2e
