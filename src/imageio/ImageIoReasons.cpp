#include "imageio/ImageIoReasons.h"

namespace kestrane {

namespace {

#define KESTRANE_WORDS(id) static_cast<uint16_t>(ImageIoReason::id), #id

constexpr ReasonWords Words[] = {
    {KESTRANE_WORDS(PngFailed), "Cannot make the PNG file: {text}."},
};
#undef KESTRANE_WORDS

static_assert(WordsFollowCodes(Words, static_cast<size_t>(ImageIoReason::Count)),
              "the words must follow ImageIoReason");

}  // namespace

constinit const ErrorDomain ImageIoErrors{"ImageIoReason", Words};

}  // namespace kestrane
