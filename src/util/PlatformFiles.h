#pragma once

// The operating system's side of the file routines: what a name refers to, reading a file
// without ever blocking on it, advisory locks, links, processes, and finding and starting
// programs. The write plan and the
// atomic writer build on these alone; each system has one source file implementing them
// (PlatformFilesPosix.cpp, PlatformFilesWindows.cpp). Failures come back as std::error_code in the generic
// category where the system has a matching errno value, so that callers can word them.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestrane::platform {

enum class FileKind { Missing, Regular, Folder, Device, Fifo, Socket, Other };

// What a name refers to, after symbolic links.
struct FileFacts {
    FileKind kind = FileKind::Missing;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    bool ownerWritable = false;  // the owner's write permission (the read-only mark)
    uint64_t links = 1;          // how many names the file has
    bool ownedByUs = true;       // owned by the user this process runs as (always true on Windows)
};

// The facts of the file path names. A name that refers to nothing (a missing file, a
// missing folder on the way, a dangling symbolic link) gives kind Missing and no error;
// a symbolic link loop, an over-long name or a folder that may not be searched is an error.
// A name another run is replacing this moment is waited for, not reported missing.
std::error_code StatPath(const std::filesystem::path& path, FileFacts& facts);

// A file opened for reading (and for an advisory lock). Closing releases the lock.
class OpenedFile {
  public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // Opens path for reading without ever blocking (a FIFO opens at once); like StatPath,
    // it waits out a replacement under way.
    std::error_code Open(const std::filesystem::path& path);
    // Opens an existing regular file only to lock it: for reading, or for writing when the
    // file may not be read (nothing is ever written through it).
    std::error_code OpenToLock(const std::filesystem::path& path);
    bool IsOpen() const { return handle_ >= 0; }
    void Close();
    std::error_code Facts(FileFacts& facts) const;
    // Reads from the start to the end into bytes, sized first to expectedSize. Reading
    // stops with tooBig set once more than maxSize bytes are there.
    std::error_code ReadAll(std::vector<uint8_t>& bytes, uint64_t expectedSize, uint64_t maxSize,
                            bool& tooBig) const;
    // Takes the exclusive advisory lock if no one holds it; locked tells whether it did.
    std::error_code TryLock(bool& locked) const;
    // Lets go of the lock TryLock took, keeping the file open.
    void Unlock() const;

  private:
    // Reads up to size bytes at offset into buffer: got is 0 at the end of the file.
    // The one read each system has its own call for.
    std::error_code ReadAt(uint8_t* buffer, size_t size, uint64_t offset, size_t& got) const;

    intptr_t handle_ = -1;
};

// Asks the system to give a buffer about to be filled all its memory at once, where it can
// (Linux), rather than page by page as it is first written: only a hint, nothing changes in
// the buffer. Worth it for buffers of many pages.
void PrepareToFill(void* data, size_t size) noexcept;

// A file name as the file system compares names in a folder: as it is on POSIX systems,
// in capitals on Windows, whose file systems ignore case ("OUT.bin" is "out.bin").
std::string NameKey(const std::filesystem::path& name);

// Whether a new file may be created in folder (write and search permission).
std::error_code FolderAllowsNewFiles(const std::filesystem::path& folder);
// Whether the existing file may be written by this process.
std::error_code FileAllowsWriting(const std::filesystem::path& file);
// Whether this process may replace the existing file in its folder by a rename: a sticky
// folder (as /tmp is) lets only the file's owner, the folder's owner and root do so, whatever
// else its permissions allow (EPERM otherwise). Always allowed on Windows, which has no such
// folders.
std::error_code FolderAllowsReplacing(const std::filesystem::path& folder, const std::filesystem::path& file);

// Creates a new file that only its owner may read or write, failing with EEXIST when the
// name is taken: a temporary file is private until it has the mode of the file it replaces.
// Returns nullptr with errno set on failure.
std::FILE* CreatePrivateFile(const std::filesystem::path& path);
// The permissions a program's new file gets (0666 less the umask); nothing on Windows, where
// a new file takes its folder's access list.
std::optional<std::filesystem::perms> NewFilePermissions();

// Flushes a written file's data to the disk, so that a rename cannot overtake it.
std::error_code SyncFile(std::FILE* file);
// Makes the renames in folder durable; failures are ignored (not every file system can).
void SyncFolder(const std::filesystem::path& folder) noexcept;
// Gives the temporary file the owner of the file it will replace, where this process may.
void KeepOwner(const std::filesystem::path& original, const std::filesystem::path& temporary) noexcept;
// A second name for an existing file (a hard link), for putting it back after a failure.
std::error_code LinkFile(const std::filesystem::path& existing, const std::filesystem::path& newName);

// Renames from over to, replacing to if it exists, in one step: a reader sees the old file
// or the new one, never a mix. On Windows the rename is written through to the disk.
std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);
// A file that RenameOver replaces on Windows steps aside under a name of its own first
// (".NAME.kstPID-START-N-aside.old", named after the process that replaces it); a run
// killed before the new file moves in leaves it there. The files of that form beside target
// (whose name may be missing), with their process: none on POSIX systems, where a rename
// replaces a file in one step.
struct SteppedAsideFile {
    std::filesystem::path path;   // the file that stepped aside
    std::filesystem::path name;   // the name it stepped aside from, as it was spelt
    int64_t process = 0;
    uint64_t started = 0;         // the process's start time; 0 in names that lack it
};
std::vector<SteppedAsideFile> FilesSteppedAside(const std::filesystem::path& target);
// Renames from to the name to only while to names nothing, so that a name another program
// took meanwhile is never replaced (EEXIST, and both files stay as they are). How the name is
// claimed: on Linux by renameat2 with RENAME_NOREPLACE, or where the file system lacks it, by
// a hard link (which refuses a taken name) and then the old name removed; on Windows by
// MoveFileExW without MOVEFILE_REPLACE_EXISTING. On a file system without hard links either
// (the page's in-memory files, where one command runs at a time; FAT) the name is looked at,
// then renamed.
std::error_code RenameToNewName(const std::filesystem::path& from, const std::filesystem::path& to);

// This process's id, and whether the process of that id has ended.
int64_t CurrentProcessId();
// Whether this process's standard error goes to a terminal (a console window on Windows),
// where a line that shows progress is read; redirected to a file it would only clutter it.
bool StandardErrorIsTerminal();
bool ProcessIsGone(int64_t id);
// When the process of that id started, in the system's own units (0 when it cannot be
// told): with the id, it names one process even after the id is reused.
uint64_t ProcessStartTime(int64_t id);

// ---- Programs.

// The path of the running executable; empty when the system cannot tell.
std::filesystem::path ExecutablePath();

// The process's PATH, as UTF-8, and the character between its folders (':', or ';' on
// Windows).
std::string PathVariable();
char PathListSeparator();

// Whether a program's name holds a folder part ('/', and on Windows '\\' or a drive's ':').
bool HasFolderPart(std::string_view name);
// Whether path is a regular file this process may run (on Windows any regular file).
bool IsExecutableFile(const std::filesystem::path& path);
// The files a program's name is looked for as in a folder: the name, and on Windows
// "NAME.exe" too for a name without extension, as a command line finds it.
std::vector<std::filesystem::path> ProgramFileNames(const std::filesystem::path& name);

// Starts the program argv[0] with these arguments, detached from this process: it runs on
// after this process ends, is never waited for, and gets no console or handles of ours.
// The error of the system when it cannot be started.
std::error_code StartDetachedProcess(const std::vector<std::string>& argv);

}  // namespace kestrane::platform
