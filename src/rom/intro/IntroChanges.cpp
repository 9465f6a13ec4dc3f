#include "rom/intro/IntroChanges.h"

namespace kestrane {

void ApplyIntroChanges(Bytes& image, int64_t introStart, const IntroChanges& changes) {
    changes.picture.Check(image, introStart);
    changes.palette.Check(image, introStart);
    changes.playback.Check(image, introStart);
    changes.picture.Write(image, introStart);
    changes.palette.Write(image, introStart);
    changes.playback.Write(image, introStart);
    // The block's last step, once every part is in, goes here.
}

IntroChanges ShownChanges(const IntroChanges& changes) {
    return {.picture = changes.picture.Shown(),
            .palette = changes.palette.Shown(),
            .playback = changes.playback.Shown()};
}

}  // namespace kestrane
