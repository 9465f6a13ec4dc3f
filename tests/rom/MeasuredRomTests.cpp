// A ROM image's name, place and size, measured without opening it.

#include <gtest/gtest.h>

#include "RomFixtures.h"
#include "rom/MeasuredRom.h"

namespace kestrane {
namespace {

using fixtures::MakeTestRom;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

TEST(MeasuredRom, MeasuresWithoutOpening) {
    TempFolder folder;
    WriteTestFile(folder / "game.bin", MakeTestRom());
    WriteTestFile(folder / "odd.bin", MakeTestRom(0x80001));
    const MeasuredRom rom = MeasureRom(folder / "game.bin");
    EXPECT_EQ(rom.RomFileName, "game.bin");
    EXPECT_TRUE(rom.RomPath.is_absolute());
    EXPECT_EQ(rom.RomSize, 0x80000);
    EXPECT_EQ(rom.RomSizeSwapped, 0x00000800u);
    EXPECT_EQ(MeasureRom(folder / "odd.bin").RomSize, 0x80002);
    EXPECT_EQ(MeasureRom(folder / "none.bin").RomSize, -1);
}

}  // namespace
}  // namespace kestrane
