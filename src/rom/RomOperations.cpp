#include "rom/RomOperations.h"

#include <algorithm>
#include <system_error>

#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/HexText.h"

namespace kestrane {

namespace fs = std::filesystem;

namespace {

// Reads one input file through a plan of its own.
Bytes ReadInput(const fs::path& file, const InputRole& role) {
    WritePlan plan;
    const WritePlan::Input input = plan.AddInput(file, role);
    return plan.Take(input);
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

void CheckPayloadSize(std::span<const uint8_t> payload, const fs::path& file) {
    const auto size = static_cast<int64_t>(payload.size());
    if (PayloadTooShort(size)) throw ShortPayloadFileError(size, file);
}

Error ShortPayloadFileError(int64_t payloadSize, const fs::path& file) {
    return Error(ErrorKind::WrongInput, ErrorReason::PayloadFileTooShort,
                 {.file = PathText(file), .number1 = payloadSize, .number2 = MinPayloadSize});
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

}  // namespace kestrane
