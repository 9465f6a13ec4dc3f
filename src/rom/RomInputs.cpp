#include "rom/RomInputs.h"

#include "rom/RomReasons.h"
#include "rom/intro/IntroBlock.h"
#include "util/FileIo.h"

namespace kestrane {

void CheckPayloadSize(std::span<const uint8_t> payload, const std::filesystem::path& file) {
    const auto size = static_cast<int64_t>(payload.size());
    if (PayloadTooShort(size)) throw ShortPayloadFileError(size, file);
}

Error ShortPayloadFileError(int64_t payloadSize, const std::filesystem::path& file) {
    return Error(ErrorKind::WrongInput, RomReason::PayloadFileTooShort,
                 {.file = PathText(file), .number1 = payloadSize, .number2 = MinPayloadSize});
}

}  // namespace kestrane
