#pragma once

// The names of a commit's temporary files, and the clean-up of those a run that ended
// (killed between writing and renaming) left behind, with the old files it set aside.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrane {

// Whether name is the name of a commit's temporary file (beside any file).
bool IsTemporaryName(const std::string& name);

// A fresh temporary name beside target, of this process, never given before.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target);

// A run killed between making its temporary files and renaming them leaves them behind:
// its new files, and the second names its old files kept while other renames could fail
// (one of them still a name of the file in place). The next commit to the same file removes
// those whose process has ended; a run still at work keeps its own. Only a name of exactly
// the temporary form is touched, and only when it is a regular file of this user: when it
// has another name too, only this name goes and the file stays.
// It first puts back what such a run left aside (PutBackSteppedAside).
void RemoveStaleTemporaries(const std::filesystem::path& target);

// On Windows a file being replaced steps aside for a moment under a name of the replacing
// process (platform::FilesSteppedAside). A run killed right then leaves target's name
// missing and the old file aside: once that process has ended, the old file goes back under
// its name, and an old file whose name holds a file again (the new one had moved in) is
// removed. A file that holds the name is never replaced, and a run still at work keeps what
// it set aside. Every plan calls it for each of its names before it looks at them, so that
// it finds the old file, not a missing one. Nothing to do on POSIX systems.
void PutBackSteppedAside(const std::filesystem::path& target);

namespace testing {
// The name a commit would give its temporary file beside a file named target, made by
// process started at started with random digits random.
std::string TemporaryName(const std::string& target, int64_t process, uint64_t started, uint64_t random);
}  // namespace testing

}  // namespace kestrane
