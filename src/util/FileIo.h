#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "util/Bytes.h"
#include "util/Error.h"

namespace kestrane {

// Reads a whole file, opened read-only. Throws Error(Io) naming the file when it is
// missing, no regular file (a folder, device, FIFO or socket is refused without waiting),
// or unreadable; Error(TooBig) when it is larger than maxSize.
Bytes ReadWholeFile(const std::filesystem::path& path, uint64_t maxSize = 64u * 1024 * 1024);

// Throws Error(Io) when the existing file at path may not be written: missing, no regular
// file, marked read-only (no owner write permission, checked even for root, as a read-only
// attribute would be), or in a folder where no file can be created beside it.
void RequireWritableFile(const std::filesystem::path& path);

// Throws Error(Io) with this action when path names no regular file: it is missing, a
// folder, a device, a FIFO or a socket, or the system cannot look at it (its reason).
// Nothing is opened.
void RequireRegularFile(const std::filesystem::path& path, ErrorAction action);

// Replaces (or creates) the file at target with exactly these bytes, all or nothing: a
// write plan (util/WritePlan.h) of one output. The bytes go to a temporary file beside the
// target, which is then renamed over it. An existing target keeps its permissions; a
// symbolic link is followed and its destination replaced; a target that is no regular
// file or is marked read-only is refused. After any failure the target is as it was and
// no temporary file is left behind. Throws Error(Io) naming the target.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);

// Deletes a file, ignoring every failure (a missing file included).
void RemoveFileQuietly(const std::filesystem::path& path) noexcept;

// The last path component as UTF-8 text ("C:/roms/game.bin" -> "game.bin").
std::string FileNameText(const std::filesystem::path& path);

// The whole path as UTF-8 text, exactly as given ("sub/", "../roms/game.bin"): the name an
// error carries, so that the command line says back what the user typed; the window shows
// its last component (FactsByFileName in ErrorText.h).
std::string PathText(const std::filesystem::path& path);

namespace testing {
// Fault injection for the atomic writes: each step a commit takes (for each output:
// creating its temporary file, each write, flushing, closing, setting permissions; then
// keeping each old file while others are renamed; then each rename) asks this hook first,
// with the step's number counted from 0 since the hook was set; returning true makes that
// step fail as an I/O error would. An empty function switches injection off.
void SetWriteFaultHook(std::function<bool(int step)> hook);
}  // namespace testing

}  // namespace kestrane
