#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "palette/ColorWord.h"
#include "palette/PaletteLine.h"
#include "util/Error.h"

namespace kestrane {
namespace {

TEST(ColorWord, WordToCellTextToColour) {
    const struct {
        uint16_t word;
        const char* text;
        int red, green, blue;
    } cases[] = {
        {0x0EEE, "EEE", 224, 224, 224}, {0x0E00, "E00", 0, 0, 224},     {0x00E0, "0E0", 0, 224, 0},
        {0x000E, "00E", 224, 0, 0},     {0x0E0E, "E0E", 224, 0, 224},   {0x0000, "000", 0, 0, 0},
        {0x0111, "111", 16, 16, 16},    {0x0FFF, "FFF", 240, 240, 240}, {0x0E02, "E02", 32, 0, 224},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorWordToText(c.word), c.text);
        EXPECT_EQ(CellTextToColor(c.text), MakeColor(c.red, c.green, c.blue));
    }
}

TEST(ColorWord, WordsOfFourDigitsKeepThemAll) {
    EXPECT_EQ(ColorWordToText(0x1000), "1000");
    EXPECT_EQ(ColorWordToText(0xFFFF), "FFFF");
    // The top digit lands in the top byte, which is no plain RGB colour.
    EXPECT_EQ(CellTextToColor("1EEE"), 0x10E0E0E0u);
    EXPECT_EQ(CellTextToColor("FFFF"), 0xF0F0F0F0u);
}

TEST(ColorWord, CellTextToColorFailsOnTextsNoCellHolds) {
    EXPECT_THROW(CellTextToColor(""), Error);       // "#" alone
    EXPECT_THROW(CellTextToColor("0G0"), Error);    // no hex digit
    EXPECT_THROW(CellTextToColor("11111"), Error);  // past 32 bits
}

TEST(ComponentToDigit, FollowsTheThresholdTable) {
    const struct {
        int component;
        char digit;
    } edges[] = {{0, '1'},   {16, '1'},  {17, '2'},  {32, '2'},  {33, '3'},  {48, '3'},
                 {49, '4'},  {112, '7'}, {113, '8'}, {128, '8'}, {129, '9'}, {144, '9'},
                 {145, 'A'}, {208, 'D'}, {209, 'E'}, {224, 'E'}, {225, 'F'}, {255, 'F'}};
    for (const auto& e : edges) {
        SCOPED_TRACE(e.component);
        EXPECT_EQ(ComponentToDigit(e.component), e.digit);
    }
    // And every component agrees with ceil(c / 16) held within 1 and 15.
    for (int c = 0; c <= 255; ++c) {
        SCOPED_TRACE(c);
        const int expected = std::clamp(static_cast<int>(std::ceil(c / 16.0)), 1, 15);
        EXPECT_EQ(ComponentToDigit(c), "0123456789ABCDEF"[expected]);
    }
}

TEST(ColorToCellText, GivesBlueGreenRedDigits) {
    const struct {
        int red, green, blue;
        const char* text;
    } cases[] = {{255, 0, 0, "11F"}, {224, 224, 224, "EEE"}, {16, 17, 32, "221"},
                 {0, 0, 0, "111"},   {0, 0, 255, "F11"},     {240, 240, 240, "FFF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorToCellText(MakeColor(c.red, c.green, c.blue)), c.text);
    }
}

TEST(ColorToCellText, ReturnsTheDigitsOfEveryShownColourButZero) {
    // A cell painted from digits d (1..F) turns back into the same digits.
    for (int d = 1; d < 16; ++d) {
        const char digit = "0123456789ABCDEF"[d];
        const std::string text = {digit, digit, digit};
        EXPECT_EQ(ColorToCellText(CellTextToColor(text)), text);
    }
    EXPECT_EQ(ColorToCellText(CellTextToColor("000")), "111");
}

TEST(PaletteLine, WordsGoHighByteFirstBothWays) {
    const PaletteLine line = {0x0EEE, 0x0E02, 0x00E0, 0x000E, 0x0111, 0x0000, 0x0FFF, 0x1234,
                              0x0246, 0x0ACE, 0x0002, 0x0020, 0x0200, 0x0F0F, 0x00FF, 0xFFFF};
    const auto bytes = BytesOfPaletteLine(line);
    EXPECT_EQ(bytes[0], 0x0E);
    EXPECT_EQ(bytes[1], 0xEE);
    EXPECT_EQ(bytes[2], 0x0E);
    EXPECT_EQ(bytes[3], 0x02);
    EXPECT_EQ(bytes[14], 0x12);
    EXPECT_EQ(bytes[15], 0x34);
    EXPECT_EQ(PaletteLineOfBytes(bytes), line);
    // A palette file is the line's bytes and 32 zero bytes; its first 32 bytes are the line.
    const PaletteArea file = PaletteFileOf(line);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin()));
    EXPECT_TRUE(std::all_of(file.begin() + 32, file.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(PaletteLineOfBytes(file), line);
    // Fewer than 32 bytes hold no line.
    EXPECT_THROW(PaletteLineOfBytes(std::span<const uint8_t>(bytes.data(), 31)), Error);
}

TEST(PaletteCells, BytesToTextsAndBackToWords) {
    std::array<uint8_t, 32> bytes{};
    const uint16_t words[16] = {0x0EEE, 0x0E00, 0x00E0, 0x000E, 0x0111, 0x0000, 0x0FFF, 0x1234,
                                0x0246, 0x0ACE, 0x0002, 0x0020, 0x0200, 0x0F0F, 0x00FF, 0xFFFF};
    for (int i = 0; i < 16; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(words[i]);
    }
    const auto texts = CellTextsOf(PaletteLineOfBytes(bytes));
    EXPECT_EQ(texts[0], "EEE");
    EXPECT_EQ(texts[3], "00E");
    EXPECT_EQ(texts[5], "000");
    EXPECT_EQ(texts[7], "1234");
    const auto back = WordsOfCellTexts(texts);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], words[i]) << i;
}

TEST(PaletteCells, TextsThatAreNoHexBecomeWordZero) {
    std::array<std::string, 16> texts;
    texts.fill("EEE");
    texts[2] = "  G";
    texts[3] = "";
    texts[4] = "12345";  // more than 16 bits: the low 16 stay
    const auto words = WordsOfCellTexts(texts);
    EXPECT_EQ(words[0], 0x0EEE);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[3], 0);
    EXPECT_EQ(words[4], 0x2345);
}

TEST(ConsoleColorIndex, NumbersTheColoursRedThenGreenThenBlueAndRoundTripsEveryWord) {
    EXPECT_EQ(WordOfConsoleIndex(0), 0x000);
    EXPECT_EQ(WordOfConsoleIndex(1), 0x002);        // red step 1
    EXPECT_EQ(WordOfConsoleIndex(8), 0x020);        // green step 1
    EXPECT_EQ(WordOfConsoleIndex(64), 0x200);       // blue step 1
    EXPECT_EQ(WordOfConsoleIndex(511), 0xEEE);
    EXPECT_EQ(WordOfConsoleIndex(3 + 8 * 5 + 64 * 6), 0xCA6);
    EXPECT_EQ(ConsoleIndexOfWord(0xCA6), 3 + 8 * 5 + 64 * 6);
    EXPECT_EQ(ConsoleIndexOfWord(0xFCA7), 3 + 8 * 5 + 64 * 6);  // lowest bits and top nibble ignored
    for (int index = 0; index < ConsoleColorCount; ++index) {
        ASSERT_EQ(ConsoleIndexOfWord(WordOfConsoleIndex(index)), index);
        ASSERT_EQ(ConsoleIndexOfSteps(StepsOfConsoleIndex(index)), index);
        const Rgb shown = ConsoleColorOfWord(WordOfConsoleIndex(index));
        const ConsoleSteps steps = StepsOfConsoleIndex(index);
        ASSERT_EQ(shown, (Rgb{ConsoleLevels[steps.red], ConsoleLevels[steps.green], ConsoleLevels[steps.blue]}));
    }
}

}  // namespace
}  // namespace kestrane
