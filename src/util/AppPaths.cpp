#include "util/AppPaths.h"

#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#include <cstdint>
#endif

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
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}
}  // namespace

fs::path ExecutableFolder() {
    std::error_code ec;
#if defined(_WIN32)
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return fs::path(std::wstring(buffer.data(), length)).parent_path();
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
    const fs::path executable = fs::canonical(fs::path(buffer.data()), ec);
    return ec ? fs::path(buffer.data()).parent_path() : executable.parent_path();
#else
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : executable.parent_path();
#endif
}

std::optional<fs::path> FindDataFile(const fs::path& name) {
    std::vector<fs::path> candidates;
    const fs::path folder = ExecutableFolder();
    if (!folder.empty()) {
        candidates.push_back(folder / name);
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
