#include "util/TemporaryFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>
#include <system_error>

#include "util/Error.h"
#include "util/ErrorText.h"
#include "util/TemporaryFiles.h"
#include "util/WriteFailure.h"

namespace kestrane {

namespace fs = std::filesystem;
using platform::FileFacts;

namespace {

// Large enough to be quick, small enough that a ROM image takes several writes, each of
// which can fail on its own (a full disk shows up on any of them).
constexpr size_t WriteChunkSize = 64 * 1024;

std::mutex faultMutex;
std::function<bool(int)> faultHook;
int faultStep = 0;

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

}  // namespace

bool WriteFaultInjected() {
    std::lock_guard lock(faultMutex);
    if (!faultHook) return false;
    return faultHook(faultStep++);
}

fs::path WriteTemporaryFile(const fs::path& name, const fs::path& real, std::optional<fs::perms> perms,
                            std::span<const uint8_t> bytes, bool injectable, platform::OpenedFile* lock,
                            FileIdentity* identity) {
    auto fail = [&](ErrorReason reason, std::error_code system) { FailWrite(name, reason, system); };
    auto fault = [&] { return injectable && WriteFaultInjected(); };

    fs::path temporary;
    std::FILE* raw = nullptr;
    // An existing name is never reused.
    for (int attempt = 0; attempt < 16 && !raw; ++attempt) {
        if (fault()) fail(UtilReason::TemporaryNotCreated, InjectedFault());
        temporary = TemporaryNameBeside(real);
        raw = platform::CreatePrivateFile(temporary);
        if (!raw && errno != EEXIST) {
            fail(UtilReason::TemporaryNotCreated, ErrnoError());
        }
    }
    if (!raw) fail(UtilReason::TemporaryNameTaken, {});
    CFile file(raw);
    auto failAndClean = [&](ErrorReason reason, std::error_code system) {
        if (file.get()) file.Close();
        if (lock) lock->Close();
        RemoveFileQuietly(temporary);
        fail(reason, system);
    };
    if (lock) {
        FileFacts facts;
        bool locked = false;
        std::error_code error = lock->Open(temporary);
        if (!error) error = lock->Facts(facts);
        if (!error) error = lock->TryLock(locked);
        if (!error && !locked) error = std::make_error_code(std::errc::resource_unavailable_try_again);
        if (error) failAndClean(UtilReason::TemporaryNotCreated, error);
        if (identity) *identity = IdentityOf(facts);
    }

    size_t written = 0;
    do {
        const size_t chunk = std::min(WriteChunkSize, bytes.size() - written);
        if (fault()) failAndClean(UtilReason::WritingFailed, InjectedFault());
        if (chunk > 0 && std::fwrite(bytes.data() + written, 1, chunk, file.get()) != chunk) {
            failAndClean(UtilReason::WritingFailed, ErrnoError());
        }
        written += chunk;
    } while (written < bytes.size());

    if (fault()) failAndClean(UtilReason::FlushingFailed, InjectedFault());
    if (std::fflush(file.get()) != 0) failAndClean(UtilReason::FlushingFailed, ErrnoError());
    // The rename must not reach the disk before the data does.
    if (const std::error_code error = platform::SyncFile(file.get()))
        failAndClean(UtilReason::SyncingFailed, error);
    if (fault()) failAndClean(UtilReason::ClosingFailed, InjectedFault());
    if (!file.Close()) failAndClean(UtilReason::ClosingFailed, ErrnoError());

    const bool exists = perms.has_value();
    if (!perms) perms = platform::NewFilePermissions();
    if (perms) {
        if (fault()) failAndClean(UtilReason::PermissionsNotKept, InjectedFault());
        // The owner before the mode, since a change of owner clears set-id bits.
        if (exists) platform::KeepOwner(real, temporary);
        std::error_code ec;
        fs::permissions(temporary, *perms, ec);
        if (ec) failAndClean(UtilReason::PermissionsNotKept, ec);
    }
    return temporary;
}

namespace testing {

void SetWriteFaultHook(std::function<bool(int step)> hook) {
    std::lock_guard lock(faultMutex);
    faultHook = std::move(hook);
    faultStep = 0;
}

}  // namespace testing

}  // namespace kestrane
