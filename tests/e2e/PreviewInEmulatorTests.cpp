// The preview of a patched ROM image against the frame mednafen shows for it, both
// through mednafen's colour levels (nibble x 17), so that only tiles, placement and
// palette are compared.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <string>

#include "ExtrasTestSupport.h"
#include "Mednafen.h"
#include "RomFixtures.h"
#include "TilePattern.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/Preview.h"

namespace kestrane::extras {
namespace {

using fixtures::TilePatternPixelMap;

namespace fs = std::filesystem;

constexpr ColorSteps MednafenSteps = {0, 34, 68, 102, 136, 170, 204, 238};

QImage ToQImage(const Bitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Rgb color = bitmap.GetPixel(x, y);
            image.setPixel(x, y, qRgb(color.r, color.g, color.b));
        }
    }
    return image;
}

// 16 distinct colours, two of them with odd nibbles that the console drops.
Bytes DistinctPalette() {
    const uint16_t words[16] = {0x0EEE, 0x000E, 0x00E0, 0x0E00, 0x00EE, 0x0E0E, 0x0EE0, 0x0246,
                                0x0642, 0x0888, 0x0ACE, 0x0ECA, 0x0F53, 0x0404, 0x0A0A, 0x0135};
    Bytes palette;
    for (uint16_t word : words) {
        palette.push_back(static_cast<uint8_t>(word >> 8));
        palette.push_back(static_cast<uint8_t>(word));
    }
    return palette;
}

TEST(PreviewInEmulator, MatchesMednafensFrameOnceTheIntroHasFadedIn) {
    ASSERT_FALSE(std::string(KESTRANE_MEDNAFEN).empty()) << "mednafen is not installed";
    e2e::TempFolder temp;
    Bytes game = fixtures::MakeTestRom(0x20000);
    // An overseas NTSC cartridge: 224 lines.
    game[0x1F0] = 'U';
    game[0x1F1] = ' ';
    game[0x1F2] = ' ';
    const fs::path rom = temp.Path() / "game.bin";
    const fs::path pixelMap = temp.Path() / "picture.bin";
    const fs::path palette = temp.Path() / "colours.kstpal";
    WriteTestFile(rom, game);
    WriteTestFile(pixelMap, TilePatternPixelMap());
    WriteTestFile(palette, DistinctPalette());
    // The fastest fade (one frame a step) and no auto-rewind: the picture stays.
    const CliResult installed = RunCliCommand({"install", rom.string(), "--payload", KESTRANE_PAYLOAD,
                                               "--pixel-map", pixelMap.string(), "--palette",
                                               palette.string(), "--speed", "240", "--no-auto-rewind"});
    ASSERT_EQ(installed.status, 0) << Describe(installed);

    const Bytes image = ReadTestFile(rom);
    const auto at = FindInstalledIntro(std::span<const uint8_t>(image));
    ASSERT_TRUE(at.has_value());
    const QImage preview = ToQImage(RenderInstalledIntro(image, *at, MednafenSteps));

    constexpr int Frames = 60;
    const e2e::Recording recording = e2e::RecordMednafen(rom, Frames, temp.Path());
    const QImage frame = recording.Screen(Frames - 1);
    ASSERT_EQ(frame.size(), preview.size());
    int differences = 0;
    std::string first;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb shown = frame.pixel(x, y) & 0xFFFFFF;
            const QRgb expected = preview.pixel(x, y) & 0xFFFFFF;
            if (shown == expected) continue;
            if (differences++ == 0) {
                first = "first at " + std::to_string(x) + "," + std::to_string(y) + ": mednafen " +
                        std::to_string(shown) + ", preview " + std::to_string(expected);
            }
        }
    }
    EXPECT_EQ(differences, 0) << first;
}

}  // namespace
}  // namespace kestrane::extras

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);  // for QProcess
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
