#include "util/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <system_error>

#include "util/Error.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrane {

namespace fs = std::filesystem;

namespace {

// Large enough to be quick, small enough that a ROM image takes several writes,
// each of which can fail on its own (a full disk shows up on any of them).
constexpr size_t WriteChunkSize = 64 * 1024;

std::mutex hookMutex;
std::function<bool(int)> faultHook;
int faultStep = 0;

// Asks the fault hook whether this step of the atomic writer is to fail.
bool InjectedFault() {
    std::lock_guard lock(hookMutex);
    if (!faultHook) return false;
    return faultHook(faultStep++);
}

std::string Quoted(const fs::path& path) {
    return "\"" + FileNameText(path) + "\"";
}

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

class CFile {
  public:
    explicit CFile(std::FILE* file) : file_(file) {}
    ~CFile() {
        if (file_) std::fclose(file_);
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    std::FILE* get() const { return file_; }
    // Closes now; false when the close reported an error (buffered data lost).
    bool Close() {
        std::FILE* file = file_;
        file_ = nullptr;
        return std::fclose(file) == 0;
    }

  private:
    std::FILE* file_;
};

std::FILE* OpenFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
    std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Where the bytes of target really go: a symbolic link is followed to its destination,
// so that the link stays a link and its destination is replaced.
fs::path ResolveTarget(const fs::path& target) {
    std::error_code ec;
    fs::path resolved = fs::absolute(target, ec);
    if (ec) resolved = target;
    for (int hops = 0; hops < 40; ++hops) {
        const auto status = fs::symlink_status(resolved, ec);
        if (ec || !fs::is_symlink(status)) return resolved;
        fs::path next = fs::read_symlink(resolved, ec);
        if (ec) return resolved;
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    throw Error(ErrorKind::Io, "Cannot write " + Quoted(target) + ": too many levels of symbolic links.");
}

fs::path TemporaryNameBeside(const fs::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex generatorMutex;
    std::lock_guard lock(generatorMutex);
    const std::string suffix = std::to_string(generator() % 1000000000u);
    fs::path name = ".";
    name += target.filename();
    name += ".kst" + suffix + ".tmp";
    return target.parent_path() / name;
}

// A writer killed between creating its temporary file and renaming it leaves the file
// behind. The next write of the same target removes such leftovers, recognised by the
// exact name pattern above; a writer of the same target still at work would then fail
// its rename and report it, leaving the target whole.
void RemoveStaleTemporaries(const fs::path& target) {
    std::string prefix = ".";
    prefix += FileNameText(target);
    prefix += ".kst";
    const std::string suffix = ".tmp";
    std::error_code ec;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = FileNameText(it->path());
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code kindError;
        if (it->is_symlink(kindError) || !it->is_regular_file(kindError)) continue;
        RemoveFileQuietly(it->path());
    }
}

}  // namespace

Bytes ReadWholeFile(const fs::path& path, uint64_t maxSize) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (!fs::exists(status)) {
        throw Error(ErrorKind::Io, "Cannot read " + Quoted(path) + ": the file does not exist.");
    }
    if (fs::is_directory(status)) {
        throw Error(ErrorKind::Io, "Cannot read " + Quoted(path) + ": it is a folder, not a file.");
    }
    CFile file(OpenFile(path, "rb"));
    if (!file.get()) {
        throw Error(ErrorKind::Io,
                    "Cannot open " + Quoted(path) + " for reading: " + SystemReason(errno) + ".");
    }
    Bytes bytes;
    uint8_t buffer[WriteChunkSize];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        if (bytes.size() + got > maxSize) {
            throw Error(ErrorKind::TooBig, "Cannot read " + Quoted(path) + ": it is larger than " +
                                               std::to_string(maxSize) + " bytes.");
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (got < sizeof buffer) {
            if (std::ferror(file.get())) {
                throw Error(ErrorKind::Io, "Cannot read " + Quoted(path) + ": " + SystemReason(errno) + ".");
            }
            break;
        }
    }
    return bytes;
}

void RequireWritableFile(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (!fs::exists(status)) {
        throw Error(ErrorKind::Io, "Cannot write " + Quoted(path) + ": the file does not exist.");
    }
    if (fs::is_directory(status)) {
        throw Error(ErrorKind::Io, "Cannot write " + Quoted(path) + ": it is a folder, not a file.");
    }
    // The permission bits are checked even for root, who could write anyway: a file the
    // user marked read-only is meant to stay as it is.
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        throw Error(ErrorKind::Io, "Cannot write " + Quoted(path) + ": the file is read-only.");
    }
    const fs::path real = ResolveTarget(path);
#ifndef _WIN32
    if (::access(real.c_str(), W_OK) != 0) {
        throw Error(ErrorKind::Io, "Cannot write " + Quoted(path) + ": " + SystemReason(errno) + ".");
    }
    const fs::path folder = real.parent_path().empty() ? fs::path(".") : real.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        throw Error(ErrorKind::Io, "Cannot write " + Quoted(path) +
                                       ": its folder does not allow new files (" + SystemReason(errno) +
                                       ").");
    }
#endif
}

void WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
    const fs::path real = ResolveTarget(target);
    const std::string name = Quoted(target);
    auto fail = [&](const std::string& what) {
        throw Error(ErrorKind::Io, "Cannot write " + name + ": " + what + ".");
    };

    std::error_code ec;
    const auto targetStatus = fs::status(real, ec);
    const bool targetExists = fs::exists(targetStatus);
    if (targetExists && fs::is_directory(targetStatus)) fail("it is a folder, not a file");
    RemoveStaleTemporaries(real);

    // Step: create the temporary file. "x" refuses to reuse an existing name.
    fs::path temporary;
    std::FILE* raw = nullptr;
    for (int attempt = 0; attempt < 16 && !raw; ++attempt) {
        if (InjectedFault()) fail("the temporary file could not be created (injected fault)");
        temporary = TemporaryNameBeside(real);
        raw = OpenFile(temporary, "wbx");
        if (!raw && errno != EEXIST) fail("cannot create a file in its folder (" + SystemReason(errno) + ")");
    }
    if (!raw) fail("cannot create a temporary file in its folder");
    CFile file(raw);

    // From here on, every failure removes the temporary file before reporting.
    auto failAndClean = [&](const std::string& what) {
        if (file.get()) file.Close();
        RemoveFileQuietly(temporary);
        fail(what);
    };

    size_t written = 0;
    do {
        const size_t chunk = std::min(WriteChunkSize, bytes.size() - written);
        if (InjectedFault()) failAndClean("writing failed (injected fault)");
        if (chunk > 0 && std::fwrite(bytes.data() + written, 1, chunk, file.get()) != chunk) {
            failAndClean("writing failed (" + SystemReason(errno) + ")");
        }
        written += chunk;
    } while (written < bytes.size());

    if (InjectedFault()) failAndClean("flushing failed (injected fault)");
    if (std::fflush(file.get()) != 0) failAndClean("flushing failed (" + SystemReason(errno) + ")");
#ifndef _WIN32
    // The rename must not reach the disk before the data does.
    if (::fsync(fileno(file.get())) != 0 && errno != EINVAL && errno != EROFS) {
        failAndClean("syncing failed (" + SystemReason(errno) + ")");
    }
#endif
    if (InjectedFault()) failAndClean("closing failed (injected fault)");
    if (!file.Close()) failAndClean("closing failed (" + SystemReason(errno) + ")");

    if (targetExists) {
        if (InjectedFault()) failAndClean("its permissions could not be kept (injected fault)");
#ifndef _WIN32
        // Keep the owner too where we may (root editing another user's file); ordinary
        // users may not, and need not: their new file is theirs. Before the mode, since
        // a change of owner clears set-id bits.
        struct stat info {};
        if (::stat(real.c_str(), &info) == 0 && ::chown(temporary.c_str(), info.st_uid, info.st_gid) != 0) {
            errno = 0;
        }
#endif
        fs::permissions(temporary, targetStatus.permissions() & fs::perms::mask, ec);
        if (ec) failAndClean("its permissions could not be kept (" + ec.message() + ")");
    }

    if (InjectedFault()) failAndClean("renaming the temporary file failed (injected fault)");
    fs::rename(temporary, real, ec);
    if (ec) failAndClean("renaming the temporary file failed (" + ec.message() + ")");
}

void RemoveFileQuietly(const fs::path& path) noexcept {
    std::error_code ec;
    fs::remove(path, ec);
}

std::string FileNameText(const fs::path& path) {
    const auto name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

namespace testing {
void SetWriteFaultHook(std::function<bool(int step)> hook) {
    std::lock_guard lock(hookMutex);
    faultHook = std::move(hook);
    faultStep = 0;
}
}  // namespace testing

}  // namespace kestrane
