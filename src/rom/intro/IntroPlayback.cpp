#include "rom/intro/IntroPlayback.h"

#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroReasons.h"
#include "util/ByteAccess.h"

namespace kestrane {

IntroParameters ParametersOfBytes(uint8_t speedByte, uint8_t rewindByte) {
    return {speedByte & 0xF0, rewindByte == RewindOn};
}

IntroParameters ReadPlayback(std::span<const uint8_t> image, int64_t introStart) {
    RequireIntroBlock(image, introStart);
    return ParametersOfBytes(ReadU8(image, introStart + SpeedOffset), ReadU8(image, introStart + RewindOffset));
}

void PlaybackChange::Check(std::span<const uint8_t> image, int64_t introStart) const {
    if (speed && (*speed < 0 || *speed > 256 || *speed % 16 != 0)) {
        throw Error(ErrorKind::WrongInput, IntroReason::SpeedInvalid, {.number1 = *speed});
    }
    if (speed || autoRewind) RequireIntroBlock(image, introStart);
}

void PlaybackChange::Write(Bytes& image, int64_t introStart) const {
    // 256 stores its low byte, the same byte as 0.
    if (speed) WriteU8(image, introStart + SpeedOffset, static_cast<uint8_t>(*speed % 256));
    if (autoRewind) WriteU8(image, introStart + RewindOffset, *autoRewind ? RewindOn : RewindOff);
}

void ApplyIntroSpeed(Bytes& image, int64_t introStart, int speed) {
    const PlaybackChange change{.speed = speed};
    change.Check(image, introStart);
    change.Write(image, introStart);
}

void ApplyAutoRewind(Bytes& image, int64_t introStart, bool autoRewind) {
    const PlaybackChange change{.autoRewind = autoRewind};
    change.Check(image, introStart);
    change.Write(image, introStart);
}

}  // namespace kestrane
