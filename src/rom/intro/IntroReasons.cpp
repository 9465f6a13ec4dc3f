#include "rom/intro/IntroReasons.h"

namespace kestrane {

namespace {

#define KESTRANE_WORDS(id) static_cast<uint16_t>(IntroReason::id), #id

constexpr ReasonWords Words[] = {
    {KESTRANE_WORDS(NoResetVector),
     "it is {1} {1:byte|bytes} long, too short to hold the 68000 reset vector"},
    {KESTRANE_WORDS(NoIntroBlockAt), "there is no intro block at {x1}: the file ends at {x2}"},
    {KESTRANE_WORDS(RomLengthChanged),
     "it is now {1} {1:byte|bytes} long, but the intro block was to start "
     "at {x2}; the file changed since it was opened"},
    {KESTRANE_WORDS(PayloadTooShort),
     "the intro payload is {1} {1:byte|bytes} long; a payload holds at least {2} bytes"},
    {KESTRANE_WORDS(IntroEndsPastWindow),
     "the intro block would end at {x1}, past the 4 MiB "
     "cartridge window (0x400000) that the console can run"},
    {KESTRANE_WORDS(IntroPastWindow),
     "the intro block at {x1} lies past the 4 MiB cartridge window (0x400000) that the console can run"},
    {KESTRANE_WORDS(SpeedInvalid), "the speed {1} is not one of 0, 16, 32, ..., 256"},
    {KESTRANE_WORDS(PaletteFileTooLarge),
     "the palette file is {1} bytes long; a palette file holds at most 64 bytes"},
    {KESTRANE_WORDS(PixelMapTooLarge),
     "the pixel map is {1} bytes long; the picture area holds at most 36352 bytes"},
    {KESTRANE_WORDS(PixelMapLinesCut),
     "the pixel map is {1} bytes long and carries palette lines behind its 35840 bytes "
     "of tiles; a pixel map with palette lines holds exactly 36352 bytes"},
    {KESTRANE_WORDS(PictureEndsPastWindow),
     "the picture would end at {x1}, past the 4 MiB cartridge window (0x400000) that the console can run"},
    {KESTRANE_WORDS(PaletteCutShort), "the ROM image ends before the palette of an intro block at {1} would"},
    {KESTRANE_WORDS(ScaleInvalid), "a picture can be scaled 1 to 8 times, not {1}"},
    {KESTRANE_WORDS(MoreColoursMapCut),
     "the pixel map is {1} bytes long and carries a picture of more colours; such a pixel map holds "
     "exactly 36992 bytes: its tiles, palette lines of version 2 and the more-colours part"},
    {KESTRANE_WORDS(MoreColoursMapInvalid),
     "the pixel map carries a picture of more colours that the intro cannot show: {text}"},
    {KESTRANE_WORDS(NoMoreColoursRoom),
     "the intro (version {1}.{2}) has no room for a picture of more colours (shadowed tiles or row "
     "palettes); install the intro again with this Kestrane"},
};
#undef KESTRANE_WORDS

static_assert(WordsFollowCodes(Words, static_cast<size_t>(IntroReason::Count)),
              "the words must follow IntroReason");

}  // namespace

constinit const ErrorDomain IntroErrors{"IntroReason", Words};

}  // namespace kestrane
