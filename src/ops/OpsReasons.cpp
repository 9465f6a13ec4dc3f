#include "ops/OpsReasons.h"

namespace kestrane {

namespace {

#define KESTRANE_WORDS(id) static_cast<uint16_t>(OpsReason::id), #id

constexpr ReasonWords Words[] = {
    {KESTRANE_WORDS(IntroAlreadyThere), "it already carries the intro at {x1}"},
    {KESTRANE_WORDS(NoIntroInstalled),
     "No intro installed in \"{file}\": its reset vector does not point at a Kestrane intro.", NamesFile},
    {KESTRANE_WORDS(NoIntroBlockInFile),
     "There is no intro block at {x1} in \"{file}\": the file is only {2} {2:byte|bytes} long.", NamesFile},
    {KESTRANE_WORDS(NoIntroFound), "No intro found in \"{file}\": its reset vector does not point at one.",
     NamesFile},
    {KESTRANE_WORDS(RomCheckRefused), "{file}: {cause}", NamesFile},
};
#undef KESTRANE_WORDS

static_assert(WordsFollowCodes(Words, static_cast<size_t>(OpsReason::Count)),
              "the words must follow OpsReason");

}  // namespace

constinit const ErrorDomain OpsErrors{"OpsReason", Words};

}  // namespace kestrane
