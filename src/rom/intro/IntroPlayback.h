#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "util/Bytes.h"

namespace kestrane {

// The playback part of the intro block: the speed byte and the auto-rewind byte.

inline constexpr uint8_t RewindOn = 0xF1;
inline constexpr uint8_t RewindOff = 0x01;

// The two bytes as the speed box and the auto-rewind box show them: the speed is the
// byte's multiple of 16 (the intro ignores the low nibble; 0x00 reads as 0), auto-rewind is
// on only for 0xF1.
struct IntroParameters {
    int Speed = 16;
    bool AutoRewind = false;
};
IntroParameters ParametersOfBytes(uint8_t speedByte, uint8_t rewindByte);

// The two bytes of the intro block at introStart. Refuses an image without a block there
// (NoIntroBlockAt).
IntroParameters ReadPlayback(std::span<const uint8_t> image, int64_t introStart);

// What to change of them; what is left out stays.
struct PlaybackChange {
    std::optional<int> speed{};  // 0 to 256 in steps of 16 (256 stores 0x00)
    std::optional<bool> autoRewind{};

    // Refuses a speed that is no step (SpeedInvalid) and an image without a block at
    // introStart (NoIntroBlockAt).
    void Check(std::span<const uint8_t> image, int64_t introStart) const;
    // After Check.
    void Write(Bytes& image, int64_t introStart) const;
    // Neither byte shows on the screen.
    PlaybackChange Shown() const { return {}; }
};

// One byte each, checked and written.
void ApplyIntroSpeed(Bytes& image, int64_t introStart, int speed);
void ApplyAutoRewind(Bytes& image, int64_t introStart, bool autoRewind);

}  // namespace kestrane
