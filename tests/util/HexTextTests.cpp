#include <gtest/gtest.h>

#include <filesystem>

#include "RomFixtures.h"
#include "util/Error.h"
#include "util/HexText.h"

namespace kestrane {
namespace {

using fixtures::TempFolder;

TEST(IntToHexText, GivesUpperCaseDigitsWithoutLeadingZeros) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {15, "F"},
                 {16, "10"},
                 {255, "FF"},
                 {256, "100"},
                 {0x80000, "80000"},
                 {0x80360, "80360"},
                 {0x88620, "88620"},
                 {0xFFFFFFF, "FFFFFFF"},
                 {0x1000000, "1000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IntToHexText(c.value), c.text);
    }
}

TEST(IntToHexText, ShowsValuesBeyondItsRangeAsTheir32BitPattern) {
    EXPECT_EQ(IntToHexText(0x10000000), "10000000");
    EXPECT_EQ(IntToHexText(-1), "FFFFFFFF");
}

TEST(HexDigitValue, IsThePositionInTheUpperCaseDigits) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('A'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('f'), 0);
    EXPECT_EQ(HexDigitValue('G'), 0);
    EXPECT_EQ(HexDigitValue('\0'), 0);
}

TEST(HexTextToInt, ReadsEitherCaseAndGivesZeroForAnythingElse) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"05", 5},        {"ff", 255},
                 {"FF", 255},      {"E0E", 0xE0E},
                 {"", 0},          {"0G", 0},
                 {"G", 0},         {" 1", 0},
                 {"-1", 0},        {"7FFFFFFF", INT32_MAX},
                 {"FFFFFFFF", -1}, {"80000000", INT32_MIN},
                 {"0EEE", 0xEEE},  {"aBc", 0xABC}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexTextToInt(c.text), c.value);
    }
}

TEST(HexTextToInt, KeepsTheLow32BitsOfLongerTexts) {
    EXPECT_EQ(HexTextToInt("123456789"), 0x23456789);
    EXPECT_EQ(HexTextToInt("1000000000000000F"), 0xF);
}

TEST(ColorTextToInt, ReadsHashPrefixedHex) {
    EXPECT_EQ(ColorTextToInt("#E0E0E0"), 0xE0E0E0);
    EXPECT_EQ(ColorTextToInt("#00E"), 0xE);
    EXPECT_EQ(ColorTextToInt("#e0"), 0xE0);
    EXPECT_EQ(ColorTextToInt("#FFFFFFFF"), -1);
    EXPECT_EQ(ColorTextToInt("#000000001"), 1);
}

TEST(ColorTextToInt, RefusesTextsWithoutTheMarkOrWithBadDigits) {
    const struct {
        const char* text;
        ErrorKind kind;
    } cases[] = {{"", ErrorKind::Assertion},         {"#", ErrorKind::Assertion},
                 {"E0E0E0", ErrorKind::Assertion},   {"$E0", ErrorKind::Assertion},
                 {"#0G0", ErrorKind::Convert},       {"# 1", ErrorKind::Convert},
                 {"#100000000", ErrorKind::Convert}, {"#-1", ErrorKind::Convert}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ColorTextToInt(c.text);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
}

TEST(ColorTextToInt, ConversionErrorQuotesTheDollarText) {
    const std::string text = "#0G0";
    try {
        ColorTextToInt(text);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("$0G0"), std::string::npos) << e.what();
    }
    EXPECT_EQ(text, "#0G0");
}

TEST(Swap, ExchangesBytes) {
    EXPECT_EQ(Swap16(0xABCD), 0xCDABu);
    EXPECT_EQ(Swap16(0x12345678), 0x12347856u);
    EXPECT_EQ(Swap32(0x12345678), 0x78563412u);
    EXPECT_EQ(Swap32(0x00080000), 0x00000800u);
    for (uint32_t value : {0u, 0x80360u, 0xFFFFFFFFu, 0x01020304u}) {
        EXPECT_EQ(Swap32(Swap32(value)), value);
        EXPECT_EQ(Swap16(Swap16(value)), value);
    }
}

TEST(FileSizeOf, MeasuresFilesFoldersAndMissingNames) {
    TempFolder folder;
    fixtures::WriteTestFile(folder / "empty.bin", {});
    fixtures::WriteTestFile(folder / ".hidden", fixtures::MakePattern(77, 1));
    fixtures::WriteTestFile(folder / "readonly.bin", fixtures::MakePattern(5, 1));
    fixtures::SetReadOnly(folder / "readonly.bin", true);
    std::filesystem::create_directory(folder / "sub");

    EXPECT_EQ(FileSizeOf(folder / "missing.bin"), -1);
    EXPECT_EQ(FileSizeOf(""), -1);
    EXPECT_EQ(FileSizeOf(folder / "empty.bin"), 0);
    EXPECT_EQ(FileSizeOf(folder / ".hidden"), 77);
    EXPECT_EQ(FileSizeOf(folder / "readonly.bin"), 5);
    EXPECT_EQ(FileSizeOf(folder / "sub"), 0);
    EXPECT_EQ(FileSizeOf(folder.Path()), 0);
}

TEST(FileSizeOf, TakesRelativeNamesAgainstTheCurrentFolder) {
    TempFolder folder;
    fixtures::WriteTestFile(folder / "rel.bin", fixtures::MakePattern(12, 1));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const int64_t size = FileSizeOf("rel.bin");
    std::filesystem::current_path(previous);
    EXPECT_EQ(size, 12);
}

TEST(FileSizeOf, Reports64BitSizes) {
    TempFolder folder;
    const auto path = folder / "big.bin";
    fixtures::WriteTestFile(path, {});
    std::error_code ec;
    // A sparse file: no disk space is used.
    std::filesystem::resize_file(path, 0x100000010ull, ec);
    if (ec) GTEST_SKIP() << "the file system cannot hold a sparse 4 GiB file";
    EXPECT_EQ(FileSizeOf(path), 0x100000010ll);
}

}  // namespace
}  // namespace kestrane
