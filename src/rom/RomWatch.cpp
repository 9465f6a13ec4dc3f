#include "rom/RomWatch.h"

#include <algorithm>

#include "palette/ColorWord.h"
#include "rom/ReopenIntro.h"
#include "rom/intro/InstalledIntro.h"
#include "util/ByteAccess.h"

namespace kestrane {
namespace {

Bytes BytesAt(std::span<const uint8_t> image, int64_t offset, int64_t length) {
    const auto slice = SliceOf(image, offset, length);
    return Bytes(slice.begin(), slice.end());
}

bool SameBytesAt(std::span<const uint8_t> image, int64_t offset, const Bytes& expected) {
    if (!FitsIn(offset, static_cast<int64_t>(expected.size()), image.size())) return false;
    const auto slice = SliceOf(image, offset, static_cast<int64_t>(expected.size()));
    return std::equal(slice.begin(), slice.end(), expected.begin(), expected.end());
}

// The bytes of an intro block that other programs may change in the same file: the
// palette area, the speed and the auto-rewind byte.
bool IsIntroValueByte(int64_t offset) {
    return (offset >= PaletteOffset && offset < PaletteOffset + PaletteAreaSize) || offset == SpeedOffset ||
           offset == RewindOffset;
}

// The intro block at introAt holds block but for its value bytes.
bool SameIntroBlockAt(std::span<const uint8_t> image, int64_t introAt, const Bytes& block) {
    if (!FitsIn(introAt, static_cast<int64_t>(block.size()), image.size())) return false;
    const auto slice = SliceOf(image, introAt, static_cast<int64_t>(block.size()));
    for (size_t i = 0; i < block.size(); ++i) {
        if (slice[i] != block[i] && !IsIntroValueByte(static_cast<int64_t>(i))) return false;
    }
    return true;
}

}  // namespace

std::optional<IntroValues> ReadIntroValues(std::span<const uint8_t> image, int64_t introAt) {
    if (!FitsIn(introAt, PaletteOffset + PaletteSize, image.size())) return std::nullopt;
    IntroValues values;
    values.Palette = PaletteLineOfBytes(SliceOf(image, introAt + PaletteOffset, PaletteSize));
    values.Speed = ReadU8(image, introAt + SpeedOffset);
    values.Rewind = ReadU8(image, introAt + RewindOffset);
    return values;
}

RomMemory RememberRom(std::span<const uint8_t> image, std::optional<int64_t> introAt) {
    RomMemory memory;
    memory.FileSize = static_cast<int64_t>(image.size());
    memory.Head = BytesAt(image, 0, std::min<int64_t>(RomHeadSize, memory.FileSize));
    if (!introAt || !FitsIn(*introAt, IntroHeadSize, image.size())) return memory;
    const std::optional<IntroValues> values = ReadIntroValues(image, *introAt);
    if (!values) return memory;
    memory.IntroAt = introAt;
    memory.IntroBlock =
        BytesAt(image, *introAt, std::min<int64_t>(IntroBlockLeast(image, *introAt), memory.FileSize - *introAt));
    memory.Intro = *values;
    return memory;
}

// A file cut short or grown is another file: even where the bytes that are left match, an
// edit written into it would land in a picture or an intro that is not whole. Without an
// intro block, an intro would also go elsewhere than where the editor would put it.
RomChange CompareWithMemory(const RomMemory& memory, std::span<const uint8_t> image) {
    if (static_cast<int64_t>(image.size()) != memory.FileSize) return RomChange::Replaced;
    if (!SameBytesAt(image, 0, memory.Head)) return RomChange::Replaced;
    if (!memory.IntroAt) return RomChange::None;
    if (!SameIntroBlockAt(image, *memory.IntroAt, memory.IntroBlock)) return RomChange::Replaced;
    // The block remembered holds the values, and the file has its size: they are there.
    const std::optional<IntroValues> values = ReadIntroValues(image, *memory.IntroAt);
    if (!values) return RomChange::Replaced;
    return *values == memory.Intro ? RomChange::None : RomChange::IntroValues;
}

ShownIntro FollowOutsideChange(const ShownIntro& shown, const IntroValues& before, const IntroValues& after) {
    ShownIntro result = shown;
    const std::array<std::string, 16> beforeTexts = CellTextsOf(before.Palette);
    const std::array<std::string, 16> afterTexts = CellTextsOf(after.Palette);
    for (size_t i = 0; i < result.CellTexts.size(); ++i) {
        if (shown.CellTexts[i] == beforeTexts[i]) result.CellTexts[i] = afterTexts[i];
    }
    const IntroParameters was = ParametersOfBytes(before.Speed, before.Rewind);
    const IntroParameters now = ParametersOfBytes(after.Speed, after.Rewind);
    if (shown.Speed == was.Speed) result.Speed = now.Speed;
    if (shown.AutoRewind == was.AutoRewind) result.AutoRewind = now.AutoRewind;
    return result;
}

}  // namespace kestrane
