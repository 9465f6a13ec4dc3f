#include "CommandSupport.h"

#include <filesystem>

#include "CliRun.h"
#include "picture/AutoPalette.h"
#include "picture/BmpFile.h"
#include "picture/Picture.h"
#include "rom/intro/IntroLayout.h"
#include "util/FileIo.h"

namespace kestrane::cli {

namespace {

uint16_t WordAt(const Bytes& bytes, size_t at) {
    return static_cast<uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1));
}

}  // namespace

Bitmap ScreenFromRom(const Bytes& image, int64_t introStart) {
    const size_t palette = static_cast<size_t>(introStart + PaletteOffset);
    const size_t tiles = static_cast<size_t>(introStart + PictureOffset);
    const size_t extension = tiles + 35840;
    const bool lined = image.size() >= extension + 512 && image[extension] == 'K' &&
                       image[extension + 1] == 'P' && image[extension + 2] == 'L' &&
                       image[extension + 3] == '4' && image[extension + 4] == 1;
    Bitmap screen(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const size_t tile = static_cast<size_t>(y / 8) * 40 + x / 8;
            const uint8_t byte = image.at(tiles + tile * 32 + (y % 8) * 4 + (x % 8) / 2);
            const int entry = x % 2 == 0 ? byte >> 4 : byte & 15;
            const int line = lined ? (image.at(extension + 102 + tile / 4) >> (6 - 2 * (tile % 4))) & 3 : 0;
            const uint16_t word = entry == 0 || line == 0
                                      ? WordAt(image, palette + 2 * entry)
                                      : WordAt(image, extension + 6 + 32 * (line - 1) + 2 * entry);
            screen.SetPixel(x, y, ConsoleColorOfWord(word));
        }
    }
    return screen;
}

void CommandFolder::WriteFiles(const Bitmap& title) {
    fixtures::WriteTestFile(path("game.bin"), fixtures::MakeTestRom());
    fixtures::WriteTestFile(path("intro.dll"),
                            fixtures::MakeTestPayload(static_cast<size_t>(IntroBlockSpan)));
    fixtures::WriteTestFile(path("title.bmp"), WriteBmp(title));
}

void CommandFolder::ExpectEachRefused(const std::vector<std::vector<std::string>>& cases, int status) {
    const Bytes rom = fixtures::ReadTestFile(path("game.bin"));
    for (std::vector<std::string> args : cases) {
        std::string line;
        for (std::string& arg : args) {
            line += arg + " ";
            if (arg.find('.') != std::string::npos) arg = path(arg);
        }
        SCOPED_TRACE(line);
        const CliResult result = RunCommandLine(args);
        EXPECT_EQ(result.status, status) << result.err;
        if (status == ExitError) {
            EXPECT_EQ(result.ErrLines(), 1) << result.err;
        } else {
            EXPECT_FALSE(result.err.empty());
        }
        EXPECT_FALSE(std::filesystem::exists(path("title.bin")));
        EXPECT_FALSE(std::filesystem::exists(path("p.kstpal")));
        EXPECT_TRUE(fixtures::ReadTestFile(path("game.bin")) == rom);
    }
}

}  // namespace kestrane::cli
