/*
 * Locates the program's data files by building a list of candidate paths and returning the first
 * that is a regular file; the payload lookup is the same search with a fixed name.
 */
#include "util/AppPaths.h"

#include <system_error>
#include <vector>

#include "util/PlatformFiles.h"

#ifndef KESTRANE_DATA_DIR
#define KESTRANE_DATA_DIR ""
#endif
#ifndef KESTRANE_VERSION_TEXT
#define KESTRANE_VERSION_TEXT "1.02"
#endif

namespace kestrane {

namespace fs = std::filesystem;

namespace {
constexpr const char* PayloadFileName = "int.dll";

bool IsRegularFile(const fs::path& path) {
    // With an error code passed in, a missing or unreadable path gives false instead of an
    // exception, and the search goes on.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}
}  // namespace

fs::path ExecutableFolder() {
    return platform::ExecutablePath().parent_path();
}

std::optional<fs::path> FindDataFile(const fs::path& name) {
    std::vector<fs::path> candidates;
    const fs::path folder = ExecutableFolder();
    if (!folder.empty()) {
        candidates.push_back(folder / name);
        // For an executable in /usr/bin this gives /usr/share/kestrane/name.
        candidates.push_back(folder.parent_path() / "share" / "kestrane" / name);
    }
    const fs::path dataDir = KESTRANE_DATA_DIR;
    if (!dataDir.empty()) candidates.push_back(dataDir / name);
    for (const auto& candidate : candidates) {
        if (IsRegularFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> FindPayload() {
    return FindDataFile(PayloadFileName);
}

const char* VersionText() {
    return KESTRANE_VERSION_TEXT;
}

}  // namespace kestrane
