#include "util/WritePlan.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "util/Error.h"
#include "util/ErrorText.h"
#include "util/FileKindReason.h"
#include "util/PlatformFiles.h"
#include "util/TemporaryFileWriter.h"
#include "util/TemporaryFiles.h"
#include "util/WriteFailure.h"

namespace kestrane {

namespace fs = std::filesystem;
using platform::FileFacts;
using platform::FileKind;

namespace {

std::mutex hookMutex;
std::function<bool(const fs::path&)> folderDenialHook;
std::chrono::milliseconds lockWait = DefaultLockWait;
std::function<void()> afterResolveHook;
std::function<void(const fs::path&)> beforeRenameHook;

bool FolderDenied(const fs::path& folder) {
    std::lock_guard lock(hookMutex);
    return folderDenialHook && folderDenialHook(folder);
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
        FileIdentity identity;
        bool resolved = false;
        std::optional<Bytes> bytes;
        bool taken = false;
        platform::OpenedFile file;  // opened by the check, read through, locked when edited
    };
    struct ProtectedEntry {
        fs::path path;
        FileRole role;
        std::optional<FileIdentity> identity;
    };
    struct OutputEntry {
        fs::path path;
        std::optional<Input> edits;
        fs::path real;
        FileIdentity identity;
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
    void ReadInput(Input index, size_t room);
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
        const ErrorReason problem = error ? UtilReason::SystemFailure : KindReason(facts.kind);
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
            FailWrite(output.path, UtilReason::SystemFailure, error);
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
            FailWrite(output.path, UtilReason::FolderUnusable, error);
        }
        if (folderFacts.kind == FileKind::Missing) {
            FailWrite(output.path, UtilReason::FolderMissing, {});
        }
        if (folderFacts.kind != FileKind::Folder) {
            FailWrite(output.path, UtilReason::FolderNotFolder, {});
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
            FailFile(ErrorKind::Usage, ErrorAction::Write, output.path, UtilReason::SameAsInput,
                     ErrorFacts{.other = PathText(input.path), .role = input.role.role});
        }
        for (const auto& file : protectedFiles) {
            if (file.identity && output.identity == *file.identity) {
                FailFile(ErrorKind::Usage, ErrorAction::Write, output.path, UtilReason::SameAsInput,
                         ErrorFacts{.other = PathText(file.path), .role = file.role});
            }
        }
        for (size_t j = 0; j < i; ++j) {
            if (output.identity == outputs[j].identity) {
                FailFile(ErrorKind::Usage, ErrorAction::Write, output.path, UtilReason::SameAsOutput,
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
            FailFile(ErrorKind::Io, ErrorAction::Lock, inputs[k].path, UtilReason::SystemFailure,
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
            FailFile(ErrorKind::Io, ErrorAction::Lock, output.path, UtilReason::SystemFailure,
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
                FailWrite(output.path, UtilReason::SystemFailure, error);
            }
            // Checked even for root, who could write anyway: a file the user marked
            // read-only is meant to stay as it is.
            if (!facts.ownerWritable) FailWrite(output.path, UtilReason::ReadOnly, {});
            if (const std::error_code error = platform::FileAllowsWriting(output.real)) {
                FailWrite(output.path, UtilReason::SystemFailure, error);
            }
            // The write replaces the file by a rename, which a sticky folder refuses to all but
            // the file's owner (and the folder's): found here, before an old file gets a second
            // name that this run could then not remove.
            if (platform::FolderAllowsReplacing(folder, output.real)) {
                FailWrite(output.path, UtilReason::FolderKeepsOwnersFiles, {});
            }
        }
        std::error_code error = platform::FolderAllowsNewFiles(folder);
        if (!error && FolderDenied(folder)) error = std::make_error_code(std::errc::permission_denied);
        if (error) {
            FailWrite(output.path, UtilReason::FolderRefusesNewFiles, error);
        }
    }
}

void WritePlan::Check() {
    State& s = *state_;
    for (const auto& input : s.inputs) {
        if (input.path.empty()) throw Error(ErrorKind::Usage, UtilReason::EmptyName);
    }
    for (const auto& output : s.outputs) {
        if (output.path.empty()) throw Error(ErrorKind::Usage, UtilReason::EmptyName);
    }
    // A run killed while a file it replaced was stepped aside left the name missing: the old
    // file is put back before any name is looked at.
    auto putBack = [](const fs::path& path) {
        try {
            PutBackSteppedAside(ResolveTarget(path));
        } catch (const Error&) {
            // A link loop: the look below reports it.
        }
    };
    for (const auto& input : s.inputs) putBack(input.path);
    for (const auto& output : s.outputs) putBack(output.path);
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
                FailFile(ErrorKind::Io, ErrorAction::Change, blocking, UtilReason::LockHeld,
                         {.number1 = static_cast<int64_t>(wait.count() / 1000)});
            }
            FailFile(ErrorKind::Io, ErrorAction::Write, blocking, UtilReason::NameMoved);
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

void WritePlan::State::ReadInput(Input index, size_t room) {
    InputEntry& input = inputs[index];
    if (!input.file.IsOpen())
        ThrowInternal("\"" + FileNameText(input.path) + "\" is read after its plan ended");
    FileFacts facts;
    if (const std::error_code error = input.file.Facts(facts)) {
        FailFile(ErrorKind::Io, ErrorAction::Read, input.path, UtilReason::SystemFailure, {.system = error});
    }
    Bytes bytes;
    // One buffer, sized once: the file (and the byte that shows it grew) and the room asked for.
    if (facts.size <= input.role.maxSize) bytes.reserve(static_cast<size_t>(facts.size) + 1 + room);
    bool tooBig = false;
    const std::error_code readError = input.file.ReadAll(bytes, facts.size, input.role.maxSize, tooBig);
    // A file edited in place keeps its handle, which holds the lock, until the commit.
    if (!EditedInPlace(index)) input.file.Close();
    if (readError) {
        FailFile(ErrorKind::Io, ErrorAction::Read, input.path, UtilReason::SystemFailure,
                 {.system = readError});
    }
    if (tooBig) {
        const auto limit = static_cast<int64_t>(input.role.maxSize);
        if (input.role.role == FileRole::None) {
            FailFile(ErrorKind::TooBig, ErrorAction::Read, input.path, UtilReason::TooLarge,
                     {.number1 = limit});
        }
        FailFile(ErrorKind::TooBig, ErrorAction::UseAs, input.path, UtilReason::TooLargeForRole,
                 {.role = input.role.role, .number1 = limit});
    }
    input.bytes = std::move(bytes);
}

const Bytes& WritePlan::Read(Input input) {
    State& s = *state_;
    if (!s.checked) Check();
    auto& entry = s.inputs.at(input);
    if (entry.taken) ThrowInternal("the bytes of \"" + FileNameText(entry.path) + "\" were taken");
    if (!entry.bytes) s.ReadInput(input, 0);
    return *entry.bytes;
}

Bytes WritePlan::Take(Input input, size_t room) {
    State& s = *state_;
    if (!s.checked) Check();
    auto& entry = s.inputs.at(input);
    if (entry.taken) ThrowInternal("the bytes of \"" + FileNameText(entry.path) + "\" were taken");
    if (!entry.bytes) s.ReadInput(input, room);
    entry.taken = true;
    Bytes bytes = std::move(*entry.bytes);
    entry.bytes.reset();
    if (bytes.capacity() - bytes.size() < room) bytes.reserve(bytes.size() + room);
    return bytes;
}

bool WritePlan::InPlace(Output output) const {
    return state_->outputs.at(output).inPlace;
}

void WritePlan::Set(Output output, Bytes bytes) {
    state_->outputs.at(output).bytes = std::move(bytes);
}

namespace {

// Takes back a new file this run renamed to the new name real: it steps aside under a
// temporary name first, so that what is removed is what was looked at, and a file found
// there that is not this run's goes back to its name.
void TakeBackNewFile(const fs::path& real, const FileIdentity& ours) {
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
        FileIdentity identity;  // the new file's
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
                FailFile(ErrorKind::Io, ErrorAction::Write, output->path, UtilReason::NameMoved);
            // The result keeps the mode the file has now, and a read-only mark set since the
            // check is honoured.
            std::optional<fs::perms> perms;
            if (output->exists) {
                FileFacts facts;
                const std::error_code error = platform::StatPath(output->path, facts);
                if (error) FailWrite(output->path, UtilReason::SystemFailure, error);
                if (!facts.ownerWritable) FailWrite(output->path, UtilReason::ReadOnly, {});
                std::error_code ec;
                perms = fs::status(output->real, ec).permissions() & fs::perms::mask;
                if (ec) FailWrite(output->path, UtilReason::SystemFailure, ec);
            }
            RemoveStaleTemporaries(output->real);
            Written& w = written.emplace_back();
            w.output = output;
            w.temporary = WriteTemporaryFile(output->path, output->real, perms, *output->bytes, true,
                                             &w.placed, &w.identity);
        }
        // With more than one file, each old file keeps a second name until every rename has
        // worked, so that a failed rename can put back the ones before it.
        if (written.size() > 1) {
            for (Written& w : written) {
                if (!w.output->exists) continue;
                if (WriteFaultInjected()) {
                    FailWrite(w.output->path, UtilReason::OldFileNotKept, InjectedFault());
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
                if (error) FailWrite(w.output->path, UtilReason::OldFileNotKept, error);
                std::error_code ec;
                const fs::perms perms = fs::status(w.output->real, ec).permissions() & fs::perms::mask;
                w.backup = WriteTemporaryFile(w.output->path, w.output->real, perms, old, false);
            }
        }
        for (Written& w : written) {
            std::error_code cause;
            ErrorReason reason = UtilReason::RenameFailed;
            BeforeRename(w.output->path);
            if (WriteFaultInjected()) {
                cause = InjectedFault();
            } else if (!s.StillThere(*w.output)) {
                reason = UtilReason::NameMoved;  // moved by another program this moment
            } else if (w.output->exists) {
                cause = platform::RenameOver(w.temporary, w.output->real);
            } else {
                // A new name is claimed, never replaced: another run that took it since the
                // look above keeps its file.
                cause = platform::RenameToNewName(w.temporary, w.output->real);
                if (cause == std::errc::file_exists) {
                    cause.clear();
                    reason = UtilReason::NameMoved;
                }
            }
            if (cause || reason != UtilReason::RenameFailed) {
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
                if (reason == UtilReason::NameMoved) {
                    FailFile(ErrorKind::Io, ErrorAction::Write, w.output->path, UtilReason::NameMoved);
                }
                FailWrite(w.output->path, UtilReason::RenameFailed, cause);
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
            if (e.reason() != UtilReason::NameMoved || !outermost ||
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

namespace testing {

void SetLockWait(std::chrono::milliseconds wait) {
    std::lock_guard lock(hookMutex);
    lockWait = wait;
}

void SetFolderDenialHook(std::function<bool(const fs::path& folder)> hook) {
    std::lock_guard lock(hookMutex);
    folderDenialHook = std::move(hook);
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
