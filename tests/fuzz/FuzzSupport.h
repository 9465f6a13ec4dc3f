#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace kestrane::fuzz {

// A private folder for the targets whose entry takes a file name; created once per
// process and removed when it ends, so that the repository is never written.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrane-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes the fuzzer's bytes to a file of the scratch folder and returns its path.
inline std::filesystem::path ScratchFile(const char* name, std::span<const uint8_t> bytes) {
    // A plain write: the atomic writer's sync on every input would slow the fuzzer down.
    const std::filesystem::path path = ScratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) std::abort();
    return path;
}

// The first bytes of an input as a small number, the rest as the data to parse.
struct Split {
    uint32_t number = 0;
    std::span<const uint8_t> rest;
};
inline Split SplitNumber(const uint8_t* data, size_t size, size_t numberBytes) {
    Split split;
    const size_t n = size < numberBytes ? size : numberBytes;
    for (size_t i = 0; i < n; ++i) split.number = split.number << 8 | data[i];
    split.rest = std::span<const uint8_t>(data + n, size - n);
    return split;
}

}  // namespace kestrane::fuzz
