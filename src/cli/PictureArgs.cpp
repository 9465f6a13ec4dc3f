#include "cli/PictureArgs.h"

#include "imageio/ImageDecoders.h"
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane::cli {

const char* const PictureOptionsHelp =
    "  --transparent N    palette colour (1 to 16) that white pixels take, default 1\n"
    "  --greyscale        turn the picture grey before the 16-colour reduction\n"
    "  --depth D          convert to D bits per pixel first (32, 24, 16, 15 or 8); may be repeated,\n"
    "                     applied in the order 32, 24, 16, 15, 8\n"
    "  --invert           the \"invert colors\" box checked: colour numbers are kept as they are\n";

namespace {

int ParseSmallNumber(const std::string& text) {
    if (text.empty() || text.size() > 3) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

const std::string& ValueOf(const std::vector<std::string>& args, std::size_t i) {
    if (i + 1 >= args.size()) throw PictureUsageError(args[i] + " needs a value");
    return args[i + 1];
}

}  // namespace

std::size_t ConsumePictureOption(const std::vector<std::string>& args, std::size_t i, PictureArgs& picture) {
    if (i >= args.size()) return 0;
    const std::string& arg = args[i];
    if (arg == "--greyscale") {
        picture.options.greyscale = true;
        return 1;
    }
    if (arg == "--invert") {
        picture.invert = true;
        return 1;
    }
    if (arg == "--transparent") {
        const std::string& value = ValueOf(args, i);
        int number = ParseSmallNumber(value);
        if (number < 1 || number > 16) {
            throw PictureUsageError("--transparent must be a number from 1 to 16, not \"" + value + "\"");
        }
        picture.options.transparentNumber = number;
        return 2;
    }
    if (arg == "--depth") {
        const std::string& value = ValueOf(args, i);
        switch (ParseSmallNumber(value)) {
            case 32:
                picture.options.depth32 = true;
                break;
            case 24:
                picture.options.depth24 = true;
                break;
            case 16:
                picture.options.depth16 = true;
                break;
            case 15:
                picture.options.depth15 = true;
                break;
            case 8:
                picture.options.depth8 = true;
                break;
            default:
                throw PictureUsageError("--depth must be 32, 24, 16, 15 or 8, not \"" + value + "\"");
        }
        return 2;
    }
    return 0;
}

PreparedPicture LoadPreparedPicture(const std::filesystem::path& image, const PictureArgs& picture) {
    RegisterImageDecoders();
    Bitmap bitmap = LoadPicture(image);
    if (!HasPictureSize(bitmap)) {
        throw Error(ErrorKind::WrongInput,
                    "The image " + FileNameText(image) + " is " + std::to_string(bitmap.Width()) + "x" +
                        std::to_string(bitmap.Height()) + " pixels; it should be 320x224 pixels.");
    }
    return PreparePicture(bitmap, picture.options);
}

std::vector<uint8_t> LoadPixelMap(const std::filesystem::path& image, const PictureArgs& picture) {
    return PictureToPixelMap(LoadPreparedPicture(image, picture).bitmap, picture.invert);
}

}  // namespace kestrane::cli
