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

// The options of the window's picture group.
struct PictureOptions {
    bool depth32 = false;  // "32bit image"
    bool depth24 = false;  // "24bit image"
    bool depth16 = false;  // "16bit image"
    bool depth15 = false;  // "15bit image"
    bool depth8 = false;   // "8bit image"
    bool greyscale = false;
    int transparentNumber = 1;  // the text of Edit3, 1..16: white becomes index 16 - N
};

struct PreparedPicture {
    Bitmap bitmap;                     // 4 bits per pixel with its colour table
    std::array<int64_t, 16> counts{};  // pixels of each Standard16Colors entry, before recolouring
    // true where a colour is not used: its mark lights up (index 0 is "1 (Tr)").
    std::array<bool, 16> unusedMarks() const;
};

// Depth chain, greyscale, 4-bit reduction, counting and recolouring, as the window does
// it. Throws Error(Convert) when a conversion fails. The size is not checked here.
PreparedPicture PreparePicture(const Bitmap& source, const PictureOptions& options);

bool HasPictureSize(const Bitmap& bitmap);  // exactly 320 x 224

// Decoders for picture files other than BMP (PNG, GIF, JPEG...), registered by the
// program that has them (the core has none of its own). Returns nothing when the
// bytes are not a picture it knows; throws DecodeError when they are of a format it
// knows but do not make a whole picture.
using ImageDecoder = std::function<std::optional<Bitmap>(std::span<const uint8_t> bytes)>;
void SetImageDecoder(ImageDecoder decoder);

// A picture a decoder refuses: damaged (it ends early, or its data break the format's
// rules; what() says how, in the decoder's words) or larger than this program reads
// (what() gives the size). LoadPicture adds the file's name.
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

// Loads a picture file: BMP through our own reader, anything else through the
// registered decoder. Throws Error(Io) when it cannot be read, Error(InvalidGraphic)
// when it is no picture we can read, a damaged one or one too large.
Bitmap LoadPicture(const std::filesystem::path& path);
// A picture file as a write plan's input.
inline const InputRole PictureFileRole{FileRole::Picture, 64u * 1024 * 1024};
// The same for a picture file already read; name is its file name for messages.
Bitmap DecodePictureFile(std::span<const uint8_t> bytes, const std::string& name);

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
