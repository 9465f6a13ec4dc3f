#pragma once

#include <cstdint>

namespace kestrane {

// The 68000 sees at most 4 MiB of cartridge; code above it never runs.
inline constexpr int64_t CartridgeWindow = 0x400000;

// ROM header positions Kestrane touches.
inline constexpr int64_t StackPointerHighByte = 0;
inline constexpr int64_t ResetVectorPosition = 4;

}  // namespace kestrane
