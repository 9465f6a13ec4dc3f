#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/Picture.h"

namespace kestrane::cli {

// The picture options shared by "convert" and "install --picture".
struct PictureArgs {
    PictureOptions options;  // depth boxes, greyscale, transparent colour number (default 1)
    bool invert = false;     // the checked "invert colors" box: bytes are written as read
};

// A bad value of a picture option ("--transparent 17", "--depth 12", a missing value).
// Commands report it as a usage error (exit status 2).
class PictureUsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The lines the help texts list for the picture options.
extern const char* const PictureOptionsHelp;

// Tries to take one picture option at args[i]: returns how many arguments it used (1 or 2),
// or 0 when args[i] is no picture option. Throws PictureUsageError for a bad or missing value.
std::size_t ConsumePictureOption(const std::vector<std::string>& args, std::size_t i, PictureArgs& picture);

// Loads an image (BMP through our own reader, other formats through Qt's), refuses any size
// but 320x224 with Error(WrongInput), and prepares it with the options.
PreparedPicture LoadPreparedPicture(const std::filesystem::path& image, const PictureArgs& picture);

// The same, straight to the 35840-byte pixel map.
std::vector<uint8_t> LoadPixelMap(const std::filesystem::path& image, const PictureArgs& picture);

}  // namespace kestrane::cli
