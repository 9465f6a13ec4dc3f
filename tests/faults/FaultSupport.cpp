#include "FaultSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "rom/intro/IntroLayout.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/WritePlan.h"

namespace kestrane::faults {

namespace fs = std::filesystem;

FolderState ReadFolder(const fs::path& folder) {
    FolderState state;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code ec;  // a symbolic link loop is no regular file
        if (!entry.is_regular_file(ec)) continue;
        state[FileNameText(entry.path())] = fixtures::ReadTestFile(entry.path());
    }
    return state;
}

fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

bool IsWriterTemporary(const std::string& name) {
    return IsTemporaryName(name);
}

Bitmap TestPicture(uint32_t seed) {
    std::mt19937 random(seed);
    Bitmap bitmap(320, 224, PixelFormat::Bpp24);
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) bitmap.SetRawPixel(x, y, random() & 0xFFFFFFu);
    }
    return bitmap;
}

Bytes RomWithIntro() {
    Bytes image = fixtures::MakeTestRom();
    const int64_t at = static_cast<int64_t>(image.size());
    InsertIntroBlock(image, at, fixtures::MakeTestPayload());
    ApplyIntroPointer(image, at);
    return image;
}

int ChildResult::ErrLines() const {
    int lines = 0;
    for (char c : err) lines += c == '\n';
    return lines;
}

namespace {

pid_t Spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
            const fs::path& outFile, const fs::path& errFile) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    return pid;
}

std::string ReadText(const fs::path& path) {
    const Bytes bytes = fixtures::ReadTestFile(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

ChildResult RunChild(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder) {
    fixtures::TempFolder streams;
    const pid_t pid = Spawn(program, args, folder, streams / "out", streams / "err");
    int status = 0;
    ChildResult result;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return result;
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = ReadText(streams / "out");
    result.err = ReadText(streams / "err");
    return result;
}

std::vector<ChildResult> RunChildrenAtOnce(const fs::path& program,
                                           const std::vector<std::vector<std::string>>& runs,
                                           const fs::path& folder) {
    fixtures::TempFolder streams;
    std::vector<pid_t> pids;
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string n = std::to_string(i);
        pids.push_back(Spawn(program, runs[i], folder, streams / ("out" + n), streams / ("err" + n)));
    }
    std::vector<ChildResult> results(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        int status = 0;
        if (pids[i] < 0 || ::waitpid(pids[i], &status, 0) != pids[i]) continue;
        if (WIFEXITED(status)) results[i].exitStatus = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) results[i].signal = WTERMSIG(status);
        const std::string n = std::to_string(i);
        results[i].out = ReadText(streams / ("out" + n));
        results[i].err = ReadText(streams / ("err" + n));
    }
    return results;
}

RunningChild::RunningChild(const fs::path& program, const std::vector<std::string>& args,
                           const fs::path& folder)
    : program_(fs::canonical(program)),
      pid_(Spawn(program, args, folder, streams_ / "out", streams_ / "err")) {}

RunningChild::~RunningChild() {
    if (pid_ > 0) Wait();
}

bool RunningChild::WaitUntilItHolds(const fs::path& file) {
    struct stat wanted {};
    if (pid_ <= 0 || ended_ || ::stat(file.c_str(), &wanted) != 0) return false;
    const fs::path fds = "/proc/" + std::to_string(pid_) + "/fd";
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != 0) {
            ended_ = true;  // reaped: Wait gives this status
            status_ = status;
            return false;
        }
        // Until it has started the program, the child has the files of this process.
        std::error_code ec;
        if (fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec) != program_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
            struct stat held {};
            if (::stat(it->path().c_str(), &held) == 0 && held.st_dev == wanted.st_dev &&
                held.st_ino == wanted.st_ino) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

ChildResult RunningChild::Wait() {
    ChildResult result;
    int status = status_;
    if (pid_ <= 0) return result;
    if (!ended_ && ::waitpid(pid_, &status, 0) != pid_) return result;
    pid_ = -1;
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = ReadText(streams_ / "out");
    result.err = ReadText(streams_ / "err");
    return result;
}

bool RunAndKill(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                int64_t delayMicros) {
    fixtures::TempFolder streams;
    const pid_t pid = Spawn(program, args, folder, streams / "out", streams / "err");
    if (pid < 0) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

fs::path CliExecutable() {
    return KESTRANE_CLI_PATH;
}

fs::path BmpFixtureFolder() {
    return KESTRANE_BMP_FIXTURES;
}

}  // namespace kestrane::faults
