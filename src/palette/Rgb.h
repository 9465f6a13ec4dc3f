#pragma once

#include <cstdint>

namespace kestrane {

// A colour of eight bits a component, as pictures and the console's output hold it.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace kestrane
