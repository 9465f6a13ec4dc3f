#pragma once

namespace kestrane {

// Registers Qt's image readers (PNG, GIF, JPEG, ...) as the core's decoder for pictures
// that are not BMP files. Safe to call more than once.
void RegisterQtImageDecoder();

}  // namespace kestrane
