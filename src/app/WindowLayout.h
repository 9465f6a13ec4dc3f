#pragma once

#include <QRect>
#include <array>
#include <string_view>

#include "app/StartingCells.h"
#include "palette/ColorWord.h"

namespace kestrane::app {

// Where each control of the main window sits: left, top, width, height inside the group
// box (or the window, "Form1") that holds it. The window places its controls from this
// table; the layout test reads it too.
struct ControlPlace {
    std::string_view name;
    std::string_view group;
    QRect rect;
};

inline constexpr std::array<ControlPlace, 50> ControlPlaces = {{
    {"GroupBox1", "Form1", {0, 0, 657, 89}},
    {"GroupBox2", "Form1", {0, 88, 657, 318}},
    {"GroupBox3", "GroupBox2", {2, 192, 201, 120}},
    // Main menu.
    {"BitBtn1", "GroupBox1", {8, 17, 113, 25}},
    {"Edit1", "GroupBox1", {128, 18, 305, 21}},
    {"BitBtn2", "GroupBox1", {8, 51, 113, 25}},
    {"BitBtn3", "GroupBox1", {440, 17, 121, 25}},
    {"Edit2", "GroupBox1", {128, 50, 137, 21}},
    {"BitBtn4", "GroupBox1", {400, 51, 121, 25}},
    {"StaticText3", "GroupBox1", {272, 56, 121, 17}},
    {"BitBtn5", "GroupBox1", {570, 16, 35, 26}},
    {"BitBtn6", "GroupBox1", {613, 16, 35, 26}},
    {"BitBtn7", "GroupBox1", {528, 51, 121, 25}},
    // Palette (the cells and their numbers are placed by CellPlace and CellNumberPlace).
    {"Button1", "GroupBox2", {8, 55, 97, 25}},
    {"Button2", "GroupBox2", {112, 55, 99, 25}},
    {"StaticText2", "GroupBox2", {229, 61, 134, 17}},
    {"Button5", "GroupBox2", {384, 55, 129, 25}},
    {"Button6", "GroupBox2", {520, 55, 129, 25}},
    {"StaticText1", "GroupBox2", {2, 85, 201, 17}},
    {"Button7", "GroupBox2", {13, 103, 57, 25}},
    {"Edit3", "GroupBox2", {77, 105, 33, 21}},
    {"Button8", "GroupBox2", {117, 103, 57, 25}},
    {"Button3", "GroupBox2", {205, 85, 121, 25}},
    {"Button4", "GroupBox2", {205, 116, 121, 25}},
    {"BitBtn8", "GroupBox2", {13, 132, 160, 25}},
    {"BitBtn9", "GroupBox2", {13, 162, 160, 25}},
    // The picture options, a column at x 232.
    {"CheckBox9", "GroupBox2", {232, 149, 81, 17}},
    {"CheckBox1", "GroupBox2", {232, 169, 81, 17}},
    {"CheckBox2", "GroupBox2", {232, 189, 81, 17}},
    {"CheckBox3", "GroupBox2", {232, 209, 81, 17}},
    {"CheckBox4", "GroupBox2", {232, 229, 81, 17}},
    {"CheckBox5", "GroupBox2", {232, 249, 81, 17}},
    {"CheckBox6", "GroupBox2", {232, 269, 81, 17}},
    {"CheckBox7", "GroupBox2", {232, 289, 81, 17}},
    {"Image1", "GroupBox2", {329, 86, 320, 224}},
    {"Image2", "GroupBox2", {337, 89, 320, 224}},  // hidden: the picture being prepared
    // Intro parameters.
    {"StaticText20", "GroupBox3", {8, 16, 169, 17}},
    {"Button10", "GroupBox3", {10, 34, 57, 25}},
    {"Edit4", "GroupBox3", {74, 36, 33, 21}},
    {"Button11", "GroupBox3", {114, 34, 57, 25}},
    {"CheckBox8", "GroupBox3", {13, 67, 161, 17}},
    {"Button9", "GroupBox3", {10, 89, 161, 25}},
    // The Extras row under the main window's 657 x 406.
    {"GroupBox4", "Form1", {0, 406, 657, 74}},
    {"EditIntroButton", "GroupBox4", {8, 17, 125, 25}},
    {"PreviewButton", "GroupBox4", {137, 17, 125, 25}},
    {"ExportPatchButton", "GroupBox4", {266, 17, 125, 25}},
    {"RunEmulatorButton", "GroupBox4", {395, 17, 125, 25}},
    {"AutoPaletteButton", "GroupBox4", {524, 17, 85, 25}},
    {"AutoPaletteLines", "GroupBox4", {611, 17, 40, 25}},  // how many palette lines Auto palette chooses
    {"AutoPaletteMoreColours", "GroupBox4", {524, 48, 127, 17}},  // under them: more colours on four lines
}};

// The place of the named control in ControlPlaces; an empty rectangle for a name it lacks.
constexpr QRect PlaceOf(std::string_view name) {
    for (const ControlPlace& place : ControlPlaces) {
        if (place.name == name) return place.rect;
    }
    return {};
}

// Palette cell 1 to 16 in a row inside GroupBox2, and the colour number above each.
constexpr QRect CellPlace(int cell) {
    return {8 + 40 * (cell - 1), 26, 41, 21};
}
constexpr QRect CellNumberPlace(int cell) {
    return {12 + 40 * (cell - 1), 13, 33, 12};
}

}  // namespace kestrane::app
