#include "util/WritePlan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "util/Error.h"
#include "util/ErrorText.h"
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

// Why a name is no regular file.
ErrorReason KindReason(FileKind kind) {
    switch (kind) {
        case FileKind::Folder:
            return ErrorReason::IsFolder;
        case FileKind::Device:
            return ErrorReason::IsDevice;
        case FileKind::Fifo:
            return ErrorReason::IsFifo;
        case FileKind::Socket:
            return ErrorReason::IsSocket;
        case FileKind::Missing:  // gone since an earlier look
            return ErrorReason::FileMissing;
        default:
            return ErrorReason::NotRegularFile;
    }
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
    FailWrite(target, ErrorReason::SystemFailure, std::make_error_code(std::errc::too_many_symbolic_link_levels));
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

// The temporary files of a commit: ".NAME.kstPID-RANDOM.tmp" beside the file they stand for.
const std::string TemporaryTag = ".kst";
const std::string TemporaryEnd = ".tmp";

fs::path TemporaryNameBeside(const fs::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex generatorMutex;
    std::lock_guard lock(generatorMutex);
    fs::path name = ".";
    name += target.filename();
    name += TemporaryTag + std::to_string(platform::CurrentProcessId()) + "-" +
            std::to_string(generator() % 1000000000000u) + TemporaryEnd;
    return target.parent_path() / name;
}

// A run killed between making its temporary files and renaming them leaves them behind.
// The next commit to the same file removes those whose process has ended; a run still at
// work keeps its own.
void RemoveStaleTemporaries(const fs::path& target) {
    const std::string prefix = "." + FileNameText(target) + TemporaryTag;
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = FileNameText(it->path());
        if (name.size() <= prefix.size() + TemporaryEnd.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - TemporaryEnd.size(), TemporaryEnd.size(), TemporaryEnd) != 0) {
            continue;
        }
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - TemporaryEnd.size());
        const size_t dash = middle.find('-');
        if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() || dash > 18 ||
            middle.find_first_not_of("0123456789-") != std::string::npos ||
            middle.find('-', dash + 1) != std::string::npos) {
            continue;
        }
        if (!platform::ProcessIsGone(std::stoll(middle.substr(0, dash)))) continue;
        std::error_code kindError;
        if (it->is_symlink(kindError) || !it->is_regular_file(kindError)) continue;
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

std::FILE* OpenFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
    std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Writes bytes to a new temporary file beside real and syncs it; permissions (and, where
// allowed, the owner) of an existing file are kept. Every step asks the fault hook first.
// Returns the temporary file's name; after a failure nothing is left.
fs::path WriteTemporary(const fs::path& name, const fs::path& real, bool exists, fs::perms perms,
                        std::span<const uint8_t> bytes, bool injectable) {
    auto fail = [&](ErrorReason reason, std::error_code system) { FailWrite(name, reason, system); };
    auto fault = [&] { return injectable && FaultInjected(); };

    fs::path temporary;
    std::FILE* raw = nullptr;
    // "x" refuses to reuse an existing name.
    for (int attempt = 0; attempt < 16 && !raw; ++attempt) {
        if (fault()) fail(ErrorReason::TemporaryNotCreated, InjectedFault());
        temporary = TemporaryNameBeside(real);
        raw = OpenFile(temporary, "wbx");
        if (!raw && errno != EEXIST) {
            fail(ErrorReason::TemporaryNotCreated, Errno());
        }
    }
    if (!raw) fail(ErrorReason::TemporaryNameTaken, {});
    CFile file(raw);
    auto failAndClean = [&](ErrorReason reason, std::error_code system) {
        if (file.get()) file.Close();
        RemoveFileQuietly(temporary);
        fail(reason, system);
    };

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
    if (const std::error_code error = platform::SyncFile(file.get())) failAndClean(ErrorReason::SyncingFailed, error);
    if (fault()) failAndClean(ErrorReason::ClosingFailed, InjectedFault());
    if (!file.Close()) failAndClean(ErrorReason::ClosingFailed, Errno());

    if (exists) {
        if (fault()) failAndClean(ErrorReason::PermissionsNotKept, InjectedFault());
        // The owner before the mode, since a change of owner clears set-id bits.
        platform::KeepOwner(real, temporary);
        std::error_code ec;
        fs::permissions(temporary, perms, ec);
        if (ec) failAndClean(ErrorReason::PermissionsNotKept, ec);
    }
    return temporary;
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
        platform::OpenedFile lock;  // open while the input is locked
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
        fs::perms perms = fs::perms::none;
        bool inPlace = false;
        std::optional<Bytes> bytes;
    };
    std::vector<InputEntry> inputs;
    std::vector<ProtectedEntry> protectedFiles;
    std::vector<OutputEntry> outputs;
    bool checked = false;

    // The input an output edits in place, if any.
    std::optional<Input> EditedBy(Input input) const {
        for (const OutputEntry& output : outputs) {
            if (output.inPlace && output.edits == input) return input;
        }
        return std::nullopt;
    }
    void ReadInput(Input index);
    void LockAndRead(Input index);
};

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

void WritePlan::Check() {
    State& s = *state_;
    for (const auto& input : s.inputs) {
        if (input.path.empty()) throw Error(ErrorKind::Usage, ErrorReason::EmptyName);
    }
    for (const auto& output : s.outputs) {
        if (output.path.empty()) throw Error(ErrorKind::Usage, ErrorReason::EmptyName);
    }
    // The inputs: each an existing regular file. Nothing is opened yet, so a FIFO or a
    // device is refused without being touched. What is wrong with an input is told after
    // what is wrong with an output: a ROM image that may not be written comes first.
    std::optional<Error> inputProblem;
    std::vector<std::optional<Error>> inputProblems(s.inputs.size());
    for (size_t k = 0; k < s.inputs.size(); ++k) {
        auto& input = s.inputs[k];
        FileFacts facts;
        const std::error_code error = platform::StatPath(input.path, facts);
        if (!error && facts.kind == FileKind::Regular) {
            input.identity = IdentityOf(facts);
            input.resolved = true;
            continue;
        }
        const ErrorReason problem = error ? ErrorReason::SystemFailure : KindReason(facts.kind);
        inputProblems[k] = Error(ErrorKind::Io, ErrorAction::Read, problem,
                                 ErrorFacts{.file = PathText(input.path), .system = error});
        if (!inputProblem) inputProblem = inputProblems[k];
        input.resolved = false;  // no file: the same as no output
    }
    for (auto& file : s.protectedFiles) {
        FileFacts facts;
        if (file.path.empty() || platform::StatPath(file.path, facts) || facts.kind == FileKind::Missing) continue;
        file.identity = IdentityOf(facts);
    }
    // The outputs: the file each name refers to, or the folder a new one goes into.
    for (auto& output : s.outputs) {
        // A file to edit that is missing (or no file) is what is wrong, not the folder its
        // result would go into.
        if (output.edits && inputProblems.at(*output.edits)) throw *inputProblems[*output.edits];
        FileFacts facts;
        if (const std::error_code error = platform::StatPath(output.path, facts)) {
            FailWrite(output.path, ErrorReason::SystemFailure, error);
        }
        output.real = ResolveTarget(output.path);
        output.exists = facts.kind != FileKind::Missing;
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
        output.identity = {folderFacts.device, folderFacts.inode, platform::NameKey(output.real.filename())};
    }
    // Another run may rename a new file over the one an output edits between the look at
    // the input and the look at the output: the two would seem different files, and the
    // edit would go ahead unlocked. Such a pair is looked at again, input, output, input,
    // until both looks at the input agree.
    for (auto& output : s.outputs) {
        if (!output.edits || !output.exists) continue;
        auto& input = s.inputs[*output.edits];
        for (int tries = 0; tries < 100 && input.resolved && output.identity != input.identity; ++tries) {
            FileFacts before, now, after;
            if (platform::StatPath(input.path, before) || platform::StatPath(output.path, now) ||
                platform::StatPath(input.path, after)) {
                break;
            }
            if (before.kind != FileKind::Regular || now.kind != FileKind::Regular ||
                IdentityOf(before) != IdentityOf(after)) {
                continue;
            }
            input.identity = IdentityOf(before);
            output.identity = IdentityOf(now);
            break;
        }
    }
    // One file named twice: a usage fault, found before any other refusal of an output.
    for (size_t i = 0; i < s.outputs.size(); ++i) {
        auto& output = s.outputs[i];
        for (size_t k = 0; k < s.inputs.size(); ++k) {
            if (!s.inputs[k].resolved || output.identity != s.inputs[k].identity) continue;
            if (output.edits == k) {
                output.inPlace = true;
                continue;
            }
            const auto& input = s.inputs[k];
            Fail(ErrorKind::Usage, ErrorAction::Write, output.path, ErrorReason::SameAsInput,
                 ErrorFacts{.other = PathText(input.path), .role = input.role.role});
        }
        for (const auto& file : s.protectedFiles) {
            if (file.identity && output.identity == *file.identity) {
                Fail(ErrorKind::Usage, ErrorAction::Write, output.path, ErrorReason::SameAsInput,
                     ErrorFacts{.other = PathText(file.path), .role = file.role});
            }
        }
        for (size_t j = 0; j < i; ++j) {
            if (output.identity == s.outputs[j].identity) {
                Fail(ErrorKind::Usage, ErrorAction::Write, output.path, ErrorReason::SameAsOutput,
                     ErrorFacts{.other = PathText(s.outputs[j].path)});
            }
        }
    }
    // Each output may be written: a regular file not marked read-only, in a folder that
    // takes the temporary file beside it.
    for (auto& output : s.outputs) {
        const fs::path folder = FolderOf(output.real);
        if (output.exists) {
            FileFacts facts;
            if (const std::error_code error = platform::StatPath(output.path, facts)) {
                FailWrite(output.path, ErrorReason::SystemFailure, error);
            }
            if (facts.kind != FileKind::Regular) FailWrite(output.path, KindReason(facts.kind), {});
            // Checked even for root, who could write anyway: a file the user marked
            // read-only is meant to stay as it is.
            if (!facts.ownerWritable) FailWrite(output.path, ErrorReason::ReadOnly, {});
            if (const std::error_code error = platform::FileAllowsWriting(output.real)) {
                FailWrite(output.path, ErrorReason::SystemFailure, error);
            }
            std::error_code ec;
            output.perms = fs::status(output.real, ec).permissions() & fs::perms::mask;
        }
        std::error_code error = platform::FolderAllowsNewFiles(folder);
        if (!error && FolderDenied(folder)) error = std::make_error_code(std::errc::permission_denied);
        if (error) {
            FailWrite(output.path, ErrorReason::FolderRefusesNewFiles, error);
        }
    }
    if (inputProblem) throw *inputProblem;
    s.checked = true;
}

void WritePlan::State::ReadInput(Input index) {
    InputEntry& input = inputs[index];
    platform::OpenedFile opened;
    FileFacts facts;
    std::error_code error = input.lock.IsOpen() ? std::error_code{} : opened.Open(input.path);
    platform::OpenedFile& file = input.lock.IsOpen() ? input.lock : opened;
    if (!error) error = file.Facts(facts);
    if (error) Fail(ErrorKind::Io, ErrorAction::Read, input.path, ErrorReason::SystemFailure, {.system = error});
    // Replaced since the check by something that is no file: refused all the same.
    if (facts.kind != FileKind::Regular) Fail(ErrorKind::Io, ErrorAction::Read, input.path, KindReason(facts.kind));
    Bytes bytes;
    bool tooBig = false;
    if (const std::error_code readError = file.ReadAll(bytes, facts.size, input.role.maxSize, tooBig)) {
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
    input.identity = IdentityOf(facts);
    input.bytes = std::move(bytes);
}

// Locks an input edited in place, then reads it. A command that had to wait finds the file
// replaced by the one that held the lock (a write renames a new file into place), so it
// locks and reads that new file instead.
void WritePlan::State::LockAndRead(Input index) {
    InputEntry& input = inputs[index];
    std::chrono::milliseconds wait;
    {
        std::lock_guard lock(hookMutex);
        wait = lockWait;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        platform::OpenedFile file;
        FileFacts facts;
        std::error_code error = file.Open(input.path);
        if (!error) error = file.Facts(facts);
        if (error) Fail(ErrorKind::Io, ErrorAction::Read, input.path, ErrorReason::SystemFailure, {.system = error});
        if (facts.kind != FileKind::Regular) Fail(ErrorKind::Io, ErrorAction::Read, input.path, KindReason(facts.kind));
        bool locked = false;
        if (const std::error_code lockError = file.TryLock(locked)) {
            Fail(ErrorKind::Io, ErrorAction::Lock, input.path, ErrorReason::SystemFailure, {.system = lockError});
        }
        if (!locked) {
            if (std::chrono::steady_clock::now() >= deadline) {
                Fail(ErrorKind::Io, ErrorAction::Change, input.path, ErrorReason::LockHeld,
                     {.number1 = static_cast<int64_t>(wait.count() / 1000)});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        FileFacts now;
        if (platform::StatPath(input.path, now) || now.kind != FileKind::Regular || now.device != facts.device ||
            now.inode != facts.inode) {
            continue;  // replaced while this run waited: start over on the new file
        }
        input.lock = std::move(file);
        ReadInput(index);
        for (OutputEntry& output : outputs) {
            if (output.inPlace && output.edits == index) output.identity = input.identity;
        }
        return;
    }
}

const Bytes& WritePlan::Read(Input input) {
    State& s = *state_;
    if (!s.checked) Check();
    auto& entry = s.inputs.at(input);
    if (entry.taken) ThrowInternal("the bytes of \"" + FileNameText(entry.path) + "\" were taken");
    if (!entry.bytes) {
        if (s.EditedBy(input)) {
            s.LockAndRead(input);
        } else {
            s.ReadInput(input);
        }
    }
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
        State::OutputEntry* output;
        fs::path temporary;
        fs::path backup;  // the old file under a second name, while other renames may fail
        bool renamed = false;
    };
    std::vector<Written> written;
    auto removeTemporaries = [&] {
        for (const Written& w : written) {
            if (!w.renamed) RemoveFileQuietly(w.temporary);
            if (!w.backup.empty()) RemoveFileQuietly(w.backup);
        }
    };
    try {
        for (State::OutputEntry* output : order) {
            RemoveStaleTemporaries(output->real);
            written.push_back({output, {}, {}, false});
            written.back().temporary =
                WriteTemporary(output->path, output->real, output->exists, output->perms, *output->bytes, true);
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
                w.backup = WriteTemporary(w.output->path, w.output->real, true, w.output->perms, old, false);
            }
        }
        for (Written& w : written) {
            std::error_code cause;
            if (FaultInjected()) {
                cause = InjectedFault();
            } else {
                cause = platform::RenameOver(w.temporary, w.output->real);
            }
            if (cause) {
                // Put back what the renames before this one replaced, newest first.
                for (auto back = written.rbegin(); back != written.rend(); ++back) {
                    if (!back->renamed) continue;
                    std::error_code ignored;
                    if (!back->backup.empty()) {
                        if (!platform::RenameOver(back->backup, back->output->real)) back->backup.clear();
                    } else {
                        fs::remove(back->output->real, ignored);
                    }
                }
                FailWrite(w.output->path, ErrorReason::RenameFailed, cause);
            }
            w.renamed = true;
        }
    } catch (...) {
        removeTemporaries();
        for (auto& input : s.inputs) input.lock.Close();
        throw;
    }
    removeTemporaries();
    std::set<fs::path> folders;
    for (const Written& w : written) folders.insert(FolderOf(w.output->real));
    for (const fs::path& folder : folders) platform::SyncFolder(folder);
    for (auto& input : s.inputs) input.lock.Close();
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

}  // namespace testing

}  // namespace kestrane
