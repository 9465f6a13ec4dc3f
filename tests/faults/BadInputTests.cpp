// Bad inputs through the real kestrane-cli, run as a child process: each is refused with
// exit status 1 and one line on stderr, never a signal, and the folder is left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FaultSupport.h"
#include "rom/intro/LineExtension.h"
#include "picture/BmpFile.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"

namespace kestrane::faults {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteTestFile;

struct BadInputCase {
    std::string name;
    std::vector<std::string> args;
    std::function<void(const fs::path&)> setup;  // beyond the common files
    std::string says = {};                       // a part of the message, where it matters
};

// The files every case may use: a plain ROM image, one with the intro, a payload, a good
// picture, palette and pixel map.
void CommonFiles(const fs::path& folder) {
    WriteTestFile(folder / "game.bin", fixtures::MakeTestRom());
    WriteTestFile(folder / "intro.bin", RomWithIntro());
    WriteTestFile(folder / "payload.bin", fixtures::MakeTestPayload());
    WriteTestFile(folder / "title.bmp", WriteBmp(TestPicture(5)));
    WriteTestFile(folder / "title.kstpal", Bytes(64, 0x0E));
    WriteTestFile(folder / "title.map", fixtures::MakePattern(35840, 2));
    fs::create_directory(folder / "a folder.bin");
}

std::function<void(const fs::path&)> File(const std::string& name, Bytes bytes) {
    return [=](const fs::path& folder) { WriteTestFile(folder / Utf8Path(name), bytes); };
}

// A pixel map of length bytes that carries the palette lines' mark behind its tiles.
std::function<void(const fs::path&)> MarkedMap(const std::string& name, size_t length) {
    Bytes map = fixtures::MakePattern(length, 3);
    std::copy(LineExtensionMark.begin(), LineExtensionMark.end(), map.begin() + PixelMapSize);
    return File(name, map);
}

std::function<void(const fs::path&)> ReadOnly(const std::string& name) {
    return [=](const fs::path& folder) { fixtures::SetReadOnly(folder / Utf8Path(name), true); };
}

std::vector<BadInputCase> Table() {
    std::vector<BadInputCase> table = {
        {"RomMissing", {"install", "missing.bin", "--payload", "payload.bin"}, {}},
        {"RomIsFolder", {"install", "a folder.bin", "--payload", "payload.bin"}, {}},
        {"RomEmpty", {"install", "empty.bin", "--payload", "payload.bin"}, File("empty.bin", {})},
        {"RomPastCartridgeWindow",
         {"install", "huge.bin", "--payload", "payload.bin"},
         File("huge.bin", fixtures::MakeTestRom(4 * 1024 * 1024))},
        {"RomReadOnly", {"install", "game.bin", "--payload", "payload.bin"}, ReadOnly("game.bin")},
        {"OutputReadOnly",
         {"install", "game.bin", "--payload", "payload.bin", "--output", "old.bin"},
         [](const fs::path& f) {
             WriteTestFile(f / "old.bin", Bytes(10, 1));
             fixtures::SetReadOnly(f / "old.bin", true);
         }},
        {"OutputInMissingFolder",
         {"install", "game.bin", "--payload", "payload.bin", "--output", "no/out.bin"},
         {}},
        {"OutputIsFolder",
         {"install", "game.bin", "--payload", "payload.bin", "--output", "a folder.bin"},
         {}},
        {"PayloadTooShort",
         {"install", "game.bin", "--payload", "short.bin"},
         File("short.bin", fixtures::MakeTestPayload(MinPayloadSize - 1))},
        {"PayloadIsFolder", {"install", "game.bin", "--payload", "a folder.bin"}, {}},
        {"AlreadyInstalled", {"install", "intro.bin", "--payload", "payload.bin"}, {}},
        {"PaletteTooLong",
         {"install", "game.bin", "--payload", "payload.bin", "--palette", "long.kstpal"},
         File("long.kstpal", Bytes(65, 1))},
        {"PaletteIsFolder",
         {"install", "game.bin", "--payload", "payload.bin", "--palette", "a folder.bin"},
         {}},
        // Files that hold nothing to put in, or half a colour, are refused with the sizes they may have.
        {"PixelMapEmpty",
         {"edit", "intro.bin", "--pixel-map", "empty.map"},
         File("empty.map", {}),
         "Cannot use \"empty.map\" as a pixel map: it is empty; a pixel map holds 35840 bytes, or 36352 with "
         "palette lines."},
        {"PixelMapEmptyInPreview",
         {"preview", "intro.bin", "--output", "shot.png", "--pixel-map", "empty.map"},
         File("empty.map", {}),
         "it is empty"},
        {"PaletteEmpty",
         {"palette", "import", "intro.bin", "empty.kstpal"},
         File("empty.kstpal", {}),
         "Cannot use \"empty.kstpal\" as a palette file: it is 0 bytes long; a palette file holds 2 to 64 "
         "bytes, two for each colour."},
        {"PaletteOneByte",
         {"palette", "import", "intro.bin", "one.kstpal"},
         File("one.kstpal", {0x0E}),
         "it is 1 byte long; a palette file holds 2 to 64 bytes"},
        {"PaletteOddInEdit",
         {"edit", "intro.bin", "--palette", "odd.kstpal"},
         File("odd.kstpal", Bytes(33, 0x0E)),
         "it is 33 bytes long"},
        // A mark and half an extension would mix the new tiles with the old picture's lines.
        {"PixelMapWithPartOfItsLines",
         {"edit", "intro.bin", "--pixel-map", "cut.map"},
         MarkedMap("cut.map", 36000),
         "Cannot change \"intro.bin\": the pixel map is 36000 bytes long and carries palette lines behind "
         "its 35840 bytes of tiles; a pixel map with palette lines holds exactly 36352 bytes."},
        {"PixelMapWithPartOfItsLinesInPreview",
         {"preview", "intro.bin", "--output", "shot.png", "--pixel-map", "cut.map"},
         MarkedMap("cut.map", 35844),
         "Cannot preview \"intro.bin\": the pixel map is 35844 bytes long"},
        {"PixelMapTooLong",
         {"install", "game.bin", "--payload", "payload.bin", "--pixel-map", "long.map"},
         File("long.map", Bytes(PictureAreaLimit + 1, 1))},
        {"PictureWrongSize",
         {"install", "game.bin", "--payload", "payload.bin", "--picture", "small.bmp"},
         File("small.bmp", WriteBmp(Bitmap(100, 100, PixelFormat::Bpp24)))},
        {"PictureIsText",
         {"convert", "notes.png", "--output", "map.bin"},
         File("notes.png", Bytes{'h', 'e', 'l', 'l', 'o', '\n'})},
        {"PictureCutPng",
         {"convert", "cut.png", "--output", "map.bin"},
         File("cut.png",
              Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'})},
        {"PictureIsFolder", {"convert", "a folder.bin", "--output", "map.bin"}, {}},
        {"ConvertOutputInMissingFolder", {"convert", "title.bmp", "--output", "no/map.bin"}, {}},
        {"ConvertOutputReadOnly",
         {"convert", "title.bmp", "--output", "map.bin"},
         [](const fs::path& f) {
             WriteTestFile(f / "map.bin", Bytes(10, 1));
             fixtures::SetReadOnly(f / "map.bin", true);
         }},
        {"EditWithoutIntro", {"edit", "game.bin", "--speed", "32"}, {}},
        {"EditReadOnly", {"edit", "intro.bin", "--speed", "32"}, ReadOnly("intro.bin")},
        {"PaletteImportWithoutIntro", {"palette", "import", "game.bin", "title.kstpal"}, {}},
        {"PaletteImportTooLong",
         {"palette", "import", "intro.bin", "long.kstpal"},
         File("long.kstpal", Bytes(65, 1))},
        {"PaletteExportIntoFolder", {"palette", "export", "intro.bin", "a folder.bin"}, {}},
        {"InfoOfFolder", {"info", "a folder.bin"}, {}},
        {"RomIsPicture", {"edit", "title.bmp", "--speed", "16"}, {}},
    };
    // Every malformed bitmap the reader's tests and fuzzing found, as a picture of both commands.
    for (const auto& entry : fs::directory_iterator(BmpFixtureFolder())) {
        const std::string file = FileNameText(entry.path());
        if (file.rfind("bad-", 0) != 0 || entry.path().extension() != ".bmp") continue;
        const Bytes bytes = fixtures::ReadTestFile(entry.path());
        std::string stem = entry.path().stem().string().substr(4);
        std::string id;
        for (char c : stem) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        table.push_back({"ConvertBmp_" + id, {"convert", file, "--output", "map.bin"}, File(file, bytes)});
        table.push_back({"InstallBmp_" + id,
                         {"install", "game.bin", "--payload", "payload.bin", "--picture", file},
                         File(file, bytes)});
    }
    return table;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, RefusedWithOneLine) {
    const BadInputCase& c = GetParam();
    fixtures::TempFolder folder;
    CommonFiles(folder.Path());
    if (c.setup) c.setup(folder.Path());
    const FolderState before = ReadFolder(folder.Path());
    const ChildResult result = RunChild(CliExecutable(), c.args, folder.Path());
    EXPECT_FALSE(result.signal.has_value()) << "killed by signal " << result.signal.value_or(0) << "\n"
                                            << result.err;
    EXPECT_EQ(result.exitStatus, std::optional<int>(1)) << result.err;
    EXPECT_EQ(result.ErrLines(), 1) << result.err;
    EXPECT_EQ(result.err.rfind("kestrane-cli", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(ReadFolder(folder.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cli, BadInput, ::testing::ValuesIn(Table()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kestrane::faults
