#include "picture/PixelMap.h"

#include <algorithm>
#include <string>

#include "picture/LittleEndian.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/WritePlan.h"

namespace kestrane {

namespace {
constexpr int BytesPerRow = 160;
constexpr int Bands = 28;
constexpr int TilesPerBand = 40;
// The tiles are cut from fixed byte positions, which only a 4-bit 320x224 bitmap with
// its pixels at byte 118 has; anything else would give a pixel map of noise.
bool HasWorkingCopyLayout(std::span<const uint8_t> file) {
    const LittleEndianReader in(file);
    return in.Holds(0, WorkingCopyPixelOffset) && file[0] == 'B' && file[1] == 'M' &&
           in.U32(10, FilePart::BitmapHeader) == WorkingCopyPixelOffset && in.I32(18, FilePart::BitmapHeader) == 320 &&
           in.I32(22, FilePart::BitmapHeader) == 224 && in.U16(28, FilePart::BitmapHeader) == 4 && in.U32(30, FilePart::BitmapHeader) == 0;
}

}  // namespace

std::vector<uint8_t> PixelDataToPixelMap(std::span<const uint8_t> pixelData, bool keepColorNumbers) {
    if (pixelData.size() < static_cast<size_t>(PixelDataSize)) {
        throw Error(ErrorKind::WrongInput, ErrorReason::PixelDataShort,
                    {.number1 = static_cast<int64_t>(pixelData.size()), .number2 = PixelDataSize});
    }
    // By default every byte is complemented: colour n becomes 15 - n.
    const uint8_t flip = keepColorNumbers ? 0x00 : 0xFF;
    std::vector<uint8_t> map(PixelMapSize);
    size_t out = 0;
    for (int band = 0; band < Bands; ++band) {
        const size_t bandStart = static_cast<size_t>(band) * 8 * BytesPerRow;
        for (int tile = 0; tile < TilesPerBand; ++tile) {
            for (int row = 0; row < 8; ++row) {
                const size_t in = bandStart + row * BytesPerRow + 4 * tile;
                for (int b = 0; b < 4; ++b) map[out++] = pixelData[in + b] ^ flip;
            }
        }
    }
    return map;
}

void ConvertWorkingCopy(const std::filesystem::path& workingCopy, const std::filesystem::path& output,
                        bool keepColorNumbers, std::span<const uint8_t> trailer,
                        const std::filesystem::path& openRom) {
    WritePlan plan;
    const WritePlan::Input input = plan.AddInput(workingCopy, InputRole{FileRole::WorkingCopy, 64u * 1024 * 1024});
    if (!openRom.empty()) plan.Protect(openRom, FileRole::RomImage);
    const WritePlan::Output mapOutput = plan.AddOutput(output);
    plan.Check();
    const Bytes& copy = plan.Read(input);
    if (copy.size() < static_cast<size_t>(WorkingCopyPixelOffset + PixelDataSize)) {
        throw Error(ErrorKind::WrongInput, ErrorReason::WorkingCopyShort,
                    {.file = PathText(workingCopy),
                     .number1 = static_cast<int64_t>(copy.size()),
                     .number2 = WorkingCopyPixelOffset + PixelDataSize});
    }
    if (!HasWorkingCopyLayout(copy)) {
        throw Error(ErrorKind::WrongInput, ErrorReason::WorkingCopyLayout, {.file = PathText(workingCopy)});
    }
    std::vector<uint8_t> map = PixelDataToPixelMap(
        std::span<const uint8_t>(copy).subspan(WorkingCopyPixelOffset, PixelDataSize), keepColorNumbers);
    map.resize(map.size() + trailer.size());
    std::copy(trailer.begin(), trailer.end(), map.end() - static_cast<std::ptrdiff_t>(trailer.size()));
    plan.Set(mapOutput, map);
    plan.Commit();
    RemoveFileQuietly(workingCopy);
}

std::vector<uint8_t> PictureToPixelMap(const Bitmap& picture, bool keepColorNumbers) {
    if (picture.Format() != PixelFormat::Bpp4 || picture.Width() != 320 || picture.Height() != 224) {
        throw Error(ErrorKind::WrongInput, ErrorReason::NoPixelMap);
    }
    // The working copy's pixel bytes: its stored rows run from the picture's top row down.
    std::vector<uint8_t> pixelData(PixelDataSize);
    for (int y = 0; y < 224; ++y) {
        for (int c = 0; c < BytesPerRow; ++c) {
            pixelData[y * BytesPerRow + c] = static_cast<uint8_t>((picture.RawPixel(2 * c, y) & 15) << 4 |
                                                                  (picture.RawPixel(2 * c + 1, y) & 15));
        }
    }
    return PixelDataToPixelMap(pixelData, keepColorNumbers);
}

}  // namespace kestrane
