// The Windows side of the file routines. Every file is opened with FILE_SHARE_DELETE as
// well as read and write sharing, so that another Kestrane run can rename a new file over
// it while it is open; a file's identity is its volume's serial number and its file index.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "util/PlatformFiles.h"
#include "util/WideText.h"

namespace kestrane::platform {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The system's error as the errno value callers word, where one matches; the Windows code
// itself (worded by the system) for the rest.
std::error_code ErrorOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return {ENOENT, std::generic_category()};
        case ERROR_ACCESS_DENIED:
            return {EACCES, std::generic_category()};
        case ERROR_SHARING_VIOLATION:  // another program has the file open and shares it not
        case ERROR_LOCK_VIOLATION:
            return {EBUSY, std::generic_category()};
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return {ENOSPC, std::generic_category()};
        case ERROR_FILENAME_EXCED_RANGE:
            return {ENAMETOOLONG, std::generic_category()};
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return {EINVAL, std::generic_category()};
        case ERROR_WRITE_PROTECT:
            return {EROFS, std::generic_category()};
        case ERROR_NOT_SAME_DEVICE:
            return {EXDEV, std::generic_category()};
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return {EEXIST, std::generic_category()};
        case ERROR_CANT_RESOLVE_FILENAME:
            return {ELOOP, std::generic_category()};
        default:
            return {static_cast<int>(code), std::system_category()};
    }
}

std::error_code LastError() {
    return ErrorOf(::GetLastError());
}

HANDLE HandleOf(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Opens path for queries only (no read or write access), following links; a folder opens
// too. INVALID_HANDLE_VALUE with the system's error otherwise.
HANDLE OpenForQuery(const std::filesystem::path& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::error_code FactsOfHandle(HANDLE handle, FileFacts& facts) {
    facts = FileFacts{};
    const DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_CHAR) {
        facts.kind = FileKind::Device;
        return {};
    }
    if (type == FILE_TYPE_PIPE) {
        facts.kind = FileKind::Fifo;
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return LastError();
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
    facts.device = info.dwVolumeSerialNumber;
    facts.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.ownerWritable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    facts.links = info.nNumberOfLinks;
    return {};
}

// The name a file steps aside under while a new file takes its place (see RenameOver); tag
// tells the process ("PID-START", its id and start time, which together name one process
// even after its id is reused) and which step aside of it ("-N").
const std::wstring AsideTag = L".kst";
const std::wstring AsideEnd = L"-aside.old";

std::filesystem::path AsideName(const std::filesystem::path& path, const std::wstring& tag) {
    return path.parent_path() / (L"." + path.filename().wstring() + AsideTag + tag + AsideEnd);
}

// Decimal digits without a leading zero, at most maxDigits of them, as a number.
std::optional<uint64_t> NumberIn(std::wstring_view text, size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits || (text.size() > 1 && text[0] == L'0')) return std::nullopt;
    uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    return value;
}

// The file that stepped aside from target under name, found in target's folder: of exactly
// the form AsideName gives, "PID-START-N" or, as older runs named it, "PID-N".
std::optional<SteppedAsideFile> SteppedAsideOf(const std::filesystem::path& target, std::wstring_view name) {
    const size_t tag = name.rfind(AsideTag);
    if (name.size() < 1 + AsideTag.size() + AsideEnd.size() || name[0] != L'.' || tag == name.npos ||
        tag < 2 || name.substr(name.size() - AsideEnd.size()) != AsideEnd ||
        tag + AsideTag.size() > name.size() - AsideEnd.size()) {
        return std::nullopt;
    }
    const std::filesystem::path original(std::wstring(name.substr(1, tag - 1)));
    if (NameKey(original) != NameKey(target.filename())) return std::nullopt;
    std::wstring_view rest = name.substr(tag + AsideTag.size(), name.size() - tag - AsideTag.size() - AsideEnd.size());
    std::vector<std::wstring_view> numbers;
    for (size_t dash; (dash = rest.find(L'-')) != rest.npos; rest.remove_prefix(dash + 1)) {
        numbers.push_back(rest.substr(0, dash));
    }
    numbers.push_back(rest);
    if (numbers.size() != 2 && numbers.size() != 3) return std::nullopt;
    const auto process = NumberIn(numbers.front(), 10);
    const auto started = numbers.size() == 3 ? NumberIn(numbers[1], 20) : std::optional<uint64_t>(0);
    if (!process || *process == 0 || *process > 0xFFFFFFFFu || !started || !NumberIn(numbers.back(), 20)) {
        return std::nullopt;
    }
    return SteppedAsideFile{target.parent_path() / std::wstring(name), target.parent_path() / original,
                            static_cast<int64_t>(*process), *started};
}

// Whether a replacement of path is under way: its old file has stepped aside, so the name
// is missing for a moment and will be back.
bool SteppedAside(const std::filesystem::path& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(AsideName(path, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    return true;
}

// Runs look, which opens path, and runs it again while the name is missing because a
// replacement is under way, for up to a second: what another run replaces is never seen
// as gone. A replacement may also end between the failed look and the search for the
// old file, so a name is missing only when a second look finds it missing too.
template <typename Look>
HANDLE OpenPastStepAside(const std::filesystem::path& path, Look look) {
    bool lookedAgain = false;
    for (int tries = 0;; ++tries) {
        const HANDLE handle = look();
        if (handle != INVALID_HANDLE_VALUE) return handle;
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND || tries >= 200) {
            ::SetLastError(code);
            return handle;
        }
        if (SteppedAside(path)) {
            lookedAgain = false;
            ::Sleep(5);
        } else if (lookedAgain) {
            ::SetLastError(code);
            return handle;
        } else {
            lookedAgain = true;
        }
    }
}

// The lock is one byte far past any file's end: it blocks no reader and no writer of
// the file's bytes, only another Kestrane run that asks for the same byte.
constexpr DWORD LockOffsetLow = 0xFFFFFFFEu;
constexpr DWORD LockOffsetHigh = 0x7FFFFFFFu;

}  // namespace

std::error_code StatPath(const std::filesystem::path& path, FileFacts& facts) {
    facts = FileFacts{};
    const HANDLE handle = OpenPastStepAside(path, [&] { return OpenForQuery(path); });
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        return ErrorOf(code);
    }
    const std::error_code error = FactsOfHandle(handle, facts);
    ::CloseHandle(handle);
    return error;
}

std::error_code OpenedFile::Open(const std::filesystem::path& path) {
    Close();
    const HANDLE handle = OpenPastStepAside(path, [&] {
        return ::CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    handle_ = reinterpret_cast<intptr_t>(handle);
    return {};
}

std::error_code OpenedFile::OpenToLock(const std::filesystem::path& path) {
    const std::error_code error = Open(path);
    if (error != std::errc::permission_denied) return error;
    // A file that may be written but not read can still be locked.
    const HANDLE handle = OpenPastStepAside(path, [&] {
        return ::CreateFileW(path.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    handle_ = reinterpret_cast<intptr_t>(handle);
    return {};
}

void OpenedFile::Close() {
    if (handle_ >= 0) ::CloseHandle(HandleOf(handle_));
    handle_ = -1;
}

std::error_code OpenedFile::Facts(FileFacts& facts) const {
    return FactsOfHandle(HandleOf(handle_), facts);
}

std::error_code OpenedFile::ReadAt(uint8_t* buffer, size_t size, uint64_t offset, size_t& got) const {
    got = 0;
    // Each read names its offset, so the handle's own position never matters.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!::ReadFile(HandleOf(handle_), buffer, static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), &read,
                    &at)) {
        const DWORD code = ::GetLastError();
        return code == ERROR_HANDLE_EOF ? std::error_code{} : ErrorOf(code);
    }
    got = read;
    return {};
}

std::error_code OpenedFile::TryLock(bool& locked) const {
    locked = false;
    OVERLAPPED at{};
    at.Offset = LockOffsetLow;
    at.OffsetHigh = LockOffsetHigh;
    if (::LockFileEx(HandleOf(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        locked = true;
        return {};
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return {};
    return ErrorOf(code);
}

void OpenedFile::Unlock() const {
    if (handle_ < 0) return;
    OVERLAPPED at{};
    at.Offset = LockOffsetLow;
    at.OffsetHigh = LockOffsetHigh;
    (void)::UnlockFileEx(HandleOf(handle_), 0, 1, 0, &at);
}

std::string NameKey(const std::filesystem::path& name) {
    std::wstring key = name.wstring();
    // Windows drops a name's trailing dots and spaces: "n.bin. " is "n.bin".
    while (!key.empty() && (key.back() == L'.' || key.back() == L' ')) key.pop_back();
    if (!key.empty()) ::CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    const std::u8string text = std::filesystem::path(key).u8string();
    return std::string(text.begin(), text.end());
}

std::error_code FolderAllowsNewFiles(const std::filesystem::path& folder) {
    // Windows grants the right through the folder's access list, which only an attempt
    // shows; a folder that refuses it is reported when its temporary file is made.
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {ENOTDIR, std::generic_category()};
    return {};
}

std::error_code FileAllowsWriting(const std::filesystem::path& file) {
    // Opening for writing changes nothing and tells what the access list allows.
    const HANDLE handle = OpenPastStepAside(file, [&] {
        return ::CreateFileW(file.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    ::CloseHandle(handle);
    return {};
}

std::error_code FolderAllowsReplacing(const std::filesystem::path&, const std::filesystem::path&) {
    // No sticky folders: what the access list refuses shows at the rename.
    return {};
}

std::FILE* CreatePrivateFile(const std::filesystem::path& path) {
    // "x" refuses an existing name; the new file takes its folder's access list, which is
    // what every program's new file gets.
    return ::_wfopen(path.c_str(), L"wbx");
}

std::optional<std::filesystem::perms> NewFilePermissions() {
    return std::nullopt;
}

void PrepareToFill(void*, size_t) noexcept {
    // Nothing to do: the pages come as they are written.
}

std::error_code SyncFile(std::FILE* file) {
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) return {EBADF, std::generic_category()};
    if (!::FlushFileBuffers(handle)) return LastError();
    return {};
}

void SyncFolder(const std::filesystem::path&) noexcept {
    // Nothing to do: each rename was made with MOVEFILE_WRITE_THROUGH.
}

void KeepOwner(const std::filesystem::path&, const std::filesystem::path&) noexcept {
    // A new file takes its folder's inherited access list, as one saved by any program does.
}

std::error_code LinkFile(const std::filesystem::path& existing, const std::filesystem::path& newName) {
    if (!::CreateHardLinkW(newName.c_str(), existing.c_str(), nullptr)) return LastError();
    return {};
}

std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    constexpr DWORD Flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (::MoveFileExW(from.c_str(), to.c_str(), Flags)) return {};
    const DWORD code = ::GetLastError();
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) return ErrorOf(code);
    // Windows replaces no file that is open, even with FILE_SHARE_DELETE, and the ROM image
    // a command edits is: its lock stays on it until the new file is in place, so that a
    // command waiting for the lock then finds the new file. An open file may be renamed,
    // though: the old file steps aside under a name of its own, the new one takes its
    // place, and the old one is deleted (gone for good when its last handle closes). Should
    // the second rename fail, the old file goes back. Meanwhile every look at the name
    // waits for the new file (OpenPastStepAside).
    // The step-aside name is new each time: one that stepped aside before may still be
    // there, deleted but held open (a roll-back puts an old file back over the new one).
    // A run killed before the new file moves in leaves the old one aside, named after its
    // process: the next run puts it back (FilesSteppedAside).
    static std::atomic<uint64_t> count = 0;
    static const std::wstring process = std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                        std::to_wstring(ProcessStartTime(::GetCurrentProcessId()));
    const std::filesystem::path aside = AsideName(to, process + L"-" + std::to_wstring(++count));
    if (!::MoveFileExW(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return ErrorOf(code);
    if (!::MoveFileExW(from.c_str(), to.c_str(), Flags)) {
        const std::error_code error = LastError();
        ::MoveFileExW(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
        return error;
    }
    ::DeleteFileW(aside.c_str());
    return {};
}

std::vector<SteppedAsideFile> FilesSteppedAside(const std::filesystem::path& target) {
    std::vector<SteppedAsideFile> files;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(AsideName(target, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        // Only a file: never a folder or a link of that name.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (auto file = SteppedAsideOf(target, found.cFileName)) files.push_back(std::move(*file));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return files;
}

std::error_code RenameToNewName(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING a taken name fails (ERROR_ALREADY_EXISTS: EEXIST).
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    return LastError();
}

int64_t CurrentProcessId() {
    return static_cast<int64_t>(::GetCurrentProcessId());
}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool ProcessIsGone(int64_t id) {
    if (id <= 0) return false;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no process of that id
    DWORD status = 0;
    const bool ended = ::GetExitCodeProcess(process, &status) && status != STILL_ACTIVE;
    ::CloseHandle(process);
    return ended;
}

uint64_t ProcessStartTime(int64_t id) {
    if (id <= 0) return 0;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!process) return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    const bool known = ::GetProcessTimes(process, &created, &exited, &kernel, &user);
    ::CloseHandle(process);
    if (!known) return 0;
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::filesystem::path ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string PathVariable() {
    const wchar_t* path = ::_wgetenv(L"PATH");
    return path ? Utf8FromWide(path) : "";
}

char PathListSeparator() {
    return ';';
}

bool HasFolderPart(std::string_view name) {
    return name.find_first_of("/\\:") != std::string_view::npos;
}

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::vector<std::filesystem::path> ProgramFileNames(const std::filesystem::path& name) {
    if (name.has_extension()) return {name};
    std::filesystem::path withExe = name;
    withExe += ".exe";
    return {name, withExe};
}

std::error_code StartDetachedProcess(const std::vector<std::string>& argv) {
    const std::string& program = argv.front();
    const std::filesystem::path programPath(std::u8string(program.begin(), program.end()));
    std::wstring line = CommandLineText(argv);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No console of ours and no handles passed on: the program runs on its own.
    if (!::CreateProcessW(programPath.c_str(), line.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                          &process)) {
        return {static_cast<int>(::GetLastError()), std::system_category()};
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return {};
}

}  // namespace kestrane::platform
