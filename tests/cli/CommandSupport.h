// What the command-line tests of the auto palette share: a folder with a ROM image, a
// payload and a picture, the screen the intro draws read back from a ROM image, and the
// check that a refused command writes nothing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RomFixtures.h"
#include "picture/Bitmap.h"
#include "util/FileIo.h"

namespace kestrane::cli {

// The screen the intro draws from a ROM image, written from the layout alone,
// independently of the code that builds pixel maps: the tiles at PictureOffset, 40 to a
// row of tiles, each 8 rows of 4 bytes with the left pixel in the high nibble, coloured
// through line 0's words at PaletteOffset. With "KPL4", version 1 behind the 35840 bytes
// of tiles, tile n takes line (byte 102 + n / 4 >> 6 - 2 (n % 4)) & 3 of the extension,
// lines 1 to 3 are the 48 words from extension offset 6, and entry 0 of any line shows
// line 0's entry 0.
Bitmap ScreenFromRom(const Bytes& image, int64_t introStart);

// A folder holding game.bin (the test ROM image), intro.dll (a payload as long as a real
// intro block, so that the picture area lies inside it) and title.bmp.
class CommandFolder : public ::testing::Test {
  protected:
    void WriteFiles(const Bitmap& title);
    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Runs each case, its file names (the arguments with a dot) taken in the folder: each
    // exits with status (ExitUsage: with its usage text; ExitError: with one line) and
    // leaves game.bin as it was, with no title.bin or p.kstpal written.
    void ExpectEachRefused(const std::vector<std::vector<std::string>>& cases, int status);

    fixtures::TempFolder folder;
};

}  // namespace kestrane::cli
