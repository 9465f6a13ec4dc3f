#include "rom/MeasuredRom.h"

#include <system_error>

#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane {

namespace fs = std::filesystem;

MeasuredRom MeasureRom(const fs::path& romPath) {
    MeasuredRom rom;
    std::error_code ec;
    rom.RomPath = fs::absolute(romPath, ec);
    if (ec) rom.RomPath = romPath;
    rom.RomFileName = FileNameText(rom.RomPath);
    const int64_t size = FileSizeOf(rom.RomPath);
    // An odd-sized image gets one filler byte: the intro must start at an even address.
    rom.RomSize = size < 0 ? -1 : size + (size % 2);
    rom.RomSizeSwapped = Swap32(static_cast<uint32_t>(rom.RomSize));
    return rom;
}

}  // namespace kestrane
