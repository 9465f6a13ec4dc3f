#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/Error.h"
#include "util/FileIdentity.h"  // FileIdentityKey
#include "util/FileIo.h"
#include "util/TemporaryFiles.h"  // IsTemporaryName

namespace kestrane {

// What an input file is to a command (messages call it so) and the most bytes it may hold.
struct InputRole {
    FileRole role = FileRole::None;
    uint64_t maxSize = 64u * 1024 * 1024;
};

// A file that no output of a plan may be, though the plan does not read it (the ROM image
// a program has open while it saves a picture, the working copy it converts later), with
// what it is, which messages name.
struct KeptFile {
    std::filesystem::path path;
    FileRole role = FileRole::None;
};

// Every file one command (or one window handler) reads or writes, declared before anything
// is read or written, so that a command that fails or names one file twice changes no file.
//
// Declare the inputs and outputs, Check, read the inputs, Set the outputs, Commit:
// - Check resolves each name to the file it refers to, after symbolic links (an existing
//   file by device and inode, a new one by its folder's device and inode and its name), opens
//   each input once (only when it is a regular file: a folder, device, FIFO or socket is
//   never opened), and refuses: an output that is an input or a protected file under any
//   spelling (unless the output was declared as editing that input in place), two outputs
//   that are one file, an empty name (ErrorKind::Usage); an input that is missing or no
//   regular file, an output that exists and is no regular file or is marked read-only or
//   sits in a sticky folder that lets only its owner replace it, a folder that is missing or
//   allows no new files (ErrorKind::Io).
// - Check also locks every file the plan replaces (an advisory lock on the file itself,
//   held until the plan ends): an input edited in place through the handle it is read by,
//   an existing file named as an output through a handle of its own. A second command
//   replacing one of them waits for the first, then works on the file that first one left.
//   Once the locks are held, every name must still lead to the file that was opened, or
//   the check starts again from the names; only then is the read-only mark looked at. A
//   lock still held, or names still moving, when the lock wait is spent are refused.
// - Read gives an input's bytes, read once into one buffer through the handle the check
//   opened: the bytes of the file that was checked, whatever its name leads to since.
// - Commit writes each output to a private temporary file beside it and syncs it, locked
//   from its first byte until the plan ends; only when all are written are they renamed into
//   place, the files edited in place last, each just after its name is found to lead where
//   the check found it (UtilReason::NameMoved otherwise: nothing is written over another
//   file). A new name is claimed, not replaced (platform::RenameToNewName): when another run
//   took it meanwhile, that is NameMoved too and its file stays. If a rename fails, the
//   outputs already renamed are put back, each only while its name still leads to this
//   run's new file, which no other run may replace meanwhile since it is locked: a roll-back
//   never removes a file this run did not put there. After any failure every file is as it
//   was and no temporary file is left; a run killed between two renames leaves each file
//   whole, old or new, and the next commit to the file removes what it left.
// Writing replaces a file: another hard link to it keeps the old bytes, and extended
// attributes are not carried over. A replaced file keeps its owner (where allowed) and the
// mode it has at the commit.
class WritePlan {
  public:
    using Input = size_t;
    using Output = size_t;

    WritePlan();
    ~WritePlan();
    WritePlan(const WritePlan&) = delete;
    WritePlan& operator=(const WritePlan&) = delete;

    Input AddInput(const std::filesystem::path& path, const InputRole& role);
    // A file the outputs must not be, though the plan does not read it (a KeptFile).
    // Nothing happens when it does not exist.
    void Protect(const std::filesystem::path& path, FileRole role);
    void Protect(const std::vector<KeptFile>& files);
    // An output. One that is the same file as edits is that file edited in place (the ROM
    // image named again by --output); any other output must be a file of its own.
    Output AddOutput(const std::filesystem::path& path, std::optional<Input> edits = std::nullopt);

    void Check();

    // The bytes of an input, read on first use. Take moves them out, for editing in place,
    // in a buffer with room for that many more bytes, so that an edit that grows the file
    // does not move it (read straight into it when not read before).
    const Bytes& Read(Input input);
    Bytes Take(Input input, size_t room = 0);
    // True when the output is the input it was declared to edit.
    bool InPlace(Output output) const;
    // The bytes an output gets. An output never set is not written.
    void Set(Output output, Bytes bytes);

    // Writes every output that was set, all or nothing, and releases the locks.
    void Commit();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// How long a command waits for another that holds the lock on a file it edits.
inline constexpr std::chrono::milliseconds DefaultLockWait{15000};

// What a check on this thread does while it waits for a lock another run holds, or for names
// that are still moving: hook(true) about every 20 ms, then hook(false) once when the wait
// ends, however it ends. A window repaints itself through it. The hook must not throw or
// start another plan; an empty one (the default) lets the check only sleep.
void SetLockWaitHook(std::function<void(bool waiting)> hook);

// Runs attempt, and runs it again from the start when a commit found a name moved to
// another file (UtilReason::NameMoved), until the lock wait is spent: the plans it makes
// share that one wait. attempt must write nothing before its commit.
int RestartWhileNamesMove(const std::function<int()>& attempt);
// The same with a wait of its own, even inside another's: one of several writes of a command
// that each succeed or fail alone, so that one restarted does not restart the others.
int RestartAloneWhileNamesMove(const std::function<int()>& attempt);

namespace testing {
// The wait for a locked file (DefaultLockWait when not set).
void SetLockWait(std::chrono::milliseconds wait);
// Folders for which this returns true allow no new files, as an unwritable folder would
// (root may write into any folder, so tests run as root show them this way).
void SetFolderDenialHook(std::function<bool(const std::filesystem::path& folder)> hook);
// Called by each plan's check once it has looked at the names, before it locks: a test
// changes a name there to see the plan find it.
void SetAfterResolveHook(std::function<void()> hook);
// Called by a commit just before it looks at an output's name for the last time and renames
// its new file there (name as declared): a test moves the name there to see the rename
// refused.
void SetBeforeRenameHook(std::function<void(const std::filesystem::path& name)> hook);
}  // namespace testing

}  // namespace kestrane
