#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/PictureReasons.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane {

// Bounds-checked little-endian reads (ByteAccess.h) from a picture file's bytes. A read
// outside them throws Error(InvalidGraphic) naming the part of the file that was being read.
class LittleEndianReader {
  public:
    explicit LittleEndianReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t Size() const { return bytes_.size(); }
    bool Holds(uint64_t offset, uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    void Require(uint64_t offset, uint64_t count, FilePart part) const {
        if (!Holds(offset, count)) {
            throw Error(ErrorKind::InvalidGraphic, PictureReason::BitmapEndsInside, {.part = part});
        }
    }
    uint8_t U8(uint64_t offset, FilePart part) const {
        Require(offset, 1, part);
        return bytes_[offset];
    }
    uint16_t U16(uint64_t offset, FilePart part) const {
        Require(offset, 2, part);
        return ReadLE16(bytes_, static_cast<int64_t>(offset));
    }
    uint32_t U32(uint64_t offset, FilePart part) const {
        Require(offset, 4, part);
        return ReadLE32(bytes_, static_cast<int64_t>(offset));
    }
    int32_t I32(uint64_t offset, FilePart part) const { return static_cast<int32_t>(U32(offset, part)); }
    std::span<const uint8_t> Bytes(uint64_t offset, uint64_t count, FilePart part) const {
        Require(offset, count, part);
        return bytes_.subspan(offset, count);
    }

  private:
    std::span<const uint8_t> bytes_;
};

// Appends little-endian values to a byte vector.
class LittleEndianWriter {
  public:
    explicit LittleEndianWriter(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }

  private:
    std::vector<uint8_t>& out_;
};

}  // namespace kestrane
