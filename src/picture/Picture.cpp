#include "picture/Picture.h"

#include <algorithm>
#include <string>
#include <utility>

#include "picture/BmpFile.h"
#include "picture/PictureReasons.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane {

namespace {

// A 4-bit picture that kept a shorter table of its own is given 16 entries, the missing
// ones black (what its pixels past the table show), so that its bitmap file has the
// fixed layout the conversion relies on.
Bitmap WithFullTable(Bitmap picture) {
    if (picture.Format() != PixelFormat::Bpp4 || picture.ColorTable().size() >= 16) return picture;
    std::vector<Rgb> table = picture.ColorTable();
    table.resize(16);
    Bitmap full(picture.Width(), picture.Height(), PixelFormat::Bpp4, std::move(table));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) full.SetRawPixel(x, y, picture.RawPixel(x, y));
    return full;
}

}  // namespace

const std::vector<Rgb>& Standard16Colors() {
    static const std::vector<Rgb> colors = {
        {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
        {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    return colors;
}

std::array<bool, 16> PreparedPicture::unusedMarks() const {
    std::array<bool, 16> marks{};
    for (size_t i = 0; i < marks.size(); ++i) marks[i] = counts[i] == 0;
    return marks;
}

PreparedPicture PreparePicture(const Bitmap& source, const PictureOptions& options) {
    if (options.transparentNumber < 1 || options.transparentNumber > 16) {
        ThrowInternal("The transparent colour number " + std::to_string(options.transparentNumber) +
                      " is not between 1 and 16.");
    }
    if (source.Width() <= 0 || source.Height() <= 0) {
        throw Error(ErrorKind::Convert, PictureReason::NoPixels);
    }
    // The source itself is read until a step changes the picture: no copy of it before.
    Bitmap changed;
    const Bitmap* current = &source;
    const std::pair<bool, PixelFormat> chain[] = {
        {options.depth32, PixelFormat::Bpp32}, {options.depth24, PixelFormat::Bpp24},
        {options.depth16, PixelFormat::Bpp16}, {options.depth15, PixelFormat::Bpp15},
        {options.depth8, PixelFormat::Bpp8},
    };
    for (const auto& [checked, format] : chain) {
        if (checked && current->Format() != format) {
            changed = ConvertFormat(*current, format);
            current = &changed;
        }
    }

    if (options.greyscale) {
        if (current == &source) {
            changed = source;
            current = &changed;
        }
        // Each of the 256 greys is stored the same way every time: look each up once.
        std::array<int64_t, 256> storedGrey;
        storedGrey.fill(-1);
        for (int y = 0; y < changed.Height(); ++y) {
            for (int x = 0; x < changed.Width(); ++x) {
                const uint8_t g = GreyLevel(changed.GetPixel(x, y));
                if (storedGrey[g] < 0) {
                    changed.SetPixel(x, y, {g, g, g});
                    storedGrey[g] = changed.RawPixel(x, y);
                } else {
                    changed.SetRawPixel(x, y, static_cast<uint32_t>(storedGrey[g]));
                }
            }
        }
    }

    // A 4-bit picture at this point keeps its own table and pixel values.
    Bitmap bitmap = WithFullTable(current->Format() == PixelFormat::Bpp4 && current == &changed
                                      ? std::move(changed)
                                      : ConvertFormat(*current, PixelFormat::Bpp4));

    PreparedPicture prepared;
    const std::vector<Rgb>& standard = Standard16Colors();
    const std::vector<Rgb>& table = bitmap.ColorTable();
    const Rgb white{255, 255, 255};
    // Each of the 16 pixel values shows one colour (past the table black, as any larger
    // value): which standard colour it is, and whether it is white, is looked up once.
    constexpr uint32_t PastTable = 16;
    std::array<int, PastTable + 1> knownOf;
    std::array<bool, PastTable + 1> whiteOf;
    for (uint32_t v = 0; v <= PastTable; ++v) {
        const Rgb c = v < table.size() ? table[v] : Rgb{};
        knownOf[v] = static_cast<int>(std::find(standard.begin(), standard.end(), c) - standard.begin());
        whiteOf[v] = c == white;
    }
    const auto whiteBecomes = static_cast<uint32_t>(NearestColorIndex(table, standard[16 - options.transparentNumber]));
    std::array<int64_t, PastTable + 1> seen{};
    // Every pixel is counted as it was before any recolouring; the order of visits
    // changes nothing, since each pixel is read and written once.
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint32_t v = std::min(bitmap.RawPixel(x, y), PastTable);
            ++seen[v];
            if (whiteOf[v]) bitmap.SetRawPixel(x, y, whiteBecomes);
        }
    }
    for (uint32_t v = 0; v <= PastTable; ++v) {
        if (knownOf[v] < 16) prepared.counts[knownOf[v]] += seen[v];
    }
    prepared.bitmap = std::move(bitmap);
    return prepared;
}

bool HasPictureSize(const Bitmap& bitmap) {
    return bitmap.Width() == PictureWidth && bitmap.Height() == PictureHeight;
}

bool PictureSizeReadable(int64_t width, int64_t height) {
    constexpr int64_t MaxSide = 16384;
    constexpr int64_t MaxPixels = 64ll * 1024 * 1024;
    return width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
}

uint8_t GreyLevel(Rgb color) {
    return static_cast<uint8_t>((color.r + color.g + color.b + 1) / 3);
}

Bitmap Greyscale(const Bitmap& picture) {
    Bitmap grey(picture.Width(), picture.Height(), PixelFormat::Bpp24);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t g = GreyLevel(picture.GetPixel(x, y));
            grey.SetPixel(x, y, {g, g, g});
        }
    }
    return grey;
}

Bitmap PictureLoader::Load(const std::filesystem::path& path) const {
    return Decode(ReadWholeFile(path), PathText(path));
}

Bitmap PictureLoader::LoadScreen(const std::filesystem::path& path) const {
    return DecodeScreen(ReadWholeFile(path), PathText(path));
}

Bitmap PictureLoader::DecodeScreen(std::span<const uint8_t> bytes, const std::string& name) const {
    Bitmap bitmap = Decode(bytes, name);
    if (!HasPictureSize(bitmap)) {
        throw Error(ErrorKind::WrongInput, PictureReason::PictureSizeWrong,
                    {.file = name, .number1 = bitmap.Width(), .number2 = bitmap.Height()});
    }
    return bitmap;
}

Bitmap PictureLoader::Decode(std::span<const uint8_t> bytes, const std::string& name) const {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        try {
            return ReadBmp(bytes);
        } catch (const Error& e) {
            if (e.kind() != ErrorKind::InvalidGraphic) throw;
            throw e.Within(ErrorAction::ReadBitmap, name);
        }
    }
    if (otherFormats_) {
        try {
            if (std::optional<Bitmap> decoded = otherFormats_(bytes)) return std::move(*decoded);
        } catch (const DecodeError& e) {
            if (e.cause() == DecodeError::Cause::TooLarge)
                throw Error(ErrorKind::InvalidGraphic, PictureReason::PictureTooLarge, {.file = name, .text = e.what()});
            throw Error(ErrorKind::InvalidGraphic, PictureReason::PictureDamaged,
                        {.file = name, .other = e.format(), .text = e.what()});
        }
    }
    throw Error(ErrorKind::InvalidGraphic, PictureReason::PictureUnknown, {.file = name});
}

std::filesystem::path WorkingCopyPath(const std::filesystem::path& picturePath) {
    std::filesystem::path copy = picturePath;
    copy += std::filesystem::path(u8"_\u0441opy");
    return copy;
}

std::vector<uint8_t> EncodeWorkingCopy(const Bitmap& picture) {
    Bitmap mirrored = WithFullTable(picture);
    const int height = picture.Height();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < picture.Width(); ++x)
            mirrored.SetRawPixel(x, height - 1 - y, picture.RawPixel(x, y));
    return WriteBmp(mirrored);
}

void WriteWorkingCopy(const Bitmap& picture, const std::filesystem::path& workingCopyPath) {
    WriteFileAtomically(workingCopyPath, EncodeWorkingCopy(picture));
}

std::vector<uint8_t> EncodeSavedPicture(const Bitmap& picture) {
    return WriteBmp(WithFullTable(picture));
}

}  // namespace kestrane
