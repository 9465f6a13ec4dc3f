// What a file dropped on the window is, decided without the window: plain tests, no Qt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RomFixtures.h"
#include "app/DroppedFile.h"
#include "picture/BmpFile.h"
#include "ops/IntroOperations.h"

namespace kestrane::app {
namespace {

// A loader whose other formats are one made-up kind: "PIC!" then a byte that is 1 for a
// whole picture and anything else for a damaged one.
PictureLoader TestLoader() {
    return PictureLoader([](std::span<const uint8_t> bytes) -> std::optional<Bitmap> {
        if (bytes.size() < 5 || std::string(bytes.begin(), bytes.begin() + 4) != "PIC!") return std::nullopt;
        if (bytes[4] != 1) throw DecodeError(DecodeError::Cause::Damaged, "PIC", "cut short");
        return Bitmap(320, 224, PixelFormat::Bpp24);
    });
}

Bytes WithMark(Bytes bytes) {
    const std::string mark = "SEGA";
    std::copy(mark.begin(), mark.end(), bytes.begin() + 0x100);
    return bytes;
}

TEST(DroppedFile, PicturesThenRomImagesByMarkOrNameElseRefused) {
    const Bytes plain(0x400, 0x41);
    const Bytes rom = fixtures::MakeTestRom();
    const Bytes installed = InstallIntro(rom, fixtures::MakeTestPayload(), {}).image;
    struct Case {
        const char* name;
        Bytes bytes;
        DroppedFileKind kind;
    };
    const std::vector<Case> cases = {
        {"title.bmp", WriteBmp(Bitmap(320, 224, PixelFormat::Bpp24)), DroppedFileKind::Picture},
        {"small.bmp", WriteBmp(Bitmap(8, 8, PixelFormat::Bpp24)), DroppedFileKind::Picture},
        {"title.pic", {'P', 'I', 'C', '!', 1}, DroppedFileKind::Picture},
        {"cut.bin", {'P', 'I', 'C', '!', 0}, DroppedFileKind::Picture},  // damaged: still a picture
        {"game.bin", rom, DroppedFileKind::Rom},
        {"game", rom, DroppedFileKind::Rom},  // by "SEGA" at 0x100 alone
        {"dump.GEN", plain, DroppedFileKind::Rom},
        {"dump.Md", plain, DroppedFileKind::Rom},
        {"marked.dat", WithMark(plain), DroppedFileKind::Rom},
        {"game.md", installed, DroppedFileKind::RomWithIntro},
        {"intro.dat", installed, DroppedFileKind::RomWithIntro},
        {"notes.txt", plain, DroppedFileKind::Refused},
        {"game.bin.txt", plain, DroppedFileKind::Refused},
        {"bin", plain, DroppedFileKind::Refused},
        {"empty.txt", {}, DroppedFileKind::Refused},
        {"short.dat", Bytes(0x102, 0), DroppedFileKind::Refused},
    };
    const PictureLoader loader = TestLoader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOfDroppedFile(c.name, c.bytes, loader), c.kind);
    }
    // Without a reader of other formats only BMP files are pictures.
    EXPECT_EQ(KindOfDroppedFile("title.pic", Bytes{'P', 'I', 'C', '!', 1}, PictureLoader()),
              DroppedFileKind::Refused);
}

}  // namespace
}  // namespace kestrane::app
