/*
 * Rebuilds a patched file from its source and a BPS or IPS patch, so that tests can compare the
 * result with what was really written. Both appliers walk the patch once from front to back
 * through Reader, which throws when a read would pass its end. ApplyBps builds the target from
 * nothing, action by action, and checks source, patch and result against the three CRCs in the
 * footer. ApplyIps starts from a copy of the source and overwrites parts of it, with no checksum
 * to confirm the outcome.
 */
#include "PatchAppliers.h"

#include <stdexcept>
#include <string>

namespace kestrane::extras {

// Starts from all ones and inverts at the end, so an empty input gives 0.
uint32_t ReferenceCrc32(const ByteVector& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is mixed in only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

namespace {

// Keeps a reference to the bytes, so the patch must outlive the reader. at_ never passes end_, and
// Skip relies on that.
class Reader {
  public:
    Reader(const ByteVector& bytes, size_t end) : bytes_(bytes), end_(end) {}
    uint8_t Byte() {
        if (at_ >= end_) throw std::runtime_error("patch ends early at " + std::to_string(at_));
        return bytes_[at_++];
    }
    // BPS numbers: 7 bits a byte, low first; the top bit ends it; each continuation adds
    // the next power of 128.
    uint64_t Number() {
        uint64_t data = 0;
        uint64_t shift = 1;
        while (true) {
            const uint8_t x = Byte();
            data += (x & 0x7F) * shift;
            if (x & 0x80) return data;
            shift <<= 7;
            // Gives each number a single encoding. The bytes 0x00 0x80 mean 128: the first adds 0,
            // this line adds 128, the second adds 0 and ends it. Without this line they would mean
            // 0 again.
            data += shift;
        }
    }
    uint32_t BigEndian(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | Byte();
        return value;
    }
    size_t At() const { return at_; }
    void Skip(size_t count) {
        // Compares with the bytes left instead of adding to at_, so a huge count taken from the
        // patch cannot wrap around and pass.
        if (count > end_ - at_) throw std::runtime_error("patch ends early");
        at_ += count;
    }

  private:
    const ByteVector& bytes_;
    size_t end_;
    size_t at_ = 0;
};

// Does no bounds check: callers must have four bytes from at on. The top byte is widened before
// its shift because, as an int, 0x80 or more would run into the sign bit.
uint32_t LittleEndian32(const ByteVector& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

// The low bit is the sign and the rest the magnitude: 4 gives 2, 5 gives -2.
int64_t Signed(uint64_t encoded) {
    const auto magnitude = static_cast<int64_t>(encoded >> 1);
    return (encoded & 1) ? -magnitude : magnitude;
}

}  // namespace

ByteVector ApplyBps(const ByteVector& patch, const ByteVector& source) {
    // The signature, three numbers of at least one byte and the 12-byte footer make 19 bytes; the
    // check also keeps the footer subtraction below from wrapping.
    if (patch.size() < 4 + 3 + 12) throw std::runtime_error("BPS patch too short");
    if (!(patch[0] == 'B' && patch[1] == 'P' && patch[2] == 'S' && patch[3] == '1')) {
        throw std::runtime_error("no BPS1 signature");
    }
    const size_t footer = patch.size() - 12;
    // Ending the reader at the footer keeps a damaged action from consuming the CRCs as data.
    Reader reader(patch, footer);
    reader.Skip(4);
    const uint64_t sourceSize = reader.Number();
    const uint64_t targetSize = reader.Number();
    const uint64_t metadataSize = reader.Number();
    reader.Skip(metadataSize);
    if (sourceSize != source.size()) throw std::runtime_error("source size differs");
    if (LittleEndian32(patch, footer) != ReferenceCrc32(source))
        throw std::runtime_error("source CRC differs");
    // The patch's own CRC covers all but its last four bytes, including the source and target CRCs
    // before it.
    if (LittleEndian32(patch, footer + 8) != ReferenceCrc32(ByteVector(patch.begin(), patch.end() - 4))) {
        throw std::runtime_error("patch CRC differs");
    }

    ByteVector target;
    // Both positions live across actions: each copy moves on from where the last copy of its kind
    // stopped.
    int64_t sourceRelative = 0;
    int64_t targetRelative = 0;
    while (reader.At() < footer) {
        const uint64_t data = reader.Number();
        // The low two bits choose the action and the rest is the length less one: 14 gives action
        // 2 and length 14 / 4 + 1 = 4.
        const uint64_t command = data & 3;
        const uint64_t length = (data >> 2) + 1;
        // Checked before the action runs, so a bad length cannot make the target grow without
        // limit.
        if (target.size() + length > targetSize) throw std::runtime_error("action writes past the target");
        if (command == 0) {  // SourceRead
            for (uint64_t i = 0; i < length; ++i) {
                // SourceRead carries no offset: it reads the source at the position being written,
                // which moves on with each push_back.
                const size_t at = target.size();
                if (at >= source.size()) throw std::runtime_error("SourceRead past the source");
                target.push_back(source[at]);
            }
        } else if (command == 1) {  // TargetRead
            for (uint64_t i = 0; i < length; ++i) target.push_back(reader.Byte());
        } else if (command == 2) {  // SourceCopy
            sourceRelative += Signed(reader.Number());
            for (uint64_t i = 0; i < length; ++i) {
                if (sourceRelative < 0 || static_cast<size_t>(sourceRelative) >= source.size()) {
                    throw std::runtime_error("SourceCopy outside the source");
                }
                target.push_back(source[static_cast<size_t>(sourceRelative++)]);
            }
        } else {  // TargetCopy
            targetRelative += Signed(reader.Number());
            // Copies byte by byte because an action may read what it has just written: with target
            // "A", position 0 and length 3 the result is "AAAA".
            for (uint64_t i = 0; i < length; ++i) {
                if (targetRelative < 0 || static_cast<size_t>(targetRelative) >= target.size()) {
                    throw std::runtime_error("TargetCopy reads what is not written yet");
                }
                const uint8_t byte = target[static_cast<size_t>(targetRelative++)];
                target.push_back(byte);
            }
        }
    }
    if (target.size() != targetSize) throw std::runtime_error("target size differs");
    if (LittleEndian32(patch, footer + 4) != ReferenceCrc32(target))
        throw std::runtime_error("target CRC differs");
    return target;
}

ByteVector ApplyIps(const ByteVector& patch, const ByteVector& source, std::vector<IpsRecord>* records) {
    if (patch.size() < 8 || std::string(patch.begin(), patch.begin() + 5) != "PATCH") {
        throw std::runtime_error("no PATCH signature");
    }
    ByteVector target = source;
    Reader reader(patch, patch.size());
    reader.Skip(5);
    while (true) {
        const uint32_t offset = reader.BigEndian(3);
        // These three bytes also form the offset 4542278, so a record starting there would be
        // taken as the end.
        if (offset == 0x454F46) break;  // "EOF"
        uint32_t size = reader.BigEndian(2);
        IpsRecord record{offset, size, false};
        // Size 0 marks a run: a two-byte count and one value follow. After offset 256, the bytes
        // 00 00 00 05 FF write five 0xFF.
        if (size == 0) {
            record.run = true;
            record.size = reader.BigEndian(2);
            const uint8_t value = reader.Byte();
            // A record may start past the end; the gap between the old end and offset is filled
            // with zeros.
            if (target.size() < offset + record.size) target.resize(offset + record.size, 0);
            for (uint32_t i = 0; i < record.size; ++i) target[offset + i] = value;
        } else {
            if (target.size() < offset + size) target.resize(offset + size, 0);
            for (uint32_t i = 0; i < size; ++i) target[offset + i] = reader.Byte();
        }
        if (records) records->push_back(record);
    }
    const size_t rest = patch.size() - reader.At();
    if (rest == 3) {
        target.resize(reader.BigEndian(3));
    } else if (rest != 0) {
        throw std::runtime_error("unexpected bytes after EOF");
    }
    return target;
}

}  // namespace kestrane::extras
