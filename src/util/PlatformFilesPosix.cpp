// The POSIX side of the file routines (Linux, the BSDs, macOS).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "util/PlatformFiles.h"

namespace kestrane::platform {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

FileFacts FactsOfStat(const struct stat& info) {
    FileFacts facts;
    if (S_ISREG(info.st_mode)) {
        facts.kind = FileKind::Regular;
    } else if (S_ISDIR(info.st_mode)) {
        facts.kind = FileKind::Folder;
    } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        facts.kind = FileKind::Device;
    } else if (S_ISFIFO(info.st_mode)) {
        facts.kind = FileKind::Fifo;
    } else if (S_ISSOCK(info.st_mode)) {
        facts.kind = FileKind::Socket;
    } else {
        facts.kind = FileKind::Other;
    }
    facts.device = static_cast<uint64_t>(info.st_dev);
    facts.inode = static_cast<uint64_t>(info.st_ino);
    facts.size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    facts.ownerWritable = (info.st_mode & S_IWUSR) != 0;
    facts.links = static_cast<uint64_t>(info.st_nlink);
    facts.ownedByUs = info.st_uid == ::geteuid();
    return facts;
}

}  // namespace

std::error_code StatPath(const std::filesystem::path& path, FileFacts& facts) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        facts = FileFacts{};
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return LastError();
    }
    facts = FactsOfStat(info);
    return {};
}

std::error_code OpenedFile::Open(const std::filesystem::path& path) {
    Close();
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; regular files ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return LastError();
    handle_ = fd;
    return {};
}

std::error_code OpenedFile::OpenToLock(const std::filesystem::path& path) {
    const std::error_code error = Open(path);
    if (error != std::errc::permission_denied) return error;
    // A file its owner may write but not read can still be locked.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return LastError();
    handle_ = fd;
    return {};
}

void OpenedFile::Close() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

std::error_code OpenedFile::Facts(FileFacts& facts) const {
    struct stat info {};
    if (::fstat(static_cast<int>(handle_), &info) != 0) return LastError();
    facts = FactsOfStat(info);
    return {};
}

std::error_code OpenedFile::ReadAt(uint8_t* buffer, size_t size, uint64_t offset, size_t& got) const {
    got = 0;
    for (;;) {
        const ssize_t read = ::pread(static_cast<int>(handle_), buffer, size, static_cast<off_t>(offset));
        if (read >= 0) {
            got = static_cast<size_t>(read);
            return {};
        }
        if (errno != EINTR) return LastError();
    }
}

std::error_code OpenedFile::TryLock(bool& locked) const {
    locked = false;
    for (;;) {
        if (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) {
            locked = true;
            return {};
        }
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return {};
        return LastError();
    }
}

void OpenedFile::Unlock() const {
    if (handle_ >= 0) (void)::flock(static_cast<int>(handle_), LOCK_UN);
}

std::string NameKey(const std::filesystem::path& name) {
    return name.string();
}

std::error_code FolderAllowsNewFiles(const std::filesystem::path& folder) {
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return LastError();
    return {};
}

std::error_code FileAllowsWriting(const std::filesystem::path& file) {
    if (::access(file.c_str(), W_OK) != 0) return LastError();
    return {};
}

std::error_code FolderAllowsReplacing(const std::filesystem::path& folder, const std::filesystem::path& file) {
    struct stat folderInfo {};
    struct stat fileInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0) return LastError();
    if (!(folderInfo.st_mode & S_ISVTX)) return {};
    if (::stat(file.c_str(), &fileInfo) != 0) return LastError();
    const uid_t us = ::geteuid();
    if (us == 0 || folderInfo.st_uid == us || fileInfo.st_uid == us) return {};
    return {EPERM, std::generic_category()};
}

void PrepareToFill(void* data, size_t size) noexcept {
#ifdef MADV_POPULATE_WRITE
    // The whole pages inside the buffer; a kernel without the advice refuses it, harmlessly.
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    const auto page = static_cast<uintptr_t>(pageSize);
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end <= begin) return;
#ifdef MADV_HUGEPAGE
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

std::FILE* CreatePrivateFile(const std::filesystem::path& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
    }
    return file;
}

std::optional<std::filesystem::perms> NewFilePermissions() {
    // The umask can only be read by setting it, which would race with other threads
    // creating files; Linux shows it in /proc, and elsewhere the short swap is done once.
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Umask:", 0) == 0)
                return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return static_cast<std::filesystem::perms>(0666 & ~mask);
}

std::error_code SyncFile(std::FILE* file) {
    // EINVAL and EROFS: a file system that cannot sync has nothing to sync.
    if (::fsync(::fileno(file)) != 0 && errno != EINVAL && errno != EROFS) return LastError();
    return {};
}

void SyncFolder(const std::filesystem::path& folder) noexcept {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

void KeepOwner(const std::filesystem::path& original, const std::filesystem::path& temporary) noexcept {
    // Root editing another user's file keeps that user as its owner; ordinary users may not
    // change owners, and need not: their new file is theirs.
    struct stat info {};
    if (::stat(original.c_str(), &info) == 0) (void)::chown(temporary.c_str(), info.st_uid, info.st_gid);
}

std::error_code LinkFile(const std::filesystem::path& existing, const std::filesystem::path& newName) {
    if (::link(existing.c_str(), newName.c_str()) != 0) return LastError();
    return {};
}

std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
    return {};
}

std::vector<SteppedAsideFile> FilesSteppedAside(const std::filesystem::path&) {
    return {};  // rename replaces a file in one step: nothing ever steps aside
}

std::error_code RenameToNewName(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL: a file system that cannot rename this way.
    if (errno != EINVAL && errno != ENOSYS) return LastError();
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        // Should this fail, the temporary name is a second name of the new file, which the
        // commit removes as it removes its temporaries.
        (void)::unlink(from.c_str());
        return {};
    }
    // EPERM, EMLINK, ENOSYS, EOPNOTSUPP: no hard links here.
    if (errno != EPERM && errno != EMLINK && errno != ENOSYS && errno != EOPNOTSUPP) return LastError();
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return {EEXIST, std::generic_category()};
    if (errno != ENOENT) return LastError();
    return RenameOver(from, to);
}

int64_t CurrentProcessId() {
    return static_cast<int64_t>(::getpid());
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool ProcessIsGone(int64_t id) {
    if (id <= 0) return false;
    // EPERM: the process exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

uint64_t ProcessStartTime(int64_t id) {
    if (id <= 0) return 0;
    // Field 22 of /proc/PID/stat, counted after the command name, which may hold spaces
    // and parentheses itself.
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(text.substr(end + 1));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 22) return std::strtoull(field.c_str(), nullptr, 10);
    }
    return 0;
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
#if defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
    const std::filesystem::path executable =
        std::filesystem::canonical(std::filesystem::path(buffer.data()), ec);
    return ec ? std::filesystem::path(buffer.data()) : executable;
#else
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : executable;
#endif
}

std::string PathVariable() {
    const char* path = std::getenv("PATH");
    return path ? path : "";
}

char PathListSeparator() {
    return ':';
}

bool HasFolderPart(std::string_view name) {
    return name.find('/') != std::string_view::npos;
}

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::filesystem::path> ProgramFileNames(const std::filesystem::path& name) {
    return {name};
}

std::error_code StartDetachedProcess(const std::vector<std::string>& argv) {
    // Everything the child needs is made before fork: after it only async-signal-safe
    // calls are allowed.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes
    // it (close-on-exec), so the parent reads end of file.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return LastError();
    const pid_t child = ::fork();
    if (child < 0) {
        const std::error_code error = LastError();
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        // The child starts a session of its own and forks the program, then ends at once:
        // the program is adopted by init and never becomes our zombie.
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
    if (got == static_cast<ssize_t>(sizeof error)) return {error, std::generic_category()};
    return {};
}

}  // namespace kestrane::platform
