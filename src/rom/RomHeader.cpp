#include "rom/RomHeader.h"

#include <algorithm>

#include "rom/intro/IntroLayout.h"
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

std::optional<HeaderChecksum> CheckHeaderChecksum(std::span<const uint8_t> image, int64_t gameSize) {
    constexpr int64_t ChecksumPosition = 0x18E;
    constexpr int64_t EndAddressPosition = 0x1A4;
    constexpr int64_t FirstWord = 0x200;
    gameSize = std::min<int64_t>(gameSize, static_cast<int64_t>(image.size()));
    if (gameSize < EndAddressPosition + 4) return std::nullopt;
    HeaderChecksum check;
    check.stored = ReadBE16(image, ChecksumPosition);
    check.endAddress = ReadBE32(image, EndAddressPosition);
    if (check.endAddress >= gameSize) return check;
    // Words that lie whole within 0x200 to the end address: the lone last byte of an
    // even end address has no partner.
    uint16_t sum = 0;
    for (int64_t address = FirstWord; address + 1 <= check.endAddress; address += 2) {
        sum = static_cast<uint16_t>(sum + ReadBE16(image, address));
    }
    check.computed = sum;
    return check;
}

}  // namespace kestrane
