#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "picture/Bitmap.h"
#include "util/WritePlan.h"

namespace kestrane {

inline constexpr int PictureWidth = 320;
inline constexpr int PictureHeight = 224;

// The fixed table every picture is reduced to, black (0) to white (15).
const std::vector<Rgb>& Standard16Colors();

// How a picture is reduced to the 16 fixed colours: the pixel formats it passes through
// first (32, 24, 16, 15 and 8 bits, in that order, each when set), greyscale, and the
// colour white becomes.
struct PictureOptions {
    bool depth32 = false;
    bool depth24 = false;
    bool depth16 = false;
    bool depth15 = false;
    bool depth8 = false;
    bool greyscale = false;
    int transparentNumber = 1;  // 1..16: white becomes index 16 - N
};

struct PreparedPicture {
    Bitmap bitmap;                     // 4 bits per pixel with its colour table
    std::array<int64_t, 16> counts{};  // pixels of each Standard16Colors entry, before recolouring
    // true where a colour is not used: its mark lights up (index 0 is "1 (Tr)").
    std::array<bool, 16> unusedMarks() const;
};

// Pixel formats, greyscale, 4-bit reduction, counting and recolouring: a picture made
// ready for its working copy. Throws Error(Convert) when a conversion fails. The size is
// not checked here.
PreparedPicture PreparePicture(const Bitmap& source, const PictureOptions& options);

bool HasPictureSize(const Bitmap& bitmap);  // exactly 320 x 224

// A reader of picture files other than BMP (PNG, GIF, JPEG...), which the program passes
// to its PictureLoader (the core has none of its own). Returns nothing when the bytes are
// not a picture it knows; throws DecodeError when they are of a format it knows but do
// not make a whole picture.
using ImageDecoder = std::function<std::optional<Bitmap>(std::span<const uint8_t> bytes)>;

// A picture a decoder refuses: damaged (it ends early, or its data break the format's
// rules; what() says how, in the decoder's words) or larger than this program reads
// (what() gives the size). PictureLoader adds the file's name.
class DecodeError : public std::runtime_error {
  public:
    enum class Cause { Damaged, TooLarge };
    DecodeError(Cause cause, std::string format, const std::string& detail)
        : std::runtime_error(detail), cause_(cause), format_(std::move(format)) {}
    Cause cause() const noexcept { return cause_; }
    const std::string& format() const noexcept { return format_; }  // "PNG", "JPEG", "GIF"

  private:
    Cause cause_;
    std::string format_;
};

// The largest picture any reader accepts: 16384 pixels a side, 64 Mi pixels in all.
bool PictureSizeReadable(int64_t width, int64_t height);

// Reads picture files, for the window and the command line alike: BMP through our own
// reader, anything else through the decoder it was given. Every failure is an Error that
// names the file: Io when it cannot be read, InvalidGraphic when it is no picture we can
// read, a damaged one or one too large.
class PictureLoader {
  public:
    explicit PictureLoader(ImageDecoder otherFormats = {}) : otherFormats_(std::move(otherFormats)) {}

    // A picture file's bytes; name is its file name for messages.
    Bitmap Decode(std::span<const uint8_t> bytes, const std::string& name) const;
    Bitmap Load(const std::filesystem::path& path) const;

    // A picture for the intro's screen: decoded, and exactly 320x224 pixels, or
    // Error(WrongInput) with the reason PictureSizeWrong and the size found.
    Bitmap DecodeScreen(std::span<const uint8_t> bytes, const std::string& name) const;
    Bitmap LoadScreen(const std::filesystem::path& path) const;

  private:
    ImageDecoder otherFormats_;
};

// A picture file as a write plan's input.
inline const InputRole PictureFileRole{FileRole::Picture, 64u * 1024 * 1024};

// The grey a colour turns into: the mean of its three channels, rounded.
uint8_t GreyLevel(Rgb color);
// The picture in greys, 24 bits a pixel: what the palettes chosen to fit a picture start
// from when greyscale is asked for (the fixed colours grey the picture after its pixel
// formats instead, inside PreparePicture).
Bitmap Greyscale(const Bitmap& picture);

// The working copy's name: the picture's file name with "_сopy" (Cyrillic es) appended.
std::filesystem::path WorkingCopyPath(const std::filesystem::path& picturePath);

// The working copy's bytes: the picture turned upside down, as a bitmap file in the
// picture's own format (a 4-bit prepared picture gives the 35958-byte file with its
// 118-byte header and no row padding).
std::vector<uint8_t> EncodeWorkingCopy(const Bitmap& picture);
// Writes the working copy atomically; throws Error(Io).
void WriteWorkingCopy(const Bitmap& picture, const std::filesystem::path& workingCopyPath);

// The reduced picture upright, as Save bmp writes it.
std::vector<uint8_t> EncodeSavedPicture(const Bitmap& picture);

}  // namespace kestrane
