#include "rom/ReopenIntro.h"

#include "rom/InstalledIntro.h"
#include "rom/IntroBlock.h"
#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane {

IntroParameters ParametersOfBytes(uint8_t speedByte, uint8_t rewindByte) {
    return {speedByte & 0xF0, rewindByte == RewindOn};
}

std::optional<ReopenedRom> OpenInstalledIntro(const std::filesystem::path& romPath) {
    const OpenedRom opened = OpenRom(romPath);
    return OpenInstalledIntro(opened.RomPath, ReadWholeFile(opened.RomPath));
}

std::optional<ReopenedRom> OpenInstalledIntro(const std::filesystem::path& romPath,
                                              std::span<const uint8_t> image) {
    ReopenedRom rom{OpenRom(romPath), {}, 1};
    const std::optional<int64_t> at = FindInstalledIntro(image);
    if (!at) return std::nullopt;
    if (const std::optional<CutIntro> cut = CutShortIntro(image, *at)) {
        throw Error(ErrorKind::Corrupt, ErrorReason::IntroCutShort,
                    {.file = PathText(romPath), .number1 = *at, .number2 = cut->held, .number3 = cut->length});
    }
    rom.RomSize = *at;
    rom.RomSizeSwapped = Swap32(static_cast<uint32_t>(*at));
    // The mark at the intro's offset 928 lies past both bytes, so they are in the image.
    rom.Parameters = ParametersOfBytes(ReadU8(image, *at + SpeedOffset), ReadU8(image, *at + RewindOffset));
    const std::optional<PaletteLines> lines = ReadPictureLines(image, *at);
    rom.PictureLines = lines ? LinesInUse(*lines) : 1;
    return rom;
}

}  // namespace kestrane
