#include "cli/PictureArgs.h"

#include "cli/CliReasons.h"
#include "cli/CliSupport.h"
#include "cli/CommandLine.h"
#include "picture/PixelMap.h"
#include "rom/RomInputs.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane::cli {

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

}  // namespace

void AddPictureOptions(CLI::App& command, PictureArgs& picture) {
    AddValueOption(
        command, "--transparent", "N", "palette colour (1 to 16) that white pixels take, default 1",
        [&picture](const std::string& value) {
            const int number = ParseSmallNumber(value);
            if (number < 1 || number > 16) {
                throw UsageError("--transparent must be a number from 1 to 16, not \"" + value + "\"");
            }
            picture.options.transparentNumber = number;
            picture.given = true;
        });
    AddFlag(command, "--greyscale", "turn the picture grey before the 16-colour reduction", [&picture]() {
        picture.options.greyscale = true;
        picture.given = true;
    });
    AddValueOption(command, "--depth", "D",
                   "convert to D bits per pixel first (32, 24, 16, 15 or 8); may be repeated, applied in the "
                   "order 32, 24, 16, 15, 8",
                   [&picture](const std::string& value) {
                       PictureOptions& o = picture.options;
                       switch (ParseSmallNumber(value)) {
                           case 32:
                               o.depth32 = true;
                               break;
                           case 24:
                               o.depth24 = true;
                               break;
                           case 16:
                               o.depth16 = true;
                               break;
                           case 15:
                               o.depth15 = true;
                               break;
                           case 8:
                               o.depth8 = true;
                               break;
                           default:
                               throw UsageError("--depth must be 32, 24, 16, 15 or 8, not \"" + value + "\"");
                       }
                       picture.given = true;
                   });
    AddFlag(command, "--invert", "the \"invert colors\" box checked: colour numbers are kept as they are",
            [&picture]() {
                picture.invert = true;
                picture.given = true;
            });
}

PictureInputs AddPictureInputs(WritePlan& plan, const std::optional<std::filesystem::path>& pixelMap,
                               const std::optional<std::filesystem::path>& picture,
                               const std::optional<std::filesystem::path>& palette) {
    PictureInputs inputs;
    if (pixelMap) inputs.pixelMap = NamedInput{plan.AddInput(*pixelMap, MoreColoursPixelMapRole), *pixelMap};
    if (picture) inputs.picture = NamedInput{plan.AddInput(*picture, PictureFileRole), *picture};
    if (palette) inputs.palette = NamedInput{plan.AddInput(*palette, PaletteFileRole), *palette};
    return inputs;
}

void CheckPixelMapFile(std::span<const uint8_t> bytes, const std::filesystem::path& file) {
    if (bytes.empty()) {
        throw Error(ErrorKind::WrongInput, ErrorAction::UseAs, CliReason::PixelMapEmpty,
                    {.file = PathText(file), .role = FileRole::PixelMap});
    }
    RefuseLongPixelMap(bytes, file);
}

void CheckPaletteFile(std::span<const uint8_t> bytes, const std::filesystem::path& file) {
    if (bytes.empty() || bytes.size() % 2 != 0) {
        throw Error(ErrorKind::WrongInput, ErrorAction::UseAs, CliReason::PaletteFileNotWords,
                    {.file = PathText(file),
                     .role = FileRole::PaletteFile,
                     .number1 = static_cast<int64_t>(bytes.size())});
    }
}

}  // namespace kestrane::cli
