#include "rom/RomInputs.h"

#include "rom/RomReasons.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/MoreColoursPart.h"
#include "util/FileIo.h"
#include "util/UtilReasons.h"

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

namespace kestrane {

bool IsOverlongPixelMap(std::span<const uint8_t> pixelMap) {
    return static_cast<int64_t>(pixelMap.size()) > PictureAreaLimit && !CarriesMoreColoursPart(pixelMap);
}

void RefuseLongPixelMap(std::span<const uint8_t> pixelMap, const std::filesystem::path& file) {
    if (IsOverlongPixelMap(pixelMap)) {
        throw Error(ErrorKind::TooBig, ErrorAction::UseAs, UtilReason::TooLargeForRole,
                    {.file = PathText(file), .role = FileRole::PixelMap, .number1 = PictureAreaLimit});
    }
}

Error PixelMapLimitError(const Error& error) {
    if (error.reason() != UtilReason::TooLargeForRole || error.facts().role != FileRole::PixelMap) return error;
    ErrorFacts facts = error.facts();
    facts.number1 = PictureAreaLimit;
    return Error(error.kind(), error.action(), error.reason(), std::move(facts));
}

}  // namespace kestrane
