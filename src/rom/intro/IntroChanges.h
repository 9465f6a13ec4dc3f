#pragma once

#include <cstdint>
#include <span>

#include "rom/intro/IntroPalette.h"
#include "rom/intro/IntroPlayback.h"
#include "rom/intro/PictureArea.h"
#include "util/Bytes.h"

namespace kestrane {

// What to put into an intro: each part's own change. What a part leaves out stays as the
// payload or the ROM image has it. The parts go in in this order: the picture first, so
// that a palette given with it is not left to the picture's lines. A new part adds its
// change here and its two lines to ApplyIntroChanges and ShownChanges.
struct IntroChanges {
    PictureChange picture{};
    PaletteChange palette{};
    PlaybackChange playback{};
};

// Every part checked, in the order above, before the first byte changes (refusing as each
// part's Check does), then every part written; the block's last step follows them.
void ApplyIntroChanges(Bytes& image, int64_t introStart, const IntroChanges& changes);

// The changes as the preview shows them: each part's Shown().
IntroChanges ShownChanges(const IntroChanges& changes);

}  // namespace kestrane
