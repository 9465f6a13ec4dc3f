#include "rom/RomOperations.h"

#include <algorithm>
#include <system_error>

#include "palette/LineExtension.h"
#include "rom/IntroBlock.h"
#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/HexText.h"

namespace kestrane {

static_assert(PaletteSize == PaletteLineSize && PaletteAreaSize == PaletteAreaBytes,
              "the intro block holds palette line 0 in the palette area that palette files carry");

namespace fs = std::filesystem;

namespace {

void RequireIntroPosition(int64_t introStart) {
    if (introStart < 0) {
        ThrowInternal("the intro position " + std::to_string(introStart) + " is not valid");
    }
    // The 68000 cannot execute code at an odd address.
    if (introStart % 2 != 0) {
        ThrowInternal("the intro block must start at an even position, not " + std::to_string(introStart));
    }
}

void RequireResetVector(std::span<const uint8_t> image) {
    if (!FitsIn(ResetVectorPosition, 4, image.size())) {
        throw Error(ErrorKind::WrongInput, ErrorReason::NoResetVector,
                    {.number1 = static_cast<int64_t>(image.size())});
    }
}

// Every operation on an installed intro needs at least the fields up to the palette area's end.
void RequireIntroBlock(std::span<const uint8_t> image, int64_t introStart) {
    RequireIntroPosition(introStart);
    if (!FitsIn(introStart, MinPayloadSize, image.size())) {
        throw Error(ErrorKind::WrongInput, ErrorReason::NoIntroBlockAt,
                    {.number1 = introStart, .number2 = static_cast<int64_t>(image.size())});
    }
}

}  // namespace

OpenedRom OpenRom(const fs::path& romPath) {
    OpenedRom rom;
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

void ApplyInsertIntro(Bytes& image, int64_t introStart, std::span<const uint8_t> payload) {
    RequireIntroPosition(introStart);
    RequireResetVector(image);
    const auto size = static_cast<int64_t>(image.size());
    if (size != introStart && size + 1 != introStart) {
        throw Error(ErrorKind::WrongInput, ErrorReason::RomLengthChanged,
                    {.number1 = size, .number2 = introStart});
    }
    const auto payloadSize = static_cast<int64_t>(payload.size());
    if (payloadSize < MinPayloadSize) {
        throw Error(ErrorKind::WrongInput, ErrorReason::PayloadTooShort,
                    {.number1 = payloadSize, .number2 = MinPayloadSize});
    }
    const int64_t blockEnd = introStart + std::max(payloadSize, IntroBlockSpan);
    if (blockEnd > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, ErrorReason::IntroEndsPastWindow, {.number1 = blockEnd});
    }

    WriteU8(image, StackPointerHighByte, 0x00);
    if (size < introStart) image.push_back(0xFF);
    image.insert(image.end(), payload.begin(), payload.end());
    const uint32_t resetVector = ReadBE32(image, ResetVectorPosition);
    WriteBE32(image, introStart + VectorCopyOffset, resetVector);
}

void ApplyIntroPointer(Bytes& image, int64_t introStart) {
    RequireResetVector(image);
    RequireIntroBlock(image, introStart);
    if (introStart + MinPayloadSize > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, ErrorReason::IntroPastWindow, {.number1 = introStart});
    }
    WriteBE32(image, ResetVectorPosition, static_cast<uint32_t>(introStart));
}

void ApplyIntroPointer(Bytes& image, int64_t introStart, uint64_t introStartSwapped) {
    const auto swapped = static_cast<uint32_t>(introStartSwapped);
    if ((introStartSwapped >> 32) != 0 || Swap32(swapped) != static_cast<uint32_t>(introStart)) {
        ThrowInternal("the swapped intro start " + std::to_string(introStartSwapped) + " is not " +
                      std::to_string(introStart) + " byte-swapped");
    }
    ApplyIntroPointer(image, introStart);
    WriteLE32(image, ResetVectorPosition, swapped);
}

void ApplyIntroSpeed(Bytes& image, int64_t introStart, int speed) {
    if (speed < 0 || speed > 256 || speed % 16 != 0) {
        throw Error(ErrorKind::WrongInput, ErrorReason::SpeedInvalid, {.number1 = speed});
    }
    RequireIntroBlock(image, introStart);
    // 256 stores its low byte, the same byte as 0.
    WriteU8(image, introStart + SpeedOffset, static_cast<uint8_t>(speed % 256));
}

void ApplyAutoRewind(Bytes& image, int64_t introStart, bool autoRewind) {
    RequireIntroBlock(image, introStart);
    WriteU8(image, introStart + RewindOffset, autoRewind ? RewindOn : RewindOff);
}

void ApplyIntroParameters(Bytes& image, int64_t introStart, int speed, bool autoRewind) {
    ApplyIntroSpeed(image, introStart, speed);  // validates everything before the first byte changes
    ApplyAutoRewind(image, introStart, autoRewind);
}

void ApplyPaletteWords(Bytes& image, int64_t introStart, const PaletteLine& words) {
    RequireIntroBlock(image, introStart);
    for (size_t i = 0; i < words.size(); ++i) {
        // The byte-swapped word written lowest byte first: the colour word high byte first.
        const auto swapped = static_cast<uint16_t>(Swap16(words[i]));
        WriteLE16(image, introStart + PaletteOffset + 2 * static_cast<int64_t>(i), swapped);
    }
}

void ApplyPaletteFile(Bytes& image, int64_t introStart, std::span<const uint8_t> paletteFile) {
    if (static_cast<int64_t>(paletteFile.size()) > PaletteAreaSize) {
        throw Error(ErrorKind::TooBig, ErrorReason::PaletteFileTooLarge,
                    {.number1 = static_cast<int64_t>(paletteFile.size())});
    }
    RequireIntroBlock(image, introStart);
    CopyInto(image, introStart + PaletteOffset, paletteFile);
}

void ApplyPicture(Bytes& image, int64_t introStart, std::span<const uint8_t> pixelMap) {
    const auto length = static_cast<int64_t>(pixelMap.size());
    if (length > PictureAreaLimit) {
        throw Error(ErrorKind::TooBig, ErrorReason::PixelMapTooLarge, {.number1 = length});
    }
    // A map that carries the lines' mark but stops short of the whole extension would show its
    // tiles with the rest of the old picture's lines.
    const bool carriesLines = HasLineExtensionMark(pixelMap, LineExtensionOffset);
    if (carriesLines && length != LinePixelMapSize) {
        throw Error(ErrorKind::WrongInput, ErrorReason::PixelMapLinesCut, {.number1 = length});
    }
    RequireIntroBlock(image, introStart);
    const int64_t end = introStart + PictureOffset + length;
    if (end > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, ErrorReason::PictureEndsPastWindow, {.number1 = end});
    }
    if (static_cast<int64_t>(image.size()) < end) image.resize(static_cast<size_t>(end), 0x00);
    CopyInto(image, introStart + PictureOffset, pixelMap);
    // A picture of one line must not show with the lines of the picture it replaces, nor a
    // map whose last bytes begin the mark finish it with the old one's.
    const int64_t mark = introStart + PictureOffset + LineExtensionOffset;
    if (!carriesLines && HasLineExtensionMark(image, mark)) {
        for (size_t i = 0; i < LineExtensionMark.size(); ++i)
            WriteU8(image, mark + static_cast<int64_t>(i), 0);
    }
}

PaletteLine ReadPaletteLine(std::span<const uint8_t> image, int64_t introStart) {
    RequireIntroBlock(image, introStart);
    return PaletteLineOfBytes(SliceOf(image, introStart + PaletteOffset, PaletteSize));
}

std::optional<PaletteLines> ReadPictureLines(std::span<const uint8_t> image, int64_t introStart) {
    const int64_t start = introStart + PictureOffset + LineExtensionOffset;
    if (!FitsIn(start, LineExtensionSize, image.size())) return std::nullopt;
    return DecodeLineExtension(SliceOf(image, start, LineExtensionSize));
}

PaletteArea ReadPaletteArea(std::span<const uint8_t> image, int64_t introStart) {
    RequireIntroBlock(image, introStart);
    PaletteArea bytes{};
    const auto source = SliceOf(image, introStart + PaletteOffset, PaletteAreaSize);
    std::copy(source.begin(), source.end(), bytes.begin());
    return bytes;
}

void CheckPayloadSize(std::span<const uint8_t> payload, const fs::path& file) {
    if (static_cast<int64_t>(payload.size()) < MinPayloadSize) {
        throw Error(ErrorKind::WrongInput, ErrorReason::PayloadFileTooShort,
                    {.file = PathText(file),
                     .number1 = static_cast<int64_t>(payload.size()),
                     .number2 = MinPayloadSize});
    }
}

void EditRomImage(WritePlan& plan, WritePlan::Input rom, WritePlan::Output output, const fs::path& romPath,
                  const std::function<void(Bytes&)>& edit) {
    Bytes image = plan.Take(rom);
    try {
        edit(image);
    } catch (const Error& error) {
        throw error.Within(ErrorAction::Change, PathText(romPath));
    }
    plan.Set(output, std::move(image));
}

bool PictureSizeAllowed(int64_t pictureSize) {
    return pictureSize <= PictureAreaLimit;
}

}  // namespace kestrane
