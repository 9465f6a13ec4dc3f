#include "cli/CliReasons.h"

namespace kestrane::cli {

namespace {

#define KESTRANE_WORDS(id) static_cast<uint16_t>(CliReason::id), #id

constexpr ReasonWords Words[] = {
    {KESTRANE_WORDS(PaletteFileNotWords),
     "it is {1} {1:byte|bytes} long; a palette file holds 2 to 64 bytes, two for each colour"},
    {KESTRANE_WORDS(PixelMapEmpty),
     "it is empty; a pixel map holds 35840 bytes, or 36352 with palette lines"},
};
#undef KESTRANE_WORDS

static_assert(WordsFollowCodes(Words, static_cast<size_t>(CliReason::Count)),
              "the words must follow CliReason");

}  // namespace

constinit const ErrorDomain CliErrors{"CliReason", Words};

}  // namespace kestrane::cli
