#include "rom/RomReasons.h"

namespace kestrane {

namespace {

#define KESTRANE_WORDS(id) static_cast<uint16_t>(RomReason::id), #id

constexpr ReasonWords Words[] = {
    {KESTRANE_WORDS(PayloadNotFound),
     "The intro payload \"int.dll\" was not found beside the program or in its data folder."},
    {KESTRANE_WORDS(PayloadFileTooShort),
     "Cannot use \"{file}\" as the intro payload: it is {1} {1:byte|bytes} "
     "long, and a payload holds at least {2} bytes.",
     NamesFile},
    {KESTRANE_WORDS(IpsTooLarge),
     "an IPS patch cannot describe a ROM image of {1} bytes: its "
     "offsets end at 16 MiB; use a BPS patch instead"},
    {KESTRANE_WORDS(IpsCannotCut),
     "an IPS patch cannot cut a ROM image to {x1} bytes; use a BPS patch instead"},
    {KESTRANE_WORDS(IntroCutShort),
     "The intro at {x1} in \"{file}\" is damaged: the file ends after {2} of its {3} bytes, so it cannot be "
     "edited.",
     NamesFile},
    {KESTRANE_WORDS(IntroCutShortUnder),
     "The intro at {x1} in \"{file}\" is damaged: the file ends after {2} of its {3} bytes, so a second intro "
     "would start a damaged one; install into the game's own ROM image instead.",
     NamesFile},
    {KESTRANE_WORDS(InterleavedSmd),
     "This is an interleaved SMD dump (512-byte header, 16 KiB blocks), not a "
     "plain ROM image. Convert it to a plain .bin or .gen image first."},
    {KESTRANE_WORDS(MissingSega),
     "The header has no \"SEGA\" at 100: this may not be a Genesis / Mega Drive ROM image."},
    {KESTRANE_WORDS(SaveRamOverIntro),
     "The header declares save RAM at {h1}-{h2}, over the intro block: on a cartridge the save RAM "
     "would hide the intro, and the console would start in the middle of save data."},
    {KESTRANE_WORDS(EepromOverIntro),
     "By its product code this game keeps its saves in a serial EEPROM that the cartridge answers "
     "for at {h1}-{h2}, over the intro block: the console would read the EEPROM there, not the intro."},
    {KESTRANE_WORDS(PastCartridgeWindow),
     "The intro block would lie at {h1}-{h2}, past the 4 MiB (400000) that the console can run."},
    {KESTRANE_WORDS(DefaultSaveRamLost),
     "The header declares no save RAM, and Genesis Plus GX gives a game of at most 2 MiB save RAM at "
     "200000-20FFFF; with the intro at {h1}-{h2} the image is larger, so a game that saves there "
     "without declaring it can no longer save in that emulator."},
};
#undef KESTRANE_WORDS

static_assert(WordsFollowCodes(Words, static_cast<size_t>(RomReason::Count)),
              "the words must follow RomReason");

}  // namespace

constinit const ErrorDomain RomErrors{"RomReason", Words};

}  // namespace kestrane
