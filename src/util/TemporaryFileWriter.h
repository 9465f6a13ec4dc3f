#pragma once

// The file writer of a commit: bytes to a new private temporary file beside the file they
// will replace, synced to the disk, with the mode and owner they are to have.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "util/FileIdentity.h"
#include "util/PlatformFiles.h"

namespace kestrane {

// Writes bytes to a new temporary file beside real and syncs it. The file is private (owner
// only) while it is written; then it gets the owner (where allowed) and the permissions of
// the file it replaces (perms), or a new file's permissions. Every step of an injectable
// write asks the fault hook first. With lock, the new file is also opened and locked there
// from its start (while it is still private, whatever mode it gets), and identity is its
// identity. Returns the temporary file's name; after a failure nothing is left. Errors name
// the file as declared (name).
std::filesystem::path WriteTemporaryFile(const std::filesystem::path& name, const std::filesystem::path& real,
                                         std::optional<std::filesystem::perms> perms,
                                         std::span<const uint8_t> bytes, bool injectable,
                                         platform::OpenedFile* lock = nullptr,
                                         FileIdentity* identity = nullptr);

// Asks the fault hook (testing::SetWriteFaultHook in FileIo.h) whether the next step of a
// commit is to fail.
bool WriteFaultInjected();

}  // namespace kestrane
