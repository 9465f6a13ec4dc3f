#include "util/EmulatorLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "util/Error.h"
#include "util/FileIo.h"

#ifdef _WIN32
#include <windows.h>

#include "util/WideText.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kestrane {

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<fs::path>>& ExtraFoldersOverride() {
    static std::optional<std::vector<fs::path>> folders;
    return folders;
}

#ifdef _WIN32
constexpr char PathListSeparator = ';';
#else
constexpr char PathListSeparator = ':';
#endif

bool HasFolderPart(std::string_view name) {
#ifdef _WIN32
    return name.find_first_of("/\\:") != std::string_view::npos;
#else
    return name.find('/') != std::string_view::npos;
#endif
}

bool IsExecutableFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
#ifndef _WIN32
    return ::access(path.c_str(), X_OK) == 0;
#else
    return true;
#endif
}

std::vector<fs::path> SearchFolders(std::string_view searchPath) {
    std::vector<fs::path> folders;
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(PathListSeparator, start);
        if (end == std::string_view::npos) end = searchPath.size();
        // An empty entry means the current folder in PATH; a launcher should not pick up
        // programs from wherever it happens to run, so empty entries are skipped.
        if (end > start) folders.emplace_back(std::u8string(searchPath.begin() + start, searchPath.begin() + end));
        start = end + 1;
    }
    if (const auto& extra = ExtraFoldersOverride()) {
        folders.insert(folders.end(), extra->begin(), extra->end());
    } else {
        folders.emplace_back(std::string(ExtraEmulatorFolder));
    }
    return folders;
}

// PATH as UTF-8.
std::string PathVariable() {
#ifdef _WIN32
    const wchar_t* path = _wgetenv(L"PATH");
    return path ? Utf8FromWide(path) : "";
#else
    const char* path = std::getenv("PATH");
    return path ? path : "";
#endif
}

}  // namespace

namespace testing {
void SetExtraEmulatorFolders(std::optional<std::vector<fs::path>> folders) {
    ExtraFoldersOverride() = std::move(folders);
}
}  // namespace testing

std::optional<fs::path> FindProgram(std::string_view name, std::string_view searchPath) {
    if (name.empty() || HasFolderPart(name)) return std::nullopt;
    const fs::path file(std::u8string(name.begin(), name.end()));
    for (const fs::path& folder : SearchFolders(searchPath)) {
        const fs::path candidate = folder / file;
        if (IsExecutableFile(candidate)) return candidate;
#ifdef _WIN32
        // Programs are named without their extension, as on a command line.
        if (!file.has_extension()) {
            fs::path withExe = candidate;
            withExe += ".exe";
            if (IsExecutableFile(withExe)) return withExe;
        }
#endif
    }
    return std::nullopt;
}

std::optional<fs::path> FindEmulator(std::string_view searchPath) {
    for (std::string_view name : KnownEmulators) {
        if (auto found = FindProgram(name, searchPath)) return found;
    }
    return std::nullopt;
}

std::optional<fs::path> FindEmulator() {
    return FindEmulator(PathVariable());
}

std::vector<std::string> EmulatorArguments(const fs::path& emulator, const fs::path& rom) {
    // blastem and mednafen both take the ROM image as their only argument.
    std::error_code ec;
    fs::path absolute = fs::absolute(rom, ec);
    if (ec) absolute = rom;
    return {PathText(emulator), PathText(absolute)};
}

void StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) ThrowInternal("no program to start");
    const std::string& program = argv.front();
#ifdef _WIN32
    const fs::path programPath(std::u8string(program.begin(), program.end()));
    if (!IsExecutableFile(programPath)) {
        throw Error(ErrorKind::Io, ErrorAction::Start, ErrorReason::NotExecutable, {.file = program});
    }
    std::wstring line = CommandLineText(argv);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No console of ours and no handles passed on: the emulator runs on its own.
    if (!CreateProcessW(programPath.c_str(), line.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process)) {
        throw Error(ErrorKind::Io, ErrorAction::Start, ErrorReason::SystemFailure,
                    {.file = program, .system = std::error_code(static_cast<int>(GetLastError()), std::system_category())});
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
#else
    if (!IsExecutableFile(program)) {
        throw Error(ErrorKind::Io, ErrorAction::Start, ErrorReason::NotExecutable, {.file = program});
    }
    // Everything the child needs is made before fork: after it only async-signal-safe
    // calls are allowed.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes
    // it (close-on-exec), so the parent reads end of file.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        throw Error(ErrorKind::Io, ErrorAction::Start, ErrorReason::SystemFailure,
                    {.file = program, .system = std::error_code(errno, std::generic_category())});
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        throw Error(ErrorKind::Io, ErrorAction::Start, ErrorReason::SystemFailure,
                    {.file = program, .system = std::error_code(error, std::generic_category())});
    }
    if (child == 0) {
        // The child starts a session of its own and forks the emulator, then ends at
        // once: the emulator is adopted by init and never becomes our zombie.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(1);
        }
        if (grandchild == 0) {
            ::execv(args[0], args.data());
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        throw Error(ErrorKind::Io, ErrorAction::Start, ErrorReason::SystemFailure,
                    {.file = program, .system = std::error_code(error, std::generic_category())});
    }
#endif
}

fs::path RunInEmulator(const fs::path& rom, const std::optional<fs::path>& emulator) {
    RequireRegularFile(rom, ErrorAction::Run);
    fs::path program;
    if (emulator) {
        // A bare name is looked up like the known ones; anything with a folder is taken as given.
        const std::string text = PathText(*emulator);
        if (!HasFolderPart(text)) {
            auto found = FindProgram(text, PathVariable());
            if (!found) {
                throw Error(ErrorKind::Io, ErrorReason::EmulatorNotFound, {.file = text});
            }
            program = *found;
        } else {
            program = *emulator;
        }
    } else {
        auto found = FindEmulator();
        if (!found) {
            throw Error(ErrorKind::Io, ErrorReason::NoEmulator);
        }
        program = *found;
    }
    StartDetached(EmulatorArguments(program, rom));
    return program;
}

}  // namespace kestrane
