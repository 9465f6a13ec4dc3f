// Pictures of every format through the real kestrane-cli: a whole one is read with nothing
// on stderr; a damaged one or one too large is refused with exit status 1 and our one line
// (no library's own), and the folder is left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "FaultSupport.h"

namespace kestrane::faults {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteTestFile;

Bytes PictureFixture(const std::string& name) {
    return fixtures::ReadTestFile(fs::path(KESTRANE_PICTURE_FIXTURES) / name);
}

constexpr std::string_view IDAT = "IDAT";

void CommonFiles(const fs::path& folder) {
    WriteTestFile(folder / "game.bin", fixtures::MakeTestRom());
    WriteTestFile(folder / "payload.bin", fixtures::MakeTestPayload());
    for (const char* name : {"title.png", "title.jpg", "title.gif", "huge.png", "huge.jpg", "huge.gif"})
        WriteTestFile(folder / name, PictureFixture(name));
    for (const char* format : {"png", "jpg", "gif"}) {
        Bytes bytes = PictureFixture(std::string("title.") + format);
        bytes.resize(bytes.size() / 2);
        WriteTestFile(folder / (std::string("cut.") + format), bytes);
    }
    // The first bytes of the compressed pixels overwritten.
    Bytes corrupt = PictureFixture("title.png");
    const size_t data =
        std::search(corrupt.begin(), corrupt.end(), IDAT.begin(), IDAT.end()) - corrupt.begin() + 4;
    std::fill_n(corrupt.begin() + data, 2, 0xFF);
    WriteTestFile(folder / "corrupt.png", corrupt);
}

// Each picture through both commands that read one.
std::vector<std::vector<std::string>> CommandsWith(const std::string& picture) {
    return {{"convert", picture, "--output", "map.bin"},
            {"install", "game.bin", "--payload", "payload.bin", "--output", "out.bin", "--picture", picture}};
}

TEST(PictureInput, WholePicturesOfEachFormatAreReadWithoutAWord) {
    fixtures::TempFolder folder;
    CommonFiles(folder.Path());
    for (const char* picture : {"title.png", "title.jpg", "title.gif"}) {
        for (const auto& args : CommandsWith(picture)) {
            SCOPED_TRACE(args[0] + " " + picture);
            const ChildResult result = RunChild(CliExecutable(), args, folder.Path());
            EXPECT_EQ(result.exitStatus, std::optional<int>(0)) << result.err;
            EXPECT_EQ(result.err, "");
        }
    }
}

TEST(PictureInput, DamagedAndTooLargePicturesAreRefusedWithOurOneLine) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"cut.png", "cut.png is a damaged PNG picture: it ends early."},
        {"cut.jpg", "cut.jpg is a damaged JPEG picture: it ends early."},
        {"cut.gif", "cut.gif is a damaged GIF picture: it ends early."},
        {"corrupt.png", "corrupt.png is a damaged PNG picture: IDAT: invalid window size (libpng)."},
        {"huge.png",
         "huge.png is too large: its size of 20000x20000 pixels is larger than this program reads."},
        {"huge.jpg",
         "huge.jpg is too large: its size of 20000x20000 pixels is larger than this program reads."},
        {"huge.gif",
         "huge.gif is too large: its size of 20000x20000 pixels is larger than this program reads."},
    };
    fixtures::TempFolder folder;
    CommonFiles(folder.Path());
    const FolderState before = ReadFolder(folder.Path());
    for (const auto& [picture, says] : table) {
        for (const auto& args : CommandsWith(picture)) {
            SCOPED_TRACE(args[0] + " " + picture);
            const ChildResult result = RunChild(CliExecutable(), args, folder.Path());
            EXPECT_EQ(result.exitStatus, std::optional<int>(1)) << result.err;
            EXPECT_EQ(result.err, "kestrane-cli: " + says + "\n");
            EXPECT_EQ(ReadFolder(folder.Path()), before);
        }
    }
}

}  // namespace
}  // namespace kestrane::faults
