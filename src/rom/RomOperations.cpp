#include "rom/RomOperations.h"

#include <algorithm>
#include <system_error>

#include "picture/LineExtension.h"
#include "rom/IntroBlock.h"
#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/HexText.h"

namespace kestrane {

namespace fs = std::filesystem;

namespace {

void RequireIntroPosition(int64_t romSize) {
    if (romSize < 0) {
        ThrowInternal("the intro position " + std::to_string(romSize) + " is not valid");
    }
    // The 68000 cannot execute code at an odd address.
    if (romSize % 2 != 0) {
        ThrowInternal("the intro block must start at an even position, not " + std::to_string(romSize));
    }
}

void RequireResetVector(std::span<const uint8_t> image) {
    if (!FitsIn(ResetVectorPosition, 4, image.size())) {
        throw Error(ErrorKind::WrongInput, ErrorReason::NoResetVector,
                    {.number1 = static_cast<int64_t>(image.size())});
    }
}

// Every operation on an installed intro needs at least the fields up to the palette area's end.
void RequireIntroBlock(std::span<const uint8_t> image, int64_t romSize) {
    RequireIntroPosition(romSize);
    if (!FitsIn(romSize, MinPayloadSize, image.size())) {
        throw Error(ErrorKind::WrongInput, ErrorReason::NoIntroBlockAt,
                    {.number1 = romSize, .number2 = static_cast<int64_t>(image.size())});
    }
}

// Reads one input file through a plan of its own.
Bytes ReadInput(const fs::path& file, const InputRole& role) {
    WritePlan plan;
    const WritePlan::Input input = plan.AddInput(file, role);
    return plan.Take(input);
}

// Reads the ROM image and runs read on it; errors of read come back naming the file.
template <typename Result, typename Read>
Result ReadFromRom(const fs::path& rom, Read read) {
    const Bytes image = ReadInput(rom, RomImageRole);
    try {
        return read(std::span<const uint8_t>(image));
    } catch (const Error& error) {
        throw error.Within(ErrorAction::ReadIntro, FileNameText(rom));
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

void ApplyInsertIntro(Bytes& image, int64_t romSize, std::span<const uint8_t> payload) {
    RequireIntroPosition(romSize);
    RequireResetVector(image);
    const auto size = static_cast<int64_t>(image.size());
    if (size != romSize && size + 1 != romSize) {
        throw Error(ErrorKind::WrongInput, ErrorReason::RomLengthChanged, {.number1 = size, .number2 = romSize});
    }
    const auto payloadSize = static_cast<int64_t>(payload.size());
    if (payloadSize < MinPayloadSize) {
        throw Error(ErrorKind::WrongInput, ErrorReason::PayloadTooShort,
                    {.number1 = payloadSize, .number2 = MinPayloadSize});
    }
    const int64_t blockEnd = romSize + std::max(payloadSize, IntroBlockSpan);
    if (blockEnd > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, ErrorReason::IntroEndsPastWindow, {.number1 = blockEnd});
    }

    WriteU8(image, StackPointerHighByte, 0x00);
    if (size < romSize) image.push_back(0xFF);
    image.insert(image.end(), payload.begin(), payload.end());
    const uint32_t resetVector = ReadBE32(image, ResetVectorPosition);
    WriteBE32(image, romSize + VectorCopyOffset, resetVector);
}

void ApplyIntroPointer(Bytes& image, int64_t romSize) {
    RequireResetVector(image);
    RequireIntroBlock(image, romSize);
    if (romSize + MinPayloadSize > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, ErrorReason::IntroPastWindow, {.number1 = romSize});
    }
    WriteBE32(image, ResetVectorPosition, static_cast<uint32_t>(romSize));
}

void ApplyIntroPointer(Bytes& image, int64_t romSize, uint64_t romSizeSwapped) {
    const auto swapped = static_cast<uint32_t>(romSizeSwapped);
    if ((romSizeSwapped >> 32) != 0 || Swap32(swapped) != static_cast<uint32_t>(romSize)) {
        ThrowInternal("the swapped ROM size " + std::to_string(romSizeSwapped) + " is not " +
                      std::to_string(romSize) + " byte-swapped");
    }
    ApplyIntroPointer(image, romSize);
    WriteLE32(image, ResetVectorPosition, swapped);
}

void ApplyIntroSpeed(Bytes& image, int64_t romSize, int speed) {
    if (speed < 0 || speed > 256 || speed % 16 != 0) {
        throw Error(ErrorKind::WrongInput, ErrorReason::SpeedInvalid, {.number1 = speed});
    }
    RequireIntroBlock(image, romSize);
    // 256 stores its low byte, the same byte as 0.
    WriteU8(image, romSize + SpeedOffset, static_cast<uint8_t>(speed % 256));
}

void ApplyAutoRewind(Bytes& image, int64_t romSize, bool autoRewind) {
    RequireIntroBlock(image, romSize);
    WriteU8(image, romSize + RewindOffset, autoRewind ? RewindOn : RewindOff);
}

void ApplyIntroParameters(Bytes& image, int64_t romSize, int speed, bool autoRewind) {
    ApplyIntroSpeed(image, romSize, speed);  // validates everything before the first byte changes
    ApplyAutoRewind(image, romSize, autoRewind);
}

void ApplyPaletteWords(Bytes& image, int64_t romSize, const PaletteWords& words) {
    RequireIntroBlock(image, romSize);
    for (size_t i = 0; i < words.size(); ++i) {
        // The byte-swapped word written lowest byte first: the colour word high byte first.
        const auto swapped = static_cast<uint16_t>(Swap16(words[i]));
        WriteLE16(image, romSize + PaletteOffset + 2 * static_cast<int64_t>(i), swapped);
    }
}

void ApplyPaletteFile(Bytes& image, int64_t romSize, std::span<const uint8_t> paletteFile) {
    if (static_cast<int64_t>(paletteFile.size()) > PaletteAreaSize) {
        throw Error(ErrorKind::TooBig, ErrorReason::PaletteFileTooLarge,
                    {.number1 = static_cast<int64_t>(paletteFile.size())});
    }
    RequireIntroBlock(image, romSize);
    CopyInto(image, romSize + PaletteOffset, paletteFile);
}

void ApplyPicture(Bytes& image, int64_t romSize, std::span<const uint8_t> pixelMap) {
    const auto length = static_cast<int64_t>(pixelMap.size());
    if (length > PictureAreaLimit) {
        throw Error(ErrorKind::TooBig, ErrorReason::PixelMapTooLarge, {.number1 = length});
    }
    RequireIntroBlock(image, romSize);
    const int64_t end = romSize + PictureOffset + length;
    if (end > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, ErrorReason::PictureEndsPastWindow, {.number1 = end});
    }
    if (static_cast<int64_t>(image.size()) < end) image.resize(static_cast<size_t>(end), 0x00);
    CopyInto(image, romSize + PictureOffset, pixelMap);
    // A picture of one line must not show with the lines of the picture it replaces.
    const int64_t mark = romSize + PictureOffset + PixelMapSize;
    if (length <= PixelMapSize && HasLineExtensionMark(image, mark)) {
        for (size_t i = 0; i < LineExtensionMark.size(); ++i)
            WriteU8(image, mark + static_cast<int64_t>(i), 0);
    }
}

PaletteBytes ReadPaletteBytes(std::span<const uint8_t> image, int64_t romSize) {
    RequireIntroBlock(image, romSize);
    PaletteBytes bytes{};
    const auto source = SliceOf(image, romSize + PaletteOffset, PaletteSize);
    std::copy(source.begin(), source.end(), bytes.begin());
    return bytes;
}

std::optional<PaletteLines> ReadPictureLines(std::span<const uint8_t> image, int64_t romSize) {
    const int64_t start = romSize + PictureOffset + PixelMapSize;
    if (!FitsIn(start, LineExtensionSize, image.size())) return std::nullopt;
    return DecodeLineExtension(SliceOf(image, start, LineExtensionSize));
}

PaletteArea ReadPaletteArea(std::span<const uint8_t> image, int64_t romSize) {
    RequireIntroBlock(image, romSize);
    PaletteArea bytes{};
    const auto source = SliceOf(image, romSize + PaletteOffset, PaletteAreaSize);
    std::copy(source.begin(), source.end(), bytes.begin());
    return bytes;
}

void CheckPayloadSize(std::span<const uint8_t> payload, const fs::path& file) {
    if (static_cast<int64_t>(payload.size()) < MinPayloadSize) {
        throw Error(ErrorKind::WrongInput, ErrorReason::PayloadFileTooShort,
                    {.file = FileNameText(file),
                     .number1 = static_cast<int64_t>(payload.size()),
                     .number2 = MinPayloadSize});
    }
}

Bytes ReadPayloadFile(const fs::path& payload) {
    Bytes bytes = ReadInput(payload, PayloadRole);
    CheckPayloadSize(bytes, payload);
    return bytes;
}

Bytes ReadPaletteFile(const fs::path& file) {
    return ReadInput(file, PaletteFileRole);
}

Bytes ReadPixelMapFile(const fs::path& file) {
    return ReadInput(file, PixelMapRole);
}

void EditRomImage(WritePlan& plan, WritePlan::Input rom, WritePlan::Output output, const fs::path& romPath,
                  const std::function<void(Bytes&)>& edit) {
    Bytes image = plan.Take(rom);
    try {
        edit(image);
    } catch (const Error& error) {
        throw error.Within(ErrorAction::Change, FileNameText(romPath));
    }
    plan.Set(output, std::move(image));
}

namespace {

// One ROM image edited in place, with one more input read first (a payload, palette
// file or pixel map): every file is checked before the first is read.
void EditWithInput(const fs::path& rom, const fs::path& file, const InputRole& role,
                   const std::function<void(const Bytes&, Bytes&)>& edit,
                   const std::function<void(const Bytes&)>& checkInput = {}) {
    WritePlan plan;
    const WritePlan::Input image = plan.AddInput(rom, RomImageRole);
    const WritePlan::Input extra = plan.AddInput(file, role);
    const WritePlan::Output output = plan.AddOutput(rom, image);
    plan.Check();
    const Bytes bytes = plan.Take(extra);
    if (checkInput) checkInput(bytes);
    EditRomImage(plan, image, output, rom, [&](Bytes& target) { edit(bytes, target); });
    plan.Commit();
}

}  // namespace

PaletteBytes InsertIntro(const fs::path& rom, int64_t romSize, const fs::path& payload) {
    PaletteBytes palette{};
    EditWithInput(
        rom, payload, PayloadRole,
        [&](const Bytes& bytes, Bytes& image) {
            ApplyInsertIntro(image, romSize, bytes);
            palette = ReadPaletteBytes(image, romSize);
        },
        [&](const Bytes& bytes) { CheckPayloadSize(bytes, payload); });
    return palette;
}

void InsertIntroPointer(const fs::path& rom, int64_t romSize, uint64_t romSizeSwapped) {
    ModifyRomFile(rom, [&](Bytes& image) { ApplyIntroPointer(image, romSize, romSizeSwapped); });
}

void SaveIntroParameters(const fs::path& rom, int64_t romSize, int speed, bool autoRewind) {
    ModifyRomFile(rom, [&](Bytes& image) { ApplyIntroParameters(image, romSize, speed, autoRewind); });
}

PaletteBytes ReadPalette(const fs::path& rom, int64_t romSize) {
    return ReadFromRom<PaletteBytes>(
        rom, [&](std::span<const uint8_t> image) { return ReadPaletteBytes(image, romSize); });
}

void SavePalette(const fs::path& rom, int64_t romSize, const PaletteWords& words) {
    ModifyRomFile(rom, [&](Bytes& image) { ApplyPaletteWords(image, romSize, words); });
}

void ExportPalette(const fs::path& rom, int64_t romSize, const fs::path& file, const std::vector<KeptFile>& kept) {
    WritePlan plan;
    plan.Protect(kept);
    const WritePlan::Input image = plan.AddInput(rom, RomImageRole);
    const WritePlan::Output output = plan.AddOutput(file);
    plan.Check();
    PaletteArea area;
    try {
        area = ReadPaletteArea(plan.Read(image), romSize);
    } catch (const Error& error) {
        throw error.Within(ErrorAction::ReadIntro, FileNameText(rom));
    }
    plan.Set(output, Bytes(area.begin(), area.end()));
    plan.Commit();
}

void ImportPalette(const fs::path& rom, int64_t romSize, const fs::path& file) {
    EditWithInput(rom, file, PaletteFileRole,
                  [&](const Bytes& bytes, Bytes& image) { ApplyPaletteFile(image, romSize, bytes); });
}

void InsertPicture(const fs::path& rom, int64_t romSize, const fs::path& pixelMap) {
    EditWithInput(rom, pixelMap, PixelMapRole,
                  [&](const Bytes& bytes, Bytes& image) { ApplyPicture(image, romSize, bytes); });
}

bool PictureSizeAllowed(int64_t pictureSize) {
    return pictureSize <= PictureAreaLimit;
}

void ModifyRomFile(const fs::path& rom, const std::function<void(Bytes&)>& edit) {
    ModifyRomFileInto(rom, rom, edit);
}

void ModifyRomFileInto(const fs::path& source, const fs::path& target,
                       const std::function<void(Bytes&)>& edit) {
    WritePlan plan;
    const WritePlan::Input image = plan.AddInput(source, RomImageRole);
    const WritePlan::Output output = plan.AddOutput(target, image);
    plan.Check();
    EditRomImage(plan, image, output, source, edit);
    plan.Commit();
}

}  // namespace kestrane
