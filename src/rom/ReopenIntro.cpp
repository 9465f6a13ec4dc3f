#include "rom/ReopenIntro.h"

#include "rom/InstalledIntro.h"
#include "rom/IntroBlock.h"
#include "util/ByteAccess.h"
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

IntroParameters ReadIntroParameters(const std::filesystem::path& romPath, int64_t romSize) {
    const Bytes image = ReadWholeFile(romPath);
    IntroParameters parameters;
    parameters.Speed = ReadU8(image, romSize + SpeedOffset) & 0xF0;
    parameters.AutoRewind = ReadU8(image, romSize + RewindOffset) == RewindOn;
    return parameters;
}

}  // namespace kestrane
