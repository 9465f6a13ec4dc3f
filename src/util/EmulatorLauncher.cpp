#include "util/EmulatorLauncher.h"

#include <system_error>

#include "util/Error.h"
#include "util/FileIo.h"
#include "util/PlatformFiles.h"

namespace kestrane {

namespace fs = std::filesystem;

namespace {

// Shared by all searches in the process. No value means ExtraEmulatorFolder is used; an empty list
// means no extra folder at all.
std::optional<std::vector<fs::path>>& ExtraFoldersOverride() {
    static std::optional<std::vector<fs::path>> folders;
    return folders;
}

std::vector<fs::path> SearchFolders(std::string_view searchPath) {
    std::vector<fs::path> folders;
    size_t start = 0;
    // The last entry sets start to size + 1, which ends the loop. With ':' as separator,
    // "/usr/bin::/bin" gives entries at 0 to 8, 9 to 9 (skipped) and 10 to 14.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(platform::PathListSeparator(), start);
        if (end == std::string_view::npos) end = searchPath.size();
        // An empty entry means the current folder in PATH; a launcher should not pick up
        // programs from wherever it happens to run, so empty entries are skipped.
        if (end > start)
            folders.emplace_back(std::u8string(searchPath.begin() + start, searchPath.begin() + end));
        start = end + 1;
    }
    if (const auto& extra = ExtraFoldersOverride()) {
        folders.insert(folders.end(), extra->begin(), extra->end());
    } else {
        folders.emplace_back(std::string(ExtraEmulatorFolder));
    }
    return folders;
}

}  // namespace

namespace testing {
void SetExtraEmulatorFolders(std::optional<std::vector<fs::path>> folders) {
    ExtraFoldersOverride() = std::move(folders);
}
}  // namespace testing

std::optional<fs::path> FindProgram(std::string_view name, std::string_view searchPath) {
    // A name with a folder is refused because joining could leave the searched folder:
    // "/usr/games" / "/tmp/x" is "/tmp/x".
    if (name.empty() || platform::HasFolderPart(name)) return std::nullopt;
    const fs::path file(std::u8string(name.begin(), name.end()));
    for (const fs::path& folder : SearchFolders(searchPath)) {
        for (const fs::path& fileName : platform::ProgramFileNames(file)) {
            const fs::path candidate = folder / fileName;
            if (platform::IsExecutableFile(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> FindEmulator(std::string_view searchPath) {
    // The order of preference outranks the order of folders: blastem in the last folder wins over
    // mednafen in the first.
    for (std::string_view name : KnownEmulators) {
        if (auto found = FindProgram(name, searchPath)) return found;
    }
    return std::nullopt;
}

std::optional<fs::path> FindEmulator() {
    return FindEmulator(platform::PathVariable());
}

std::vector<std::string> EmulatorArguments(const fs::path& emulator, const fs::path& rom) {
    // blastem and mednafen both take the ROM image as their only argument.
    std::error_code ec;
    // An absolute path stays valid whatever folder the emulator works in. If it cannot be formed,
    // the path is passed as given.
    fs::path absolute = fs::absolute(rom, ec);
    if (ec) absolute = rom;
    return {PathText(emulator), PathText(absolute)};
}

void StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) ThrowInternal("no program to start");
    const std::string& program = argv.front();
    if (!platform::IsExecutableFile(fs::path(std::u8string(program.begin(), program.end())))) {
        throw Error(ErrorKind::Io, ErrorAction::Start, UtilReason::NotExecutable, {.file = program});
    }
    if (const std::error_code error = platform::StartDetachedProcess(argv)) {
        throw Error(ErrorKind::Io, ErrorAction::Start, UtilReason::SystemFailure,
                    {.file = program, .system = error});
    }
}

fs::path RunInEmulator(const fs::path& rom, const std::optional<fs::path>& emulator) {
    RequireRegularFile(rom, ErrorAction::Run);
    fs::path program;
    if (emulator) {
        // A bare name is looked up like the known ones; anything with a folder is taken as given.
        const std::string text = PathText(*emulator);
        if (!platform::HasFolderPart(text)) {
            auto found = FindProgram(text, platform::PathVariable());
            if (!found) {
                throw Error(ErrorKind::Io, UtilReason::EmulatorNotFound, {.file = text});
            }
            program = *found;
        } else {
            program = *emulator;
        }
    } else {
        auto found = FindEmulator();
        if (!found) {
            throw Error(ErrorKind::Io, UtilReason::NoEmulator);
        }
        program = *found;
    }
    StartDetached(EmulatorArguments(program, rom));
    return program;
}

}  // namespace kestrane
