// Writes the intro program's offsets as the assembler's .equ lines, from the layout table
// Kestrane reads and writes the intro block by (src/rom/intro/IntroLayout.h), so the program
// cannot place a field where Kestrane does not look for it.
//
// Usage: kestrane-intro-layout OUTPUT.inc

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "rom/intro/IntroLayout.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrane-intro-layout OUTPUT.inc\n");
        return 2;
    }
    using namespace kestrane;
    std::string text = "| Written by kestrane-intro-layout from the intro block's layout table.\n";
    auto equ = [&text](std::string_view name, int64_t value) {
        text += "        .equ    " + std::string(name) + ", " + std::to_string(value) + "\n";
    };
    for (const IntroFieldRow& row : IntroLayout) {
        if (!row.equName.empty()) equ(row.equName, row.offset);
    }
    equ("PictureAreaSize", PictureAreaLimit);
    equ("PictureTiles", PictureTileCount);
    equ("ExtensionLines", LineExtensionLinesOffset);
    equ("ExtensionTileLines", LineExtensionTilesOffset);
    equ("MoreColoursExtension", MoreColoursExtensionVersion);
    equ("MoreColoursVersion", MoreColoursPartVersion);
    equ("MoreColoursFlags", MoreColoursFlagsOffset);
    equ("MoreColoursPriorities", MoreColoursPriorityOffset);
    equ("MoreColoursRows", MoreColoursRowsOffset);
    equ("MoreColoursRowSize", MoreColoursRowSize);
    equ("MoreColoursBlockLength", MoreColoursBlockLength);
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "kestrane-intro-layout: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
