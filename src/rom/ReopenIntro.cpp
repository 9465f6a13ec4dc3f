#include "rom/ReopenIntro.h"

#include "rom/InstalledIntro.h"
#include "util/HexText.h"

namespace kestrane {

std::optional<OpenedRom> OpenInstalledIntro(const std::filesystem::path& romPath) {
    OpenedRom rom = OpenRom(romPath);
    const std::optional<int64_t> at = FindInstalledIntro(rom.RomPath);
    if (!at) return std::nullopt;
    rom.RomSize = *at;
    rom.RomSizeSwapped = Swap32(static_cast<uint32_t>(*at));
    return rom;
}

}  // namespace kestrane
