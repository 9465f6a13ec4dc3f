#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RomFixtures.h"
#include "picture/Bitmap.h"

namespace kestrane::faults {

// Every regular file of a folder (not recursive) with its bytes, by UTF-8 name.
using FolderState = std::map<std::string, Bytes>;
FolderState ReadFolder(const std::filesystem::path& folder);

// A path from UTF-8 text, so that Cyrillic names mean the same on every system.
std::filesystem::path Utf8Path(const std::string& text);

// True for a commit's temporary name of a file in the folder.
bool IsWriterTemporary(const std::string& name);

// A 24-bit 320x224 picture of varied colours, the same for the same seed.
Bitmap TestPicture(uint32_t seed);

// The test ROM with the test payload installed and pointed at, as install leaves it.
Bytes RomWithIntro();

// The result of a child process: its exit status or the signal that ended it.
struct ChildResult {
    std::optional<int> exitStatus;
    std::optional<int> signal;
    std::string out;
    std::string err;
    int ErrLines() const;
};

// Runs program with args in folder and waits for it.
ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& folder);

// Starts program once for each list of args, all at once in folder, and waits for them all.
std::vector<ChildResult> RunChildrenAtOnce(const std::filesystem::path& program,
                                           const std::vector<std::vector<std::string>>& runs,
                                           const std::filesystem::path& folder);

// A child started and not yet waited for, so that a test can change files while it works.
class RunningChild {
  public:
    RunningChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& folder);
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;
    // Waits until the child has file open (the same file, under any name) or has ended;
    // true when it has it open.
    bool WaitUntilItHolds(const std::filesystem::path& file);
    ChildResult Wait();

  private:
    fixtures::TempFolder streams_;
    std::filesystem::path program_;
    int pid_ = -1;        // -1 once waited for
    bool ended_ = false;  // reaped while being watched, with status_
    int status_ = 0;
};

// Starts program with args in folder, sends it SIGKILL after delayMicros, and waits for it.
// Returns true when the kill ended it (false when it had finished before).
bool RunAndKill(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& folder, int64_t delayMicros);

// kestrane-cli of this build, and the folder of the test picture files.
std::filesystem::path CliExecutable();
std::filesystem::path BmpFixtureFolder();

}  // namespace kestrane::faults
