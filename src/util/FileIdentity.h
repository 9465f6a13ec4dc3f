#pragma once

// Which file a name refers to, as the write plan tells its files apart and finds a name
// that moved.

#include <cstdint>
#include <filesystem>
#include <string>

#include "util/PlatformFiles.h"

namespace kestrane {

// Which file a name refers to, whatever its spelling, as a plan tells its files apart: an
// existing file by device and inode; one still to be made (a link followed to where it
// points) by its folder's device and inode and its name as the system compares names. Two
// names give one key exactly when they name one file. A name that cannot be looked at
// gives a key of its own spelling.
std::string FileIdentityKey(const std::filesystem::path& path);

// Which file a name refers to: an existing one by device and inode; one still to be made
// by its folder's device and inode and its own name.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string newName;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity IdentityOf(const platform::FileFacts& facts);
// A file still to be made: its folder's identity and its own name (real, links followed).
FileIdentity NewFileIdentity(const platform::FileFacts& folder, const std::filesystem::path& real);

// Whether name leads to the regular file of identity.
bool LeadsTo(const std::filesystem::path& name, const FileIdentity& identity);

// The folder a file is in ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Where the bytes written to target really go: a symbolic link is followed to its
// destination (even one that does not exist yet), so that the link stays a link. Throws
// Error(Io) naming target for a loop of links.
std::filesystem::path ResolveTarget(const std::filesystem::path& target);

}  // namespace kestrane
