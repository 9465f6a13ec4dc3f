// What the file routines of every system share: an opened file's ownership and the
// reading of a whole file, built on each system's own calls.
#include "util/PlatformFiles.h"

#include <algorithm>
#include <utility>

namespace kestrane::platform {

OpenedFile::~OpenedFile() {
    Close();
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

std::error_code OpenedFile::ReadAll(std::vector<uint8_t>& bytes, uint64_t expectedSize, uint64_t maxSize,
                                    bool& tooBig) const {
    tooBig = false;
    bytes.clear();
    if (expectedSize > maxSize) {
        tooBig = true;
        return {};
    }
    // One buffer of the file's size; one more byte shows whether it grew meanwhile. A large
    // one gets its memory in one step before it is filled.
    const size_t expected = static_cast<size_t>(expectedSize) + 1;
    if (bytes.capacity() < expected) bytes.reserve(expected);
    if (bytes.capacity() >= 256 * 1024) PrepareToFill(bytes.data(), bytes.capacity());
    bytes.resize(expected);
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxSize) {
                tooBig = true;
                bytes.clear();
                return {};
            }
            bytes.resize(have + std::max<size_t>(have / 2, 64 * 1024));
        }
        size_t got = 0;
        if (const std::error_code error = ReadAt(bytes.data() + have, bytes.size() - have, have, got)) {
            bytes.clear();
            return error;
        }
        if (got == 0) break;
        have += got;
    }
    if (have > maxSize) {
        tooBig = true;
        bytes.clear();
        return {};
    }
    bytes.resize(have);
    return {};
}

}  // namespace kestrane::platform
