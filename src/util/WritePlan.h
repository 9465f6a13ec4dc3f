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
#include "util/FileIo.h"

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
//   file by device and inode, a new one by its folder's device and inode and its name), and
//   refuses before anything is read: an output that is an input or a protected file under
//   any spelling (unless the output was declared as editing that input in place), two
//   outputs that are one file, an empty name (ErrorKind::Usage); an input that is missing
//   or no regular file (a folder, device, FIFO or socket is never opened), an output that
//   exists and is no regular file or is marked read-only, a folder that is missing or
//   allows no new files (ErrorKind::Io).
// - Read gives an input's bytes, read once into one buffer. An input edited in place is
//   locked before it is read (an advisory lock on the file itself, held until the plan
//   ends): a second command editing it waits for the first, then reads the file that
//   first one left.
// - Commit writes each output to a temporary file beside it and syncs it; only when all are
//   written are they renamed into place, the files edited in place last. If a rename
//   fails, the outputs already renamed are put back. After any failure every file is as it
//   was and no temporary file is left; a run killed between two renames leaves each file
//   whole, old or new.
// Writing replaces a file: another hard link to it keeps the old bytes, and extended
// attributes are not carried over.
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

    // The bytes of an input, read on first use. Take moves them out, for editing in place.
    const Bytes& Read(Input input);
    Bytes Take(Input input);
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

namespace testing {
// The wait for a locked file (DefaultLockWait when not set).
void SetLockWait(std::chrono::milliseconds wait);
// Folders for which this returns true allow no new files, as an unwritable folder would
// (root may write into any folder, so tests run as root show them this way).
void SetFolderDenialHook(std::function<bool(const std::filesystem::path& folder)> hook);
}  // namespace testing

}  // namespace kestrane
