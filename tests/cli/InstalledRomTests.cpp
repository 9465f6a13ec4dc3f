#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "CliRun.h"
#include "RomFixtures.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"

namespace kestrane::cli {
namespace {

using fixtures::MakePattern;
using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

class InstalledRom : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteTestFile(plain(), MakeTestRom());
        WriteTestFile(folder / "test.dll", MakeTestPayload());
        ASSERT_EQ(RunCommandLine(
                      {"install", plain(), "--payload", path("test.dll"), "--output", rom(), "--speed", "32"})
                      .status,
                  ExitOk);
    }
    std::string plain() const { return path("plain.bin"); }
    std::string rom() const { return path("game.bin"); }
    std::string path(const char* name) const { return (folder / name).string(); }

    TempFolder folder;
};

TEST_F(InstalledRom, InfoShowsTheIntro) {
    const CliResult result = RunCommandLine({"info", rom()});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    for (const char* expected : {"game.bin", "526336 bytes (80800)", "KESTRANE TEST ROM",
                                 "Reset vector:  80000", "installed at 80000", "version 1.0",
                                 "at 80360: 000 EEE E00 0E0 00E E0E 111 FFF 222 444 666 888 AAA CCC 246 ACE",
                                 "Speed:         32 (byte 20)", "Auto-rewind:   off (byte 01)"}) {
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    }
}

TEST_F(InstalledRom, InfoWithoutAnIntro) {
    const CliResult result = RunCommandLine({"info", plain()});
    ASSERT_EQ(result.status, ExitOk);
    EXPECT_NE(result.out.find("Reset vector:  200"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("not installed"), std::string::npos) << result.out;
    EXPECT_EQ(RunCommandLine({"info", plain(), "--json"}).out,
              "{\"file\":\"plain.bin\",\"size\":524288,\"title\":\"KESTRANE TEST ROM\",\"resetVector\":512,"
              "\"checksum\":{\"stored\":14921,\"endAddress\":1483174529,\"computed\":null,\"matches\":null},"
              "\"intro\":null}\n");
}

// --hashes adds the file's CRC32, MD5 and SHA-1 (as other tools give them for the same
// bytes), in the text and the JSON; without it neither says them.
TEST_F(InstalledRom, InfoWithHashes) {
    const std::string file = path("abc.bin");
    WriteTestFile(file, std::vector<uint8_t>{'a', 'b', 'c'});
    const CliResult text = RunCommandLine({"info", file, "--hashes"});
    ASSERT_EQ(text.status, ExitOk) << text.err;
    EXPECT_NE(text.out.find("Size:          3 bytes (3)\n"
                            "CRC32:         352441C2\n"
                            "MD5:           900150983CD24FB0D6963F7D28E17F72\n"
                            "SHA-1:         A9993E364706816ABA3E25717850C26C9CD0D89D\n"
                            "Title:"),
              std::string::npos)
        << text.out;
    const CliResult json = RunCommandLine({"info", "--json", "--hashes", file});
    ASSERT_EQ(json.status, ExitOk) << json.err;
    EXPECT_EQ(json.out.rfind("{\"file\":\"abc.bin\",\"size\":3,\"hashes\":{\"crc32\":\"352441C2\","
                             "\"md5\":\"900150983CD24FB0D6963F7D28E17F72\","
                             "\"sha1\":\"A9993E364706816ABA3E25717850C26C9CD0D89D\"},\"title\":",
                             0),
              0u)
        << json.out;
    for (const std::vector<std::string>& plainInfo :
         {std::vector<std::string>{"info", rom()}, std::vector<std::string>{"info", rom(), "--json"}}) {
        const CliResult result = RunCommandLine(plainInfo);
        EXPECT_EQ(result.out.find("MD5"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("hashes"), std::string::npos) << result.out;
    }
}

TEST_F(InstalledRom, InfoAsJson) {
    const CliResult result = RunCommandLine({"info", "--json", rom()});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    EXPECT_EQ(result.out,
              "{\"file\":\"game.bin\",\"size\":526336,\"title\":\"KESTRANE TEST ROM\",\"resetVector\":524288,"
              "\"checksum\":{\"stored\":14921,\"endAddress\":1483174529,\"computed\":null,\"matches\":null},"
              "\"intro\":{\"offset\":524288,\"mark\":true,\"address\":\"80000\",\"version\":\"1.0\","
              "\"paletteAddress\":\"80360\","
              "\"palette\":[\"000\",\"EEE\",\"E00\",\"0E0\",\"00E\",\"E0E\",\"111\",\"FFF\",\"222\",\"444\","
              "\"666\",\"888\",\"AAA\",\"CCC\",\"246\",\"ACE\"],\"lines\":1,\"pictureLines\":[],"
              "\"speed\":32,\"speedByte\":32,\"autoRewind\":false,\"autoRewindByte\":1}}\n");
}

TEST_F(InstalledRom, InfoAtAGivenOffset) {
    // Inserted without the pointer: found only where it is said to be.
    Bytes image = MakeTestRom();
    InsertIntroBlock(image, 0x80000, MakeTestPayload());
    WriteTestFile(path("nopointer.bin"), image);
    EXPECT_NE(RunCommandLine({"info", path("nopointer.bin")}).out.find("not installed"), std::string::npos);
    const CliResult result = RunCommandLine({"info", path("nopointer.bin"), "--intro-at", "0x80000"});
    EXPECT_NE(result.out.find("installed at 80000"), std::string::npos) << result.out;
    const CliResult past = RunCommandLine({"info", path("nopointer.bin"), "--intro-at", "0x80000000"});
    EXPECT_EQ(past.status, ExitError);
    EXPECT_EQ(past.ErrLines(), 1);
    // A place inside the file without the intro's mark is no installed intro.
    const CliResult unmarked = RunCommandLine({"info", path("nopointer.bin"), "--intro-at", "0x40000"});
    ASSERT_EQ(unmarked.status, ExitOk) << unmarked.err;
    EXPECT_NE(unmarked.out.find("no intro mark at 40000"), std::string::npos) << unmarked.out;
    EXPECT_EQ(unmarked.out.find("installed"), std::string::npos) << unmarked.out;
    const CliResult json = RunCommandLine({"info", path("nopointer.bin"), "--intro-at", "0x40000", "--json"});
    EXPECT_NE(json.out.find("\"offset\":262144,\"mark\":false,"), std::string::npos) << json.out;
}

// The game's own checksum test adds the words from 0x200 to the header's end address: it
// keeps passing after an install while that address lies inside the game's bytes, since
// the intro goes behind them and the header keeps both fields.
TEST_F(InstalledRom, InfoTellsWhetherTheHeaderChecksumMatchesTheGamesBytes) {
    const auto withHeader = [](uint32_t endAddress, bool correct) {
        Bytes image = MakeTestRom();
        for (int i = 0; i < 4; ++i) image[0x1A4 + i] = static_cast<uint8_t>(endAddress >> (24 - 8 * i));
        uint16_t sum = 0;
        for (uint32_t at = 0x200; at + 1 <= endAddress && at + 1 < image.size(); at += 2)
            sum = static_cast<uint16_t>(sum + ((image[at] << 8) | image[at + 1]));
        if (!correct) sum ^= 0x0100;
        image[0x18E] = static_cast<uint8_t>(sum >> 8);
        image[0x18F] = static_cast<uint8_t>(sum);
        return image;
    };
    const struct {
        const char* what;
        Bytes image;
        std::string expected;
    } cases[] = {
        {"whole game", withHeader(0x7FFFF, true), ", matches the game's bytes from 200 to 7FFFF"},
        {"first half", withHeader(0x3FFFF, true), ", matches the game's bytes from 200 to 3FFFF"},
        {"wrong sum", withHeader(0x7FFFF, false), ", but the game's bytes from 200 to 7FFFF add up to "},
        {"end past the game", withHeader(0xFFFFF, true),
         "; its end address FFFFF lies past the game's last byte 7FFFF, so the game's own test adds bytes it "
         "does not hold"},
        // Where install puts the intro: the game's test would add intro bytes, not its own.
        {"end where the intro goes", withHeader(0x80100, true),
         "; its end address 80100 lies past the game's last byte 7FFFF"},
        {"too short", Bytes(0x1A7, 0), "Checksum:      none (the file is too short)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTestFile(path("sum.bin"), c.image);
        const CliResult before = RunCommandLine({"info", path("sum.bin")});
        ASSERT_EQ(before.status, ExitOk) << before.err;
        EXPECT_NE(before.out.find(c.expected), std::string::npos) << before.out;
        if (c.image.size() < 0x200) continue;
        // Installed: the intro behind the game changes nothing of it.
        ASSERT_EQ(RunCommandLine({"install", path("sum.bin"), "--payload", path("test.dll"), "--output",
                                  path("sum-intro.bin")})
                      .status,
                  ExitOk);
        const CliResult after = RunCommandLine({"info", path("sum-intro.bin")});
        EXPECT_NE(after.out.find(c.expected), std::string::npos) << after.out;
    }
    WriteTestFile(path("sum.bin"), withHeader(0x7FFFF, true));
    const CliResult json = RunCommandLine({"info", "--json", path("sum.bin")});
    EXPECT_NE(json.out.find(",\"endAddress\":524287,\"computed\":"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(",\"matches\":true},"), std::string::npos) << json.out;
}

// Any file name gives valid UTF-8: bytes that are no UTF-8 become U+FFFD. (POSIX names
// are bytes; Windows names are UTF-16 and cannot hold these.)
#ifndef _WIN32
TEST_F(InstalledRom, InfoAsJsonIsValidUtf8ForAnyName) {
    const std::string fffd = "\xEF\xBF\xBD";
    // é, a stray byte, a cut pair, a surrogate, an overlong slash, a control character.
    const std::string name = "caf\xC3\xA9\xFF\xC3(\xED\xA0\x80\xC0\xAF\x01.bin";
    WriteTestFile(folder.Path() / name, ReadTestFile(rom()));
    const CliResult result = RunCommandLine({"info", "--json", (folder.Path() / name).string()});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    const std::string expected =
        "\"file\":\"caf\xC3\xA9" + fffd + fffd + "(" + fffd + fffd + fffd + fffd + fffd + "\\u0001.bin\"";
    EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
}
#endif

// Save RAM far past the intro is no finding, even when the image is padded to 4 MiB
// after the intro: the intro's own extent counts, not the padding.
TEST_F(InstalledRom, AnImagePaddedPastItsIntroIsMeasuredByTheIntro) {
    Bytes image = ReadTestFile(rom());
    image[0x1B0] = 'R';
    image[0x1B1] = 'A';
    image[0x1B2] = 0xF8;
    image[0x1B3] = 0x20;
    const std::array<uint8_t, 8> range = {0x00, 0x30, 0x00, 0x01, 0x00, 0x30, 0xFF, 0xFF};
    std::copy(range.begin(), range.end(), image.begin() + 0x1B4);
    image.resize(0x400000, 0xFF);
    WriteTestFile(path("padded.bin"), image);
    const CliResult info = RunCommandLine({"info", path("padded.bin")});
    ASSERT_EQ(info.status, ExitOk) << info.err;
    EXPECT_EQ(info.out.find("Check:"), std::string::npos) << info.out;
    const CliResult edit = RunCommandLine({"edit", path("padded.bin"), "--speed", "48"});
    ASSERT_EQ(edit.status, ExitOk) << edit.err;
    EXPECT_EQ(edit.err, "");
    // Save RAM inside the intro block is still found.
    const std::array<uint8_t, 4> inside = {0x00, 0x08, 0x01, 0x01};
    std::copy(inside.begin(), inside.end(), image.begin() + 0x1B4);
    WriteTestFile(path("padded.bin"), image);
    EXPECT_NE(RunCommandLine({"info", path("padded.bin")}).out.find("save RAM"), std::string::npos);
}

TEST_F(InstalledRom, PaletteExportAndImport) {
    const CliResult exported = RunCommandLine({"palette", "export", rom(), path("my.kstpal")});
    ASSERT_EQ(exported.status, ExitOk) << exported.err;
    EXPECT_NE(exported.out.find("Palette file " + path("my.kstpal") + " exported!"), std::string::npos)
        << exported.out;
    const Bytes image = ReadTestFile(rom());
    EXPECT_EQ(ReadTestFile(path("my.kstpal")), Bytes(image.begin() + 0x80360, image.begin() + 0x803A0));

    WriteTestFile(path("new.kstpal"), MakePattern(64, 3));
    fixtures::SetReadOnly(path("new.kstpal"), true);
    const CliResult imported = RunCommandLine({"palette", "import", rom(), path("new.kstpal")});
    ASSERT_EQ(imported.status, ExitOk) << imported.err;
    EXPECT_NE(imported.out.find("Palette file " + path("new.kstpal") + " imported!"), std::string::npos);
    const Bytes after = ReadTestFile(rom());
    EXPECT_EQ(Bytes(after.begin() + 0x80360, after.begin() + 0x803A0), MakePattern(64, 3));
    Bytes expected = image;
    const Bytes palette = MakePattern(64, 3);
    std::copy(palette.begin(), palette.end(), expected.begin() + 0x80360);
    EXPECT_TRUE(after == expected);
}

TEST_F(InstalledRom, PaletteAtAGivenOffsetInHexOrDecimal) {
    WriteTestFile(path("p.kstpal"), MakePattern(32, 1));
    for (const char* at : {"0x80000", "0X80000", "524288"}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(RunCommandLine({"palette", "import", plain(), path("p.kstpal"), "--intro-at", at}).status,
                  ExitError);
        ASSERT_EQ(RunCommandLine({"palette", "import", rom(), path("p.kstpal"), "--intro-at", at}).status,
                  ExitOk);
        ASSERT_EQ(
            RunCommandLine({"palette", "export", rom(), path("out.kstpal"), "--intro-at=" + std::string(at)})
                .status,
            ExitOk);
        const Bytes out = ReadTestFile(path("out.kstpal"));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), MakePattern(32, 1));
    }
}

// An intro of one of Kestrane's own versions that the file ends inside of is told as damaged,
// with how many of its bytes the file holds, and edit and palette import refuse it.
TEST_F(InstalledRom, ACutShortIntroIsToldAsDamagedAndNotEdited) {
    Bytes payload = MakeTestPayload(37344);
    payload[942] = 1;
    payload[943] = 3;
    WriteTestFile(folder / "v13.dll", payload);
    ASSERT_EQ(RunCommandLine({"install", plain(), "--payload", path("v13.dll"), "--output", path("whole.bin")}).status,
              ExitOk);
    Bytes cut = ReadTestFile(path("whole.bin"));
    cut.resize(0x80000 + 19148);
    WriteTestFile(path("cut.bin"), cut);
    WriteTestFile(path("p.kstpal"), MakePattern(32, 5));

    const CliResult info = RunCommandLine({"info", path("cut.bin")});
    ASSERT_EQ(info.status, ExitOk) << info.err;
    EXPECT_NE(info.out.find("Intro:         damaged at 80000 (intro version 1.3): the file ends after 19148 of its "
                            "37344 bytes, so it cannot be edited\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("Lines:         unknown (the file ends inside the picture)\n"), std::string::npos)
        << info.out;
    const CliResult json = RunCommandLine({"info", path("cut.bin"), "--json"});
    EXPECT_NE(json.out.find("\"version\":\"1.3\",\"damaged\":{\"held\":19148,\"length\":37344},"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"lines\":null,"), std::string::npos) << json.out;
    const CliResult whole = RunCommandLine({"info", path("whole.bin")});
    EXPECT_NE(whole.out.find("Intro:         installed at 80000 (intro version 1.3)\n"), std::string::npos)
        << whole.out;
    EXPECT_EQ(RunCommandLine({"info", path("whole.bin"), "--json"}).out.find("damaged"), std::string::npos);

    const std::string refusal = "The intro at 0x80000 in \"" + path("cut.bin") +
                                "\" is damaged: the file ends after 19148 of its 37344 bytes, so it cannot be edited.";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"edit", path("cut.bin"), "--speed", "32"},
          std::vector<std::string>{"edit", path("cut.bin"), "--speed", "32", "--output", path("x.bin")},
          std::vector<std::string>{"palette", "import", path("cut.bin"), path("p.kstpal")}}) {
        SCOPED_TRACE(args.front());
        const CliResult result = RunCommandLine(args);
        EXPECT_EQ(result.status, ExitError);
        EXPECT_EQ(result.err, "kestrane-cli: " + refusal + "\n");
        EXPECT_TRUE(ReadTestFile(path("cut.bin")) == cut);
        EXPECT_FALSE(std::filesystem::exists(path("x.bin")));
    }
    // Of several, the damaged one stays as it is and the others are edited.
    const CliResult batch = RunCommandLine({"edit", path("cut.bin"), rom(), "--speed", "48"});
    EXPECT_EQ(batch.status, ExitError);
    EXPECT_NE(batch.out.find(refusal + "\n"), std::string::npos) << batch.out;
    EXPECT_NE(batch.out.find("2 ROM images: 1 written, 1 not changed."), std::string::npos) << batch.out;
    EXPECT_TRUE(ReadTestFile(path("cut.bin")) == cut);
}

// A count of one takes its noun in the singular, in what info says and in the errors.
TEST_F(InstalledRom, ACountOfOneIsSaidInTheSingular) {
    WriteTestFile(path("one.bin"), Bytes{0x42});
    WriteTestFile(path("one.kstpal"), Bytes{0x0E});
    const CliResult info = RunCommandLine({"info", path("one.bin")});
    ASSERT_EQ(info.status, ExitOk) << info.err;
    EXPECT_NE(info.out.find("Size:          1 byte (1)\n"), std::string::npos) << info.out;
    EXPECT_NE(RunCommandLine({"info", plain()}).out.find("Size:          524288 bytes (80000)\n"),
              std::string::npos);
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"install", path("one.bin"), "--payload", path("test.dll"), "--output", path("x.bin")},
         "it is 1 byte long, too short to hold the 68000 reset vector"},
        {{"edit", rom(), "--palette", path("one.kstpal"), "--output", path("x.bin")},
         "it is 1 byte long; a palette file holds 2 to 64 bytes"},
        {{"info", path("one.bin"), "--intro-at", "0"}, "the file is only 1 byte long."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const CliResult result = RunCommandLine(c.args);
        EXPECT_EQ(result.status, ExitError);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(path("x.bin")));
    }
}

TEST_F(InstalledRom, PaletteRefusals) {
    WriteTestFile(path("big.kstpal"), MakePattern(65, 1));
    const Bytes before = ReadTestFile(rom());
    const Bytes plainBefore = ReadTestFile(plain());
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {"no intro", {"palette", "export", plain(), path("x.kstpal")}, "plain.bin"},
        {"no intro to import into", {"palette", "import", plain(), path("big.kstpal")}, "plain.bin"},
        {"file too long", {"palette", "import", rom(), path("big.kstpal")}, "big.kstpal"},
        {"missing file", {"palette", "import", rom(), path("none.kstpal")}, "none.kstpal"},
        {"missing ROM", {"palette", "export", path("none.bin"), path("x.kstpal")}, "none.bin"},
        {"odd offset", {"palette", "export", rom(), path("x.kstpal"), "--intro-at", "0x80001"}, "game.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult result = RunCommandLine(c.args);
        EXPECT_EQ(result.status, ExitError);
        EXPECT_EQ(result.ErrLines(), 1) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_TRUE(ReadTestFile(rom()) == before);
        EXPECT_TRUE(ReadTestFile(plain()) == plainBefore);
        EXPECT_FALSE(std::filesystem::exists(path("x.kstpal")));
    }
}

}  // namespace
}  // namespace kestrane::cli
