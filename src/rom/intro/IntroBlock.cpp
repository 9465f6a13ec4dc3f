#include "rom/intro/IntroBlock.h"

#include <algorithm>
#include <string>

#include "rom/intro/IntroReasons.h"
#include "util/ByteAccess.h"
#include "util/HexText.h"

namespace kestrane {

namespace {

std::optional<Error> NoResetVector(std::span<const uint8_t> image) {
    if (FitsIn(ResetVectorPosition, 4, image.size())) return std::nullopt;
    return Error(ErrorKind::WrongInput, IntroReason::NoResetVector,
                 {.number1 = static_cast<int64_t>(image.size())});
}

}  // namespace

void RequireIntroPosition(int64_t introStart) {
    if (introStart < 0) {
        ThrowInternal("the intro position " + std::to_string(introStart) + " is not valid");
    }
    // The 68000 cannot execute code at an odd address.
    if (introStart % 2 != 0) {
        ThrowInternal("the intro block must start at an even position, not " + std::to_string(introStart));
    }
}

void RequireIntroBlock(std::span<const uint8_t> image, int64_t introStart) {
    RequireIntroPosition(introStart);
    if (!FitsIn(introStart, MinPayloadSize, image.size())) {
        throw Error(ErrorKind::WrongInput, IntroReason::NoIntroBlockAt,
                    {.number1 = introStart, .number2 = static_cast<int64_t>(image.size())});
    }
}

std::optional<Error> InsertRefusal(std::span<const uint8_t> image, int64_t introStart, int64_t payloadSize) {
    RequireIntroPosition(introStart);
    if (std::optional<Error> refusal = NoResetVector(image)) return refusal;
    const auto size = static_cast<int64_t>(image.size());
    if (size != introStart && size + 1 != introStart) {
        return Error(ErrorKind::WrongInput, IntroReason::RomLengthChanged, {.number1 = size, .number2 = introStart});
    }
    const int64_t blockEnd = introStart + std::max(payloadSize, IntroBlockSpan);
    if (blockEnd > CartridgeWindow) {
        return Error(ErrorKind::TooBig, IntroReason::IntroEndsPastWindow, {.number1 = blockEnd});
    }
    return std::nullopt;
}

bool PayloadTooShort(int64_t payloadSize) {
    return payloadSize < MinPayloadSize;
}

Error ShortPayloadError(int64_t payloadSize) {
    return Error(ErrorKind::WrongInput, IntroReason::PayloadTooShort,
                 {.number1 = payloadSize, .number2 = MinPayloadSize});
}

void InsertIntroBlock(Bytes& image, int64_t introStart, std::span<const uint8_t> payload) {
    WriteU8(image, StackPointerHighByte, 0x00);
    if (static_cast<int64_t>(image.size()) < introStart) image.push_back(0xFF);
    image.insert(image.end(), payload.begin(), payload.end());
    const uint32_t resetVector = ReadBE32(image, ResetVectorPosition);
    WriteBE32(image, introStart + VectorCopyOffset, resetVector);
}

void ApplyIntroPointer(Bytes& image, int64_t introStart) {
    if (std::optional<Error> refusal = NoResetVector(image)) throw *refusal;
    RequireIntroBlock(image, introStart);
    if (introStart + MinPayloadSize > CartridgeWindow) {
        throw Error(ErrorKind::TooBig, IntroReason::IntroPastWindow, {.number1 = introStart});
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

}  // namespace kestrane
