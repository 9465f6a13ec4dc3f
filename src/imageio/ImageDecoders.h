#pragma once

namespace kestrane {

// Registers the readers of pictures that are not BMP files (PNG, JPEG, GIF) as the core's
// decoder. They need no Qt, so the command line starts without it. Safe to call more than once.
void RegisterImageDecoders();

}  // namespace kestrane
