#include "palette/ColorWord.h"

#include "util/HexText.h"

namespace kestrane {

namespace {
constexpr std::string_view HexDigits = "0123456789ABCDEF";
}

std::string ColorWordToText(uint32_t word) {
    std::string text = IntToHexText(static_cast<int32_t>(word));
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return text;
}

ColorValue CellTextToColor(std::string_view cellText) {
    // Each digit d becomes the byte d0 (16 * d): the text BGR reads as #B0G0R0.
    std::string colorText = "#";
    for (char c : cellText) {
        colorText.push_back(c);
        colorText.push_back('0');
    }
    return static_cast<ColorValue>(ColorTextToInt(colorText));
}

char ComponentToDigit(int component) {
    int digit = (component + 15) / 16;
    if (component <= 0) digit = 1;
    if (digit < 1) digit = 1;
    if (digit > 15) digit = 15;
    return HexDigits[static_cast<size_t>(digit)];
}

std::string ColorToCellText(ColorValue color) {
    return {ComponentToDigit(BlueOf(color)), ComponentToDigit(GreenOf(color)),
            ComponentToDigit(RedOf(color))};
}

std::array<std::string, 16> CellTextsOf(const PaletteLine& line) {
    std::array<std::string, 16> texts;
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = ColorWordToText(line[i]);
    return texts;
}

PaletteLine WordsOfCellTexts(const std::array<std::string, 16>& cellTexts) {
    PaletteLine words{};
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<uint16_t>(static_cast<uint32_t>(HexTextToInt(cellTexts[i])) & 0xFFFFu);
    }
    return words;
}

}  // namespace kestrane
