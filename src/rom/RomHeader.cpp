#include "rom/RomHeader.h"

#include "rom/IntroBlock.h"
#include "util/ByteAccess.h"

namespace kestrane {

namespace {
std::string TextField(std::span<const uint8_t> image, int64_t offset, int64_t length) {
    if (!FitsIn(offset, length, image.size())) return {};
    std::string text;
    for (uint8_t byte : SliceOf(image, offset, length)) {
        text.push_back(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?');
    }
    // Titles are padded with blanks; some with zero bytes.
    while (!text.empty() && (text.back() == ' ' || text.back() == '?')) {
        if (text.back() == '?' && image[static_cast<size_t>(offset) + text.size() - 1] != 0) break;
        text.pop_back();
    }
    return text;
}
}  // namespace

std::string RomHeader::Title() const {
    return overseasTitle.empty() ? domesticTitle : overseasTitle;
}

RomHeader ReadRomHeader(std::span<const uint8_t> image) {
    RomHeader header;
    header.systemName = TextField(image, 0x100, 16);
    header.domesticTitle = TextField(image, 0x120, 48);
    header.overseasTitle = TextField(image, 0x150, 48);
    if (FitsIn(0, ResetVectorPosition + 4, image.size())) {
        header.hasVectors = true;
        header.stackPointer = ReadBE32(image, 0);
        header.resetVector = ReadBE32(image, ResetVectorPosition);
    }
    return header;
}

}  // namespace kestrane
