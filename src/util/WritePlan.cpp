#include "util/WritePlan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "util/Error.h"
#include "util/ErrorText.h"
#include "util/FileKindReason.h"
#include "util/PlatformFiles.h"

namespace kestrane {

namespace fs = std::filesystem;
using platform::FileFacts;
using platform::FileKind;

namespace {

// Large enough to be quick, small enough that a ROM image takes several writes, each of
// which can fail on its own (a full disk shows up on any of them).
constexpr size_t WriteChunkSize = 64 * 1024;

std::mutex hookMutex;
std::function<bool(int)> faultHook;
int faultStep = 0;
std::function<bool(const fs::path&)> folderDenialHook;
std::chrono::milliseconds lockWait = DefaultLockWait;
std::function<void()> afterResolveHook;
std::function<void(const fs::path&)> beforeRenameHook;

// Asks the fault hook whether this step of a commit is to fail.
bool FaultInjected() {
    std::lock_guard lock(hookMutex);
    if (!faultHook) return false;
    return faultHook(faultStep++);
}

bool FolderDenied(const fs::path& folder) {
    std::lock_guard lock(hookMutex);
    return folderDenialHook && folderDenialHook(folder);
}

[[noreturn]] void Fail(ErrorKind kind, ErrorAction action, const fs::path& path, ErrorReason reason,
                       ErrorFacts facts = {}) {
    facts.file = PathText(path);
    throw Error(kind, action, reason, std::move(facts));
}

// A write refused for reason; system is the system's error, when it gave one.
[[noreturn]] void FailWrite(const fs::path& path, ErrorReason reason, std::error_code system) {
    Fail(ErrorKind::Io, ErrorAction::Write, path, reason, ErrorFacts{.system = system});
}

std::error_code Errno() {
    return {errno, std::generic_category()};
}

fs::path FolderOf(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

// Where the bytes written to target really go: a symbolic link is followed to its
// destination (even one that does not exist yet), so that the link stays a link.
fs::path ResolveTarget(const fs::path& target) {
    fs::path resolved = target;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const auto status = fs::symlink_status(resolved, ec);
        if (ec || !fs::is_symlink(status)) return resolved;
        fs::path next = fs::read_symlink(resolved, ec);
        if (ec) return resolved;
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    FailWrite(target, ErrorReason::SystemFailure,
              std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

// Which file a name refers to: an existing one by device and inode; one still to be made
// by its folder's device and inode and its own name.
struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string newName;
    friend bool operator==(const Identity&, const Identity&) = default;
};

Identity IdentityOf(const FileFacts& facts) {
    return {facts.device, facts.inode, {}};
}

// A file still to be made: its folder's identity and its own name.
Identity NewFileIdentity(const FileFacts& folder, const fs::path& real) {
    return {folder.device, folder.inode, platform::NameKey(real.filename())};
}

// The temporary files of a commit: ".NAME.kst~PID~START~RANDOM.tmp" beside the file they
// stand for, with the process's id and start time (which together name one process even
// after its id is reused) and 16 random hexadecimal digits: a form no user would choose.
const std::string TemporaryTag = ".kst~";
const std::string TemporaryEnd = ".tmp";
constexpr size_t RandomDigits = 16;

uint64_t OurStartTime() {
    static const uint64_t started = platform::ProcessStartTime(platform::CurrentProcessId());
    return started;
}

std::string TemporaryName(const std::string& target, int64_t process, uint64_t started, uint64_t random) {
    char digits[RandomDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
    return "." + target + TemporaryTag + std::to_string(process) + "~" + std::to_string(started) + "~" +
           digits + TemporaryEnd;
}

fs::path TemporaryNameBeside(const fs::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex generatorMutex;
    uint64_t random = 0;
    {
        std::lock_guard lock(generatorMutex);
        random = generator();
    }
    const std::string name =
        TemporaryName(FileNameText(target), platform::CurrentProcessId(), OurStartTime(), random);
    return target.parent_path() / fs::path(std::u8string(name.begin(), name.end()));
}

// Decimal digits without a leading zero, at most maxDigits of them.
bool IsNumber(std::string_view text, size_t maxDigits) {
    return !text.empty() && text.size() <= maxDigits && text.find_first_not_of("0123456789") == text.npos &&
           (text.size() == 1 || text[0] != '0');
}

// The process and start time in a temporary name of exactly the form above, for target.
std::optional<std::pair<int64_t, uint64_t>> TemporaryOwner(std::string_view name, std::string_view target) {
    const size_t prefix = 1 + target.size() + TemporaryTag.size();
    if (name.size() < prefix + TemporaryEnd.size() || name[0] != '.' ||
        name.substr(1, target.size()) != target ||
        name.substr(1 + target.size(), TemporaryTag.size()) != TemporaryTag ||
        name.substr(name.size() - TemporaryEnd.size()) != TemporaryEnd) {
        return std::nullopt;
    }
    const std::string_view middle = name.substr(prefix, name.size() - prefix - TemporaryEnd.size());
    const size_t first = middle.find('~');
    const size_t second = first == middle.npos ? middle.npos : middle.find('~', first + 1);
    if (second == middle.npos) return std::nullopt;
    const std::string_view process = middle.substr(0, first);
    const std::string_view started = middle.substr(first + 1, second - first - 1);
    const std::string_view random = middle.substr(second + 1);
    if (!IsNumber(process, 18) || !IsNumber(started, 19) || random.size() != RandomDigits ||
        random.find_first_not_of("0123456789abcdef") != random.npos) {
        return std::nullopt;
    }
    return std::pair{std::stoll(std::string(process)), std::stoull(std::string(started))};
}

// Whether the process a temporary name names has ended: gone, or its id now another's.
bool ProcessEnded(int64_t process, uint64_t started) {
    if (platform::ProcessIsGone(process)) return true;
    const uint64_t now = platform::ProcessStartTime(process);
    return now != 0 && started != 0 && now != started;
}

// A run killed between making its temporary files and renaming them leaves them behind:
// its new files, and the second names its old files kept while other renames could fail
// (one of them still a name of the file in place). The next commit to the same file removes
// those whose process has ended; a run still at work keeps its own. Only a name of exactly
// the temporary form is touched, and only when it is a regular file of this user: when it
// has another name too, only this name goes and the file stays.
void RemoveStaleTemporaries(const fs::path& target) {
    const std::string targetName = FileNameText(target);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = FileNameText(it->path());
        const auto owner = TemporaryOwner(name, targetName);
        if (!owner || !ProcessEnded(owner->first, owner->second)) continue;
        std::error_code kindError;
        if (it->is_symlink(kindError) || !it->is_regular_file(kindError)) continue;
        FileFacts facts;
        if (platform::StatPath(it->path(), facts) || facts.kind != FileKind::Regular || !facts.ownedByUs) {
            continue;
        }
        RemoveFileQuietly(it->path());
    }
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

// Writes bytes to a new temporary file beside real and syncs it. The file is private (owner
// only) while it is written; then it gets the owner (where allowed) and the permissions of
// the file it replaces (perms), or a new file's permissions. Every step asks the fault hook
// first. With lock, the new file is also opened and locked there from its start (while it
// is still private, whatever mode it gets), and identity is its identity. Returns the
// temporary file's name; after a failure nothing is left.
fs::path WriteTemporary(const fs::path& name, const fs::path& real, std::optional<fs::perms> perms,
                        std::span<const uint8_t> bytes, bool injectable, platform::OpenedFile* lock = nullptr,
                        Identity* identity = nullptr) {
    auto fail = [&](ErrorReason reason, std::error_code system) { FailWrite(name, reason, system); };
    auto fault = [&] { return injectable && FaultInjected(); };

    fs::path temporary;
    std::FILE* raw = nullptr;
    // An existing name is never reused.
    for (int attempt = 0; attempt < 16 && !raw; ++attempt) {
        if (fault()) fail(ErrorReason::TemporaryNotCreated, InjectedFault());
        temporary = TemporaryNameBeside(real);
        raw = platform::CreatePrivateFile(temporary);
        if (!raw && errno != EEXIST) {
            fail(ErrorReason::TemporaryNotCreated, Errno());
        }
    }
    if (!raw) fail(ErrorReason::TemporaryNameTaken, {});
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
        if (error) failAndClean(ErrorReason::TemporaryNotCreated, error);
        if (identity) *identity = IdentityOf(facts);
    }

    size_t written = 0;
    do {
        const size_t chunk = std::min(WriteChunkSize, bytes.size() - written);
        if (fault()) failAndClean(ErrorReason::WritingFailed, InjectedFault());
        if (chunk > 0 && std::fwrite(bytes.data() + written, 1, chunk, file.get()) != chunk) {
            failAndClean(ErrorReason::WritingFailed, Errno());
        }
        written += chunk;
    } while (written < bytes.size());

    if (fault()) failAndClean(ErrorReason::FlushingFailed, InjectedFault());
    if (std::fflush(file.get()) != 0) failAndClean(ErrorReason::FlushingFailed, Errno());
    // The rename must not reach the disk before the data does.
    if (const std::error_code error = platform::SyncFile(file.get()))
        failAndClean(ErrorReason::SyncingFailed, error);
    if (fault()) failAndClean(ErrorReason::ClosingFailed, InjectedFault());
    if (!file.Close()) failAndClean(ErrorReason::ClosingFailed, Errno());

    const bool exists = perms.has_value();
    if (!perms) perms = platform::NewFilePermissions();
    if (perms) {
        if (fault()) failAndClean(ErrorReason::PermissionsNotKept, InjectedFault());
        // The owner before the mode, since a change of owner clears set-id bits.
        if (exists) platform::KeepOwner(real, temporary);
        std::error_code ec;
        fs::permissions(temporary, *perms, ec);
        if (ec) failAndClean(ErrorReason::PermissionsNotKept, ec);
    }
    return temporary;
}

// When the attempt of RestartWhileNamesMove on this thread gives up: the lock wait of every
// plan it makes ends there too.
thread_local std::optional<std::chrono::steady_clock::time_point> restartDeadline;

// What a check on this thread does while it waits (SetLockWaitHook).
thread_local std::function<void(bool)> lockWaitHook;

std::chrono::milliseconds LockWait() {
    std::lock_guard lock(hookMutex);
    return lockWait;
}

}  // namespace

struct WritePlan::State {
    struct InputEntry {
        fs::path path;
        InputRole role;
        Identity identity;
        bool resolved = false;
        std::optional<Bytes> bytes;
        bool taken = false;
        platform::OpenedFile file;  // opened by the check, read through, locked when edited
    };
    struct ProtectedEntry {
        fs::path path;
        FileRole role;
        std::optional<Identity> identity;
    };
    struct OutputEntry {
        fs::path path;
        std::optional<Input> edits;
        fs::path real;
        Identity identity;
        bool exists = false;
        bool inPlace = false;
        std::optional<Bytes> bytes;
        platform::OpenedFile lock;  // an existing file replaced by a plain output, locked
    };
    std::vector<InputEntry> inputs;
    std::vector<ProtectedEntry> protectedFiles;
    std::vector<OutputEntry> outputs;
    std::optional<Error> inputProblem;
    bool checked = false;

    bool EditedInPlace(Input input) const {
        for (const OutputEntry& output : outputs) {
            if (output.inPlace && output.edits == input) return true;
        }
        return false;
    }
    void Resolve();
    enum class Locks { Held, Busy, Moved };
    Locks LockAll(fs::path& blocking);
    const fs::path* MovedName() const;
    void ReleaseAll();
    bool StillThere(const OutputEntry& output) const;
    void CheckWritable();
    void ReadInput(Input index);
};

namespace {

// Opens a regular file found at path and gives its identity; nothing when the name is no
// regular file or led to another file between the look and the open (looked at again).
std::error_code OpenRegular(const fs::path& path, platform::OpenedFile& file, FileFacts& facts) {
    for (int tries = 0;; ++tries) {
        file.Close();
        if (const std::error_code error = platform::StatPath(path, facts)) return error;
        if (facts.kind != FileKind::Regular) return {};
        FileFacts opened;
        std::error_code error = file.Open(path);
        if (!error) error = file.Facts(opened);
        if (error) {
            file.Close();
            return error;
        }
        if (opened.kind == FileKind::Regular && IdentityOf(opened) == IdentityOf(facts)) {
            facts = opened;
            return {};
        }
        if (tries >= 100) {
            file.Close();
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        }
    }
}

}  // namespace

WritePlan::WritePlan() : state_(std::make_unique<State>()) {}
WritePlan::~WritePlan() = default;

WritePlan::Input WritePlan::AddInput(const fs::path& path, const InputRole& role) {
    State::InputEntry entry;
    entry.path = path;
    entry.role = role;
    state_->inputs.push_back(std::move(entry));
    return state_->inputs.size() - 1;
}

void WritePlan::Protect(const fs::path& path, FileRole role) {
    state_->protectedFiles.push_back({path, role, std::nullopt});
}

void WritePlan::Protect(const std::vector<KeptFile>& files) {
    for (const KeptFile& file : files) {
        if (!file.path.empty()) Protect(file.path, file.role);
    }
}

WritePlan::Output WritePlan::AddOutput(const fs::path& path, std::optional<Input> edits) {
    State::OutputEntry entry;
    entry.path = path;
    entry.edits = edits;
    state_->outputs.push_back(std::move(entry));
    return state_->outputs.size() - 1;
}

// One look at every name: each input opened (only once it is known to be a regular file, so
// a FIFO or a device is never touched), each output's file or the folder a new one goes
// into, and the refusals that need no lock.
void WritePlan::State::Resolve() {
    inputProblem.reset();
    std::vector<std::optional<Error>> inputProblems(inputs.size());
    for (size_t k = 0; k < inputs.size(); ++k) {
        auto& input = inputs[k];
        FileFacts facts;
        const std::error_code error = OpenRegular(input.path, input.file, facts);
        input.resolved = !error && facts.kind == FileKind::Regular;
        if (input.resolved) {
            input.identity = IdentityOf(facts);
            continue;
        }
        // What is wrong with an input is told after what is wrong with an output: a ROM
        // image that may not be written comes first.
        const ErrorReason problem = error ? ErrorReason::SystemFailure : KindReason(facts.kind);
        inputProblems[k] = Error(ErrorKind::Io, ErrorAction::Read, problem,
                                 ErrorFacts{.file = PathText(input.path), .system = error});
        if (!inputProblem) inputProblem = inputProblems[k];
    }
    for (auto& file : protectedFiles) {
        FileFacts facts;
        file.identity.reset();
        if (file.path.empty() || platform::StatPath(file.path, facts) || facts.kind == FileKind::Missing)
            continue;
        file.identity = IdentityOf(facts);
    }
    // The outputs: the file each name refers to, or the folder a new one goes into.
    std::vector<FileKind> kinds(outputs.size(), FileKind::Missing);
    for (size_t o = 0; o < outputs.size(); ++o) {
        auto& output = outputs[o];
        // A file to edit that is missing (or no file) is what is wrong, not the folder its
        // result would go into.
        if (output.edits && inputProblems.at(*output.edits)) throw *inputProblems[*output.edits];
        FileFacts facts;
        if (const std::error_code error = platform::StatPath(output.path, facts)) {
            FailWrite(output.path, ErrorReason::SystemFailure, error);
        }
        output.real = ResolveTarget(output.path);
        output.exists = facts.kind != FileKind::Missing;
        output.inPlace = false;
        kinds[o] = facts.kind;
        if (output.exists) {
            output.identity = IdentityOf(facts);
            continue;
        }
        const fs::path folder = FolderOf(output.real);
        FileFacts folderFacts;
        if (const std::error_code error = platform::StatPath(folder, folderFacts)) {
            FailWrite(output.path, ErrorReason::FolderUnusable, error);
        }
        if (folderFacts.kind == FileKind::Missing) {
            FailWrite(output.path, ErrorReason::FolderMissing, {});
        }
        if (folderFacts.kind != FileKind::Folder) {
            FailWrite(output.path, ErrorReason::FolderNotFolder, {});
        }
        output.identity = NewFileIdentity(folderFacts, output.real);
    }
    // One file named twice: a usage fault, found before any other refusal of an output.
    for (size_t i = 0; i < outputs.size(); ++i) {
        auto& output = outputs[i];
        for (size_t k = 0; k < inputs.size(); ++k) {
            if (!inputs[k].resolved || output.identity != inputs[k].identity) continue;
            if (output.edits == k) {
                output.inPlace = true;
                continue;
            }
            const auto& input = inputs[k];
            Fail(ErrorKind::Usage, ErrorAction::Write, output.path, ErrorReason::SameAsInput,
                 ErrorFacts{.other = PathText(input.path), .role = input.role.role});
        }
        for (const auto& file : protectedFiles) {
            if (file.identity && output.identity == *file.identity) {
                Fail(ErrorKind::Usage, ErrorAction::Write, output.path, ErrorReason::SameAsInput,
                     ErrorFacts{.other = PathText(file.path), .role = file.role});
            }
        }
        for (size_t j = 0; j < i; ++j) {
            if (output.identity == outputs[j].identity) {
                Fail(ErrorKind::Usage, ErrorAction::Write, output.path, ErrorReason::SameAsOutput,
                     ErrorFacts{.other = PathText(outputs[j].path)});
            }
        }
    }
    for (size_t o = 0; o < outputs.size(); ++o) {
        if (outputs[o].exists && kinds[o] != FileKind::Regular) {
            FailWrite(outputs[o].path, KindReason(kinds[o]), {});
        }
    }
}

// Whether output's name still leads where the check found it: to the same existing file, or
// still to no file, through the same symbolic links.
bool WritePlan::State::StillThere(const OutputEntry& output) const {
    FileFacts facts;
    if (platform::StatPath(output.path, facts)) return false;
    if (ResolveTarget(output.path) != output.real) return false;
    if (!output.exists) return facts.kind == FileKind::Missing;
    return facts.kind == FileKind::Regular && IdentityOf(facts) == output.identity;
}

// Locks every file the plan replaces: an input edited in place through the handle it is
// read by, any other existing output through a handle of its own. Then makes sure every name
// still leads to the file that was checked and opened. Busy: another run holds a lock
// (blocking names its file), and the locks taken are let go, the files kept open; Moved: a
// name leads elsewhere now, and nothing is kept.
WritePlan::State::Locks WritePlan::State::LockAll(fs::path& blocking) {
    std::vector<const platform::OpenedFile*> taken;
    auto busy = [&](const fs::path& path) {
        blocking = path;
        for (const platform::OpenedFile* file : taken) file->Unlock();
        return Locks::Busy;
    };
    auto moved = [&](const fs::path& path) {
        blocking = path;
        ReleaseAll();
        return Locks::Moved;
    };
    for (size_t k = 0; k < inputs.size(); ++k) {
        if (!inputs[k].resolved || !EditedInPlace(k)) continue;
        bool locked = false;
        if (const std::error_code error = inputs[k].file.TryLock(locked)) {
            Fail(ErrorKind::Io, ErrorAction::Lock, inputs[k].path, ErrorReason::SystemFailure,
                 {.system = error});
        }
        if (!locked) return busy(inputs[k].path);
        taken.push_back(&inputs[k].file);
    }
    for (auto& output : outputs) {
        if (!output.exists || output.inPlace) continue;
        std::error_code error;
        if (!output.lock.IsOpen()) {
            FileFacts facts;
            error = output.lock.OpenToLock(output.path);
            if (!error) error = output.lock.Facts(facts);
            if (!error && (facts.kind != FileKind::Regular || IdentityOf(facts) != output.identity)) {
                return moved(output.path);
            }
        }
        bool locked = false;
        if (!error) error = output.lock.TryLock(locked);
        if (error)
            Fail(ErrorKind::Io, ErrorAction::Lock, output.path, ErrorReason::SystemFailure,
                 {.system = error});
        if (!locked) return busy(output.path);
        taken.push_back(&output.lock);
    }
    if (const fs::path* path = MovedName()) return moved(*path);
    return Locks::Held;
}

// The first name that no longer leads to the file the last look found, if any.
const fs::path* WritePlan::State::MovedName() const {
    for (const auto& input : inputs) {
        if (!input.resolved) continue;
        FileFacts facts;
        if (platform::StatPath(input.path, facts) || facts.kind != FileKind::Regular ||
            IdentityOf(facts) != input.identity) {
            return &input.path;
        }
    }
    for (const auto& output : outputs) {
        if (!StillThere(output)) return &output.path;
    }
    return nullptr;
}

void WritePlan::State::ReleaseAll() {
    for (auto& input : inputs) input.file.Close();
    for (auto& output : outputs) output.lock.Close();
}

// Each output may be written: an existing file not marked read-only (looked at while it is
// locked, so a mark set while this run waited counts), in a folder that takes the temporary
// file beside it.
void WritePlan::State::CheckWritable() {
    for (auto& output : outputs) {
        const fs::path folder = FolderOf(output.real);
        if (output.exists) {
            FileFacts facts;
            if (const std::error_code error = platform::StatPath(output.path, facts)) {
                FailWrite(output.path, ErrorReason::SystemFailure, error);
            }
            // Checked even for root, who could write anyway: a file the user marked
            // read-only is meant to stay as it is.
            if (!facts.ownerWritable) FailWrite(output.path, ErrorReason::ReadOnly, {});
            if (const std::error_code error = platform::FileAllowsWriting(output.real)) {
                FailWrite(output.path, ErrorReason::SystemFailure, error);
            }
            // The write replaces the file by a rename, which a sticky folder refuses to all but
            // the file's owner (and the folder's): found here, before an old file gets a second
            // name that this run could then not remove.
            if (platform::FolderAllowsReplacing(folder, output.real)) {
                FailWrite(output.path, ErrorReason::FolderKeepsOwnersFiles, {});
            }
        }
        std::error_code error = platform::FolderAllowsNewFiles(folder);
        if (!error && FolderDenied(folder)) error = std::make_error_code(std::errc::permission_denied);
        if (error) {
            FailWrite(output.path, ErrorReason::FolderRefusesNewFiles, error);
        }
    }
}

void WritePlan::Check() {
    State& s = *state_;
    for (const auto& input : s.inputs) {
        if (input.path.empty()) throw Error(ErrorKind::Usage, ErrorReason::EmptyName);
    }
    for (const auto& output : s.outputs) {
        if (output.path.empty()) throw Error(ErrorKind::Usage, ErrorReason::EmptyName);
    }
    const std::chrono::milliseconds wait = LockWait();
    const auto deadline = restartDeadline.value_or(std::chrono::steady_clock::now() + wait);
    // Another run that held a lock renames its new file into place before it lets go, and
    // another program may move or replace a name at any time: each time the names are
    // looked at again from the start, so that what is locked, read and replaced is always
    // the file the name leads to.
    bool look = true;
    // Once it has waited, the hook hears that the wait is over, however the check leaves.
    struct WaitEnd {
        bool waited = false;
        ~WaitEnd() {
            if (waited && lockWaitHook) lockWaitHook(false);
        }
    } waitEnd;
    for (;;) {
        if (look) {
            s.Resolve();
            std::function<void()> hook;
            {
                std::lock_guard lock(hookMutex);
                hook = afterResolveHook;
            }
            if (hook) hook();
        }
        fs::path blocking;
        const State::Locks locks = s.LockAll(blocking);
        if (locks == State::Locks::Held) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            s.ReleaseAll();
            if (locks == State::Locks::Busy) {
                Fail(ErrorKind::Io, ErrorAction::Change, blocking, ErrorReason::LockHeld,
                     {.number1 = static_cast<int64_t>(wait.count() / 1000)});
            }
            Fail(ErrorKind::Io, ErrorAction::Write, blocking, ErrorReason::NameMoved);
        }
        waitEnd.waited = true;
        if (lockWaitHook) lockWaitHook(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // While it waits, the files stay open; a name that leads elsewhere meanwhile is
        // looked at again from the start.
        look = locks == State::Locks::Moved || s.MovedName() != nullptr;
        if (look) s.ReleaseAll();
    }
    try {
        s.CheckWritable();
        if (s.inputProblem) throw *s.inputProblem;
    } catch (...) {
        s.ReleaseAll();
        throw;
    }
    s.checked = true;
}

void WritePlan::State::ReadInput(Input index) {
    InputEntry& input = inputs[index];
    if (!input.file.IsOpen())
        ThrowInternal("\"" + FileNameText(input.path) + "\" is read after its plan ended");
    FileFacts facts;
    if (const std::error_code error = input.file.Facts(facts)) {
        Fail(ErrorKind::Io, ErrorAction::Read, input.path, ErrorReason::SystemFailure, {.system = error});
    }
    Bytes bytes;
    bool tooBig = false;
    const std::error_code readError = input.file.ReadAll(bytes, facts.size, input.role.maxSize, tooBig);
    // A file edited in place keeps its handle, which holds the lock, until the commit.
    if (!EditedInPlace(index)) input.file.Close();
    if (readError) {
        Fail(ErrorKind::Io, ErrorAction::Read, input.path, ErrorReason::SystemFailure, {.system = readError});
    }
    if (tooBig) {
        const auto limit = static_cast<int64_t>(input.role.maxSize);
        if (input.role.role == FileRole::None) {
            Fail(ErrorKind::TooBig, ErrorAction::Read, input.path, ErrorReason::TooLarge, {.number1 = limit});
        }
        Fail(ErrorKind::TooBig, ErrorAction::UseAs, input.path, ErrorReason::TooLargeForRole,
             {.role = input.role.role, .number1 = limit});
    }
    input.bytes = std::move(bytes);
}

const Bytes& WritePlan::Read(Input input) {
    State& s = *state_;
    if (!s.checked) Check();
    auto& entry = s.inputs.at(input);
    if (entry.taken) ThrowInternal("the bytes of \"" + FileNameText(entry.path) + "\" were taken");
    if (!entry.bytes) s.ReadInput(input);
    return *entry.bytes;
}

Bytes WritePlan::Take(Input input) {
    Read(input);
    auto& entry = state_->inputs.at(input);
    entry.taken = true;
    Bytes bytes = std::move(*entry.bytes);
    entry.bytes.reset();
    return bytes;
}

bool WritePlan::InPlace(Output output) const {
    return state_->outputs.at(output).inPlace;
}

void WritePlan::Set(Output output, Bytes bytes) {
    state_->outputs.at(output).bytes = std::move(bytes);
}

namespace {

// Whether name leads to the file of identity.
bool LeadsTo(const fs::path& name, const Identity& identity) {
    FileFacts facts;
    return !platform::StatPath(name, facts) && facts.kind == FileKind::Regular && IdentityOf(facts) == identity;
}

// Takes back a new file this run renamed to the new name real: it steps aside under a
// temporary name first, so that what is removed is what was looked at, and a file found
// there that is not this run's goes back to its name.
void TakeBackNewFile(const fs::path& real, const Identity& ours) {
    const fs::path aside = TemporaryNameBeside(real);
    if (platform::RenameToNewName(real, aside)) return;
    if (LeadsTo(aside, ours)) {
        RemoveFileQuietly(aside);
    } else {
        (void)platform::RenameToNewName(aside, real);
    }
}

void BeforeRename(const fs::path& name) {
    std::function<void(const fs::path&)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = beforeRenameHook;
    }
    if (hook) hook(name);
}

}  // namespace

void WritePlan::Commit() {
    State& s = *state_;
    if (!s.checked) Check();
    // The files edited in place go last: a run stopped between two renames leaves the ROM
    // image as it was, so that it can simply be run again.
    std::vector<State::OutputEntry*> order;
    for (auto& output : s.outputs) {
        if (output.bytes && !output.inPlace) order.push_back(&output);
    }
    for (auto& output : s.outputs) {
        if (output.bytes && output.inPlace) order.push_back(&output);
    }
    struct Written {
        State::OutputEntry* output = nullptr;
        fs::path temporary;
        fs::path backup;  // the old file under a second name, while other renames may fail
        // The new file, locked from its first byte until the plan ends: another run that
        // would replace it once it is in place waits until this commit has kept it or taken
        // it back, so that a roll-back never takes back another run's file.
        platform::OpenedFile placed;
        Identity identity;  // the new file's
        bool renamed = false;
    };
    std::vector<Written> written;
    written.reserve(order.size());
    auto removeTemporaries = [&] {
        for (Written& w : written) {
            if (!w.renamed) w.placed.Close();
            // Once renamed, the name is gone (or, after a claim by a hard link whose old
            // name could not be removed, is a second name of the new file).
            if (!w.temporary.empty()) RemoveFileQuietly(w.temporary);
            if (!w.backup.empty()) RemoveFileQuietly(w.backup);
        }
    };
    try {
        for (State::OutputEntry* output : order) {
            // The name must still lead to the file that was locked and read: bytes made from
            // one file are never written over another.
            if (!s.StillThere(*output))
                Fail(ErrorKind::Io, ErrorAction::Write, output->path, ErrorReason::NameMoved);
            // The result keeps the mode the file has now, and a read-only mark set since the
            // check is honoured.
            std::optional<fs::perms> perms;
            if (output->exists) {
                FileFacts facts;
                const std::error_code error = platform::StatPath(output->path, facts);
                if (error) FailWrite(output->path, ErrorReason::SystemFailure, error);
                if (!facts.ownerWritable) FailWrite(output->path, ErrorReason::ReadOnly, {});
                std::error_code ec;
                perms = fs::status(output->real, ec).permissions() & fs::perms::mask;
                if (ec) FailWrite(output->path, ErrorReason::SystemFailure, ec);
            }
            RemoveStaleTemporaries(output->real);
            Written& w = written.emplace_back();
            w.output = output;
            w.temporary = WriteTemporary(output->path, output->real, perms, *output->bytes, true, &w.placed,
                                         &w.identity);
        }
        // With more than one file, each old file keeps a second name until every rename has
        // worked, so that a failed rename can put back the ones before it.
        if (written.size() > 1) {
            for (Written& w : written) {
                if (!w.output->exists) continue;
                if (FaultInjected()) {
                    FailWrite(w.output->path, ErrorReason::OldFileNotKept, InjectedFault());
                }
                const fs::path backup = TemporaryNameBeside(w.output->real);
                if (!platform::LinkFile(w.output->real, backup)) {
                    w.backup = backup;
                    continue;
                }
                // No hard links here: a copy of the old bytes serves the same purpose.
                Bytes old;
                platform::OpenedFile file;
                FileFacts facts;
                bool tooBig = false;
                std::error_code error = file.Open(w.output->real);
                if (!error) error = file.Facts(facts);
                if (!error) error = file.ReadAll(old, facts.size, UINT64_MAX, tooBig);
                if (error) FailWrite(w.output->path, ErrorReason::OldFileNotKept, error);
                std::error_code ec;
                const fs::perms perms = fs::status(w.output->real, ec).permissions() & fs::perms::mask;
                w.backup = WriteTemporary(w.output->path, w.output->real, perms, old, false);
            }
        }
        for (Written& w : written) {
            std::error_code cause;
            ErrorReason reason = ErrorReason::RenameFailed;
            BeforeRename(w.output->path);
            if (FaultInjected()) {
                cause = InjectedFault();
            } else if (!s.StillThere(*w.output)) {
                reason = ErrorReason::NameMoved;  // moved by another program this moment
            } else if (w.output->exists) {
                cause = platform::RenameOver(w.temporary, w.output->real);
            } else {
                // A new name is claimed, never replaced: another run that took it since the
                // look above keeps its file.
                cause = platform::RenameToNewName(w.temporary, w.output->real);
                if (cause == std::errc::file_exists) {
                    cause.clear();
                    reason = ErrorReason::NameMoved;
                }
            }
            if (cause || reason != ErrorReason::RenameFailed) {
                // Put back what the renames before this one replaced, newest first: only where
                // the name still leads to this run's new file.
                for (auto back = written.rbegin(); back != written.rend(); ++back) {
                    if (!back->renamed) continue;
                    if (!back->backup.empty()) {
                        if (LeadsTo(back->output->real, back->identity) &&
                            !platform::RenameOver(back->backup, back->output->real)) {
                            back->backup.clear();
                        }
                    } else {
                        TakeBackNewFile(back->output->real, back->identity);
                    }
                }
                if (reason == ErrorReason::NameMoved) {
                    Fail(ErrorKind::Io, ErrorAction::Write, w.output->path, ErrorReason::NameMoved);
                }
                FailWrite(w.output->path, ErrorReason::RenameFailed, cause);
            }
            w.renamed = true;
        }
    } catch (...) {
        removeTemporaries();
        s.ReleaseAll();
        throw;
    }
    removeTemporaries();
    std::set<fs::path> folders;
    for (const Written& w : written) folders.insert(FolderOf(w.output->real));
    for (const fs::path& folder : folders) platform::SyncFolder(folder);
    s.ReleaseAll();
}

bool IsTemporaryName(const std::string& name) {
    const size_t tag = name.rfind(TemporaryTag);
    return tag != std::string::npos && tag > 0 &&
           TemporaryOwner(name, std::string_view(name).substr(1, tag - 1));
}

int RestartWhileNamesMove(const std::function<int()>& attempt) {
    const bool outermost = !restartDeadline;
    if (outermost) restartDeadline = std::chrono::steady_clock::now() + LockWait();
    struct Reset {
        bool outermost;
        ~Reset() {
            if (outermost) restartDeadline.reset();
        }
    } reset{outermost};
    for (;;) {
        try {
            return attempt();
        } catch (const Error& e) {
            if (e.reason() != ErrorReason::NameMoved || !outermost ||
                std::chrono::steady_clock::now() >= *restartDeadline) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int RestartAloneWhileNamesMove(const std::function<int()>& attempt) {
    struct Keep {
        std::optional<std::chrono::steady_clock::time_point> outer = restartDeadline;
        ~Keep() { restartDeadline = outer; }
    } keep;
    restartDeadline.reset();
    return RestartWhileNamesMove(attempt);
}

void SetLockWaitHook(std::function<void(bool waiting)> hook) {
    lockWaitHook = std::move(hook);
}

std::string FileIdentityKey(const fs::path& path) {
    const auto key = [](const Identity& identity) {
        return std::to_string(identity.device) + ":" + std::to_string(identity.inode) + "/" + identity.newName;
    };
    FileFacts facts;
    if (!platform::StatPath(path, facts) && facts.kind != FileKind::Missing) return key(IdentityOf(facts));
    const fs::path real = ResolveTarget(path);
    FileFacts folder;
    if (!platform::StatPath(FolderOf(real), folder) && folder.kind == FileKind::Folder) {
        return key(NewFileIdentity(folder, real));
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return "?" + PathText((ec ? path : absolute).lexically_normal());
}

namespace testing {

void SetWriteFaultHook(std::function<bool(int step)> hook) {
    std::lock_guard lock(hookMutex);
    faultHook = std::move(hook);
    faultStep = 0;
}

void SetLockWait(std::chrono::milliseconds wait) {
    std::lock_guard lock(hookMutex);
    lockWait = wait;
}

void SetFolderDenialHook(std::function<bool(const fs::path& folder)> hook) {
    std::lock_guard lock(hookMutex);
    folderDenialHook = std::move(hook);
}

std::string TemporaryName(const std::string& target, int64_t process, uint64_t started, uint64_t random) {
    return kestrane::TemporaryName(target, process, started, random);
}

void SetAfterResolveHook(std::function<void()> hook) {
    std::lock_guard lock(hookMutex);
    afterResolveHook = std::move(hook);
}

void SetBeforeRenameHook(std::function<void(const fs::path& name)> hook) {
    std::lock_guard lock(hookMutex);
    beforeRenameHook = std::move(hook);
}

}  // namespace testing

}  // namespace kestrane
