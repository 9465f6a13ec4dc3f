// Finishes a test game's cartridge image after linking: optionally makes its length odd
// by one filler byte, stores the ROM end address at 0x1A4 and the header checksum at
// 0x18E.
//
// Usage: kestrane-finish-rom IN OUT [--odd]
//
// The checksum adds the big-endian words from 0x200 while the word starts below the end
// address, as the checksum test game does: a lone last byte of an odd-length image has
// no partner and is left out, so whatever follows the image cannot change the result.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t ChecksumPosition = 0x18E;
constexpr size_t RomEndPosition = 0x1A4;
constexpr size_t ChecksumStart = 0x200;
constexpr uint8_t OddFiller = 0x5A;

void PutBigEndian(std::vector<uint8_t>& image, size_t position, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        image.at(position + i) = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
    }
}

uint16_t HeaderChecksum(const std::vector<uint8_t>& image, size_t endAddress) {
    uint16_t sum = 0;
    for (size_t address = ChecksumStart; address < endAddress; address += 2) {
        sum = static_cast<uint16_t>(sum + ((image.at(address) << 8) | image.at(address + 1)));
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const bool odd = argc == 4 && std::string(argv[3]) == "--odd";
    if (argc != 3 && !odd) {
        std::fprintf(stderr, "usage: kestrane-finish-rom IN OUT [--odd]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || image.size() <= ChecksumStart || image.size() % 2 != 0) {
        std::fprintf(stderr, "kestrane-finish-rom: %s is no linked test game of even length\n", argv[1]);
        return 1;
    }
    if (odd) image.push_back(OddFiller);
    const size_t endAddress = image.size() - 1;
    PutBigEndian(image, RomEndPosition, static_cast<uint32_t>(endAddress), 4);
    PutBigEndian(image, ChecksumPosition, HeaderChecksum(image, endAddress), 2);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kestrane-finish-rom: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
