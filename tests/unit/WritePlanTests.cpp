// The write plan: which names are one file, what is refused before anything is read or
// written, the all-or-nothing commit of several files, and the lock on a file edited in place.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "RomFixtures.h"
#include "util/Error.h"
#include "util/WritePlan.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using fixtures::MakePattern;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

// The role supplies the wording in messages, here "ROM image", and the number is the most bytes
// the input may have: 1 << 20 is 1,048,576, well above the 200,000 bytes of the largest ROM used
// below.
const InputRole Rom{FileRole::RomImage, 1 << 20};

// The error a plan's step throws, or nothing.
std::optional<Error> ErrorOf(const std::function<void()>& action) {
    // Only Error is caught. Any other exception passes through and fails the test that called
    // this, so an unexpected type cannot pass for a refusal.
    try {
        action();
    } catch (const Error& e) {
        return e;
    }
    return std::nullopt;
}

// The hooks and the lock wait are set outside any one plan and would outlast the test that set
// them. TearDown also runs after a failed ASSERT, so tests that change them belong on this
// fixture, not on a plain TEST.
class Hooks : public ::testing::Test {
  protected:
    void TearDown() override {
        testing::SetWriteFaultHook({});
        testing::SetFolderDenialHook({});
        testing::SetLockWait(DefaultLockWait);
    }
};

// Symbolic links, FIFOs, devices and sockets: what these tests build is POSIX's; the
// Windows build checks its own spellings of one file through kestrane-cli.exe.
#ifndef _WIN32
// Every spelling of one file: the plan sees the file, not the name.
TEST(WritePlan, AnOutputThatIsAnInputIsAUsageFaultUnderAnySpelling) {
    TempFolder folder;
    WriteTestFile(folder / "game.bin", MakePattern(100, 1));
    fs::create_directory(folder / "sub");
    // A relative link target is resolved from the folder that holds the link, not from the current
    // directory.
    fs::create_symlink("game.bin", folder / "link.bin");
    // A hard link is a second directory entry for the same file, so no cleaning up of the path can
    // reveal it; the plan has to compare the files themselves.
    fs::create_hard_link(folder / "game.bin", folder / "hard.bin");
    const fs::path relative = fs::relative(folder / "game.bin");
    for (const fs::path& spelling :
         {folder / "game.bin", folder / "." / "game.bin", folder / "sub" / ".." / "game.bin", relative,
          folder / "link.bin", folder / "hard.bin"}) {
        SCOPED_TRACE(spelling.string());
        WritePlan plan;
        const auto rom = plan.AddInput(folder / "game.bin", Rom);
        plan.AddOutput(spelling);
        const auto error = ErrorOf([&] { plan.Check(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ErrorKind::Usage) << error->what();
        // Both names as given: the output's spelling and the input's.
        EXPECT_EQ(error->what(), "Cannot write \"" + spelling.string() +
                                     "\": it is the same file as the ROM image \"" +
                                     (folder / "game.bin").string() + "\"; give it a file of its own.");
        // Declared as the file it edits, the same spelling means "in place".
        WritePlan inPlace;
        // Passing the input's handle to AddOutput is what declares an edit in place. Without it,
        // as in the plan above, the same pair of paths is a usage fault.
        const auto input = inPlace.AddInput(folder / "game.bin", Rom);
        const auto output = inPlace.AddOutput(spelling, input);
        inPlace.Check();
        EXPECT_TRUE(inPlace.InPlace(output));
        (void)rom;
    }
    // Check has run twice for each spelling, and neither run may have touched the file.
    EXPECT_EQ(ReadTestFile(folder / "game.bin"), MakePattern(100, 1));
}

TEST(WritePlan, TwoOutputsThatAreOneFileAreAUsageFault) {
    TempFolder folder;
    WriteTestFile(folder / "old.bps", MakePattern(10, 1));
    fs::create_symlink("old.bps", folder / "link.bps");
    // For a file that does not exist yet there is no identity to compare, so the first and last
    // pairs have to be matched through their folder and name. The middle pair is matched through
    // the link.
    const std::vector<std::pair<fs::path, fs::path>> pairs = {
        {folder / "new.bps", folder / "." / "new.bps"},  // neither exists yet
        {folder / "old.bps", folder / "link.bps"},
        {folder / "new.ips", fs::relative(folder / "new.ips")},
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(second.string());
        WritePlan plan;
        plan.Set(plan.AddOutput(first), MakePattern(5, 2));
        plan.Set(plan.AddOutput(second), MakePattern(6, 3));
        // Check is not called here: Commit has to find the clash by itself.
        const auto error = ErrorOf([&] { plan.Commit(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ErrorKind::Usage) << error->what();
    }
    // The new names must be absent, and so must any temporary file.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"old.bps", "link.bps"}));
}

// Refusals of outputs: nothing is written, nothing is opened, and the kind tells usage
// faults from errors.
TEST(WritePlan, RefusesOutputsThatCannotBeReplaced) {
    TempFolder folder;
    WriteTestFile(folder / "ro.bin", MakePattern(4, 1));
    // On POSIX a rename over a read-only file succeeds if the folder is writable, so the file's
    // own permissions have to be looked at for this refusal.
    fixtures::SetReadOnly(folder / "ro.bin", true);
    fs::create_directory(folder / "dir");
    // Opening a FIFO for writing can block until a reader turns up, so a plan that opened it could
    // hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", folder / "null");
    // The two links point at each other, so following either one never reaches a file.
    fs::create_symlink("loop2", folder / "loop1");
    fs::create_symlink("loop1", folder / "loop2");
    struct Case {
        fs::path output;
        ErrorKind kind;
        std::string says;
    };
    // The 300-character name is over the 255 bytes that common file systems allow for one name.
    // The empty path is the one usage fault in the list; the others depend on what is on disk and
    // count as Io.
    const std::vector<Case> cases = {
        {folder / "ro.bin", ErrorKind::Io, "read-only"},
        {folder / "dir", ErrorKind::Io, "folder, not a file"},
        {folder / "fifo", ErrorKind::Io, "FIFO"},
        {folder / "null", ErrorKind::Io, "device"},
        {folder / "missing" / "out.bin", ErrorKind::Io, "folder does not exist"},
        {folder / "loop1", ErrorKind::Io, "loop"},
        {folder / std::string(300, 'n'), ErrorKind::Io, "too long"},
        {fs::path(), ErrorKind::Usage, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.string());
        WritePlan plan;
        plan.Set(plan.AddOutput(c.output), MakePattern(3, 9));
        const auto error = ErrorOf([&] { plan.Commit(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind) << error->what();
        EXPECT_NE(std::string(error->what()).find(c.says), std::string::npos) << error->what();
    }
    EXPECT_EQ(ReadTestFile(folder / "ro.bin"), MakePattern(4, 1));
    // These are exactly the entries set up above, so no refused commit left a temporary file or
    // created the "missing" folder.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"ro.bin", "dir", "fifo", "null", "loop1", "loop2"}));
}

// A FIFO, device or socket given as an input is refused at once, never opened.
TEST(WritePlan, InputsMustBeRegularFiles) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    fs::create_directory(folder / "dir");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "sock").string();
    // sun_path is a short fixed array, and a long temporary folder can overflow it. The strict
    // comparison keeps one byte for the closing zero, which the zeroed address already holds; when
    // the path does not fit, the socket case is skipped.
    const bool haveSocket = socketPath.size() < sizeof address.sun_path;
    if (haveSocket) {
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        // Binding is what creates the socket's entry in the folder.
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    // The link names itself, the shortest possible loop.
    fs::create_symlink("loop", folder / "loop");
    // Reading /dev/zero would never reach an end, and opening the FIFO would wait for a writer, so
    // these cases need an answer from the file's type alone.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {folder / "fifo", "FIFO"},
        {"/dev/zero", "device"},
        {folder / "dir", "folder"},
        {folder / "missing.bin", "does not exist"},
        {folder / "loop", "loop"},
        {folder / std::string(300, 'n'), "too long"},
    };
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path.string());
        WritePlan plan;
        plan.AddInput(path, Rom);
        // The refusal has to come from Check, before any Read or Take.
        const auto error = ErrorOf([&] { plan.Check(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ErrorKind::Io);
        EXPECT_NE(std::string(error->what()).find(says), std::string::npos) << error->what();
    }
    if (haveSocket) {
        WritePlan plan;
        plan.AddInput(folder / "sock", Rom);
        const auto error = ErrorOf([&] { plan.Check(); });
        ASSERT_TRUE(error);
        EXPECT_NE(std::string(error->what()).find("socket"), std::string::npos) << error->what();
    }
    ::close(sock);
}

#endif  // _WIN32

TEST(WritePlan, AnInputOverItsLimitSaysWhatItWasToBe) {
    TempFolder folder;
    // 65 bytes against a limit of 64: one byte too many is enough to be refused.
    WriteTestFile(folder / "long.kstpal", MakePattern(65, 1));
    WritePlan plan;
    const auto input = plan.AddInput(folder / "long.kstpal", {FileRole::PaletteFile, 64});
    // Read is called without Check before it, so the limit has to hold on this path too.
    const auto error = ErrorOf([&] { plan.Read(input); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::TooBig);
    EXPECT_EQ(error->what(),
              "Cannot use \"" + (folder / "long.kstpal").string() +
                  "\" as a palette file: it is larger than 64 bytes, the most a palette file may hold.");
}

TEST_F(Hooks, AFolderThatAllowsNoNewFilesIsRefusedBeforeAnythingIsWritten) {
    TempFolder folder;
    fs::create_directory(folder / "locked");
    WriteTestFile(folder / "first.bin", MakePattern(10, 1));
    // The hook answers for the folder, whose real permissions stay as they are, so the outcome
    // does not depend on the rights of the user running the tests.
    testing::SetFolderDenialHook([&](const fs::path& f) { return f.filename() == "locked"; });
    WritePlan plan;
    // The output that could be written comes first on purpose: a plan that tested each folder only
    // on reaching it would already have replaced first.bin when "locked" refused.
    plan.Set(plan.AddOutput(folder / "first.bin"), MakePattern(10, 2));
    plan.Set(plan.AddOutput(folder / "locked" / "second.bin"), MakePattern(10, 3));
    const auto error = ErrorOf([&] { plan.Commit(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::Io);
    EXPECT_NE(std::string(error->what()).find("second.bin\": its folder does not allow new files"),
              std::string::npos)
        << error->what();
    EXPECT_EQ(ReadTestFile(folder / "first.bin"), MakePattern(10, 1));
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

// Three outputs, two replacing old files, one new: a fault at any step, the renames
// included, leaves every file as it was and nothing else.
TEST_F(Hooks, ACommitOfSeveralFilesIsAllOrNothing) {
    int step = 0;
    // Each round builds the same commit in a new folder and makes step number `step` fail. The
    // loop ends with the first round whose commit finishes without reaching that number, so each
    // fault point has had its turn without the test knowing how many there are.
    for (;; ++step) {
        SCOPED_TRACE("fault at step " + std::to_string(step));
        TempFolder folder;
        WriteTestFile(folder / "rom.bin", MakePattern(200000, 1));
        WriteTestFile(folder / "old.bps", MakePattern(50, 2));
        bool hit = false;
        // `hit` records that the commit got as far as the chosen step, which tells a round with a
        // fault from the final, undisturbed one.
        testing::SetWriteFaultHook([&](int s) {
            if (s == step) hit = true;
            return s == step;
        });
        WritePlan plan;
        const auto rom = plan.AddInput(folder / "rom.bin", Rom);
        const auto romOut = plan.AddOutput(folder / "rom.bin", rom);
        const auto bps = plan.AddOutput(folder / "old.bps");
        const auto ips = plan.AddOutput(folder / "new.ips");
        plan.Check();
        Bytes image = plan.Take(rom);
        // Flipping a byte makes the new ROM differ from the old one, so the checks below can tell
        // a replaced file from an untouched one.
        image[5] ^= 0xFF;
        plan.Set(romOut, std::move(image));
        plan.Set(bps, MakePattern(60, 3));
        plan.Set(ips, MakePattern(70, 4));
        const auto error = ErrorOf([&] { plan.Commit(); });
        // The hook holds a reference to `hit`, which lives for one round only, so it is removed as
        // soon as the commit is over.
        testing::SetWriteFaultHook({});
        if (!hit) {
            ASSERT_FALSE(error);
            Bytes expected = MakePattern(200000, 1);
            expected[5] ^= 0xFF;
            EXPECT_EQ(ReadTestFile(folder / "rom.bin"), expected);
            EXPECT_EQ(ReadTestFile(folder / "old.bps"), MakePattern(60, 3));
            EXPECT_EQ(ReadTestFile(folder / "new.ips"), MakePattern(70, 4));
            EXPECT_EQ(folder.Names(), (std::set<std::string>{"rom.bin", "old.bps", "new.ips"}));
            break;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ErrorKind::Io);
        EXPECT_EQ(ReadTestFile(folder / "rom.bin"), MakePattern(200000, 1));
        EXPECT_EQ(ReadTestFile(folder / "old.bps"), MakePattern(50, 2));
        // new.ips must be gone even if the fault came after it was put in place, along with
        // temporaries and kept copies of the old files.
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"rom.bin", "old.bps"}));
    }
    // Per file: create, the writes, flush, close (and permissions); two old files kept;
    // three renames.
    EXPECT_GE(step, 4 + 4 + 4 + 4 + 2 + 3);
}

// While one plan holds the lock on a file it edits, another waits; when the first has
// replaced the file, the second reads the new one, so neither change is lost.
TEST_F(Hooks, ASecondEditWaitsAndReadsTheFirstOnesResult) {
    TempFolder folder;
    const fs::path rom = folder / "rom.bin";
    WriteTestFile(rom, Bytes(16, 0));

    WritePlan first;
    const auto firstIn = first.AddInput(rom, Rom);
    const auto firstOut = first.AddOutput(rom, firstIn);
    first.Check();
    Bytes image = first.Take(firstIn);  // holds the lock from here

    // Written by the second thread while this one reads it, hence atomic.
    std::atomic<bool> secondRead = false;
    std::thread second([&] {
        WritePlan plan;
        const auto in = plan.AddInput(rom, Rom);
        const auto out = plan.AddOutput(rom, in);
        // Blocks here until the first plan has committed. The bytes must come from the file as it
        // is after the wait; bytes read earlier would bring back the old first byte when written.
        Bytes bytes = plan.Take(in);
        secondRead = true;
        bytes[1] = 2;
        plan.Set(out, std::move(bytes));
        plan.Commit();
    });
    // Gives the second thread time to reach the lock. The lock wait must be longer than this hold:
    // otherwise the second plan would throw inside its thread, and an exception that leaves a
    // std::thread ends the whole program.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(secondRead) << "the second edit did not wait for the lock";
    image[0] = 1;
    first.Set(firstOut, std::move(image));
    first.Commit();
    // The file may be compared only after the second commit is finished, and the thread uses
    // locals of this test.
    second.join();
    // Each edit changes a different byte, so a lost one shows: without the first, the file would
    // start 0, 2 instead of 1, 2.
    Bytes expected(16, 0);
    expected[0] = 1;
    expected[1] = 2;
    EXPECT_EQ(ReadTestFile(rom), expected);
}

TEST_F(Hooks, TheWaitForALockIsBounded) {
    TempFolder folder;
    const fs::path rom = folder / "rom.bin";
    WriteTestFile(rom, Bytes(16, 0));
    WritePlan holder;
    const auto in = holder.AddInput(rom, Rom);
    holder.AddOutput(rom, in);
    // Reading an input that is edited in place takes the lock, just as Take does above. The holder
    // lives to the end of the test and never commits, so the lock stays held throughout.
    holder.Read(in);
    // Shortens the wait so that the refusal comes quickly; TearDown restores the default.
    testing::SetLockWait(std::chrono::milliseconds(200));
    WritePlan waiting;
    const auto waitingIn = waiting.AddInput(rom, Rom);
    // This output makes the second plan an editor too, and so one that has to wait for the lock.
    waiting.AddOutput(rom, waitingIn);
    const auto error = ErrorOf([&] { waiting.Read(waitingIn); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::Io);
    EXPECT_NE(std::string(error->what()).find("another program"), std::string::npos) << error->what();
    // A file only read is never locked.
    WritePlan reader;
    // No output is tied to this input, so the read succeeds even though the holder still has its
    // lock.
    const auto readerIn = reader.AddInput(rom, Rom);
    EXPECT_EQ(reader.Read(readerIn), Bytes(16, 0));
}

#ifndef _WIN32
// Temporary files carry their process: the next commit to the same file removes those
// of ended processes only, so one run never deletes another's work in progress.
TEST(WritePlan, RemovesOnlyTemporariesOfEndedProcesses) {
    TempFolder folder;
    // A temporary is named after its target, then "kst", the process number, a dash, another
    // number and ".tmp". This one carries the test's own process, which is plainly still running.
    const std::string ours = ".rom.bin.kst" + std::to_string(::getpid()) + "-123.tmp";
    // Process numbers this high are beyond what Linux hands out, so no running process can own
    // these files.
    const std::vector<std::string> stale = {".rom.bin.kst99999999-5.tmp", ".rom.bin.kst99999998-123456.tmp"};
    // Besides the two live owners, these are near misses: no dash and second number, a process
    // that is not a number, another target's name, and an extra ending after ".tmp". A loose match
    // on the name would delete them.
    const std::vector<std::string> kept = {ours, ".rom.bin.kst1-5.tmp" /* init never ends */, ".rom.bin.kst5.tmp",
                                           ".rom.bin.kstx-1.tmp", ".other.bin.kst99999999-5.tmp",
                                           ".rom.bin.kst99999999-5.tmp.bak"};
    for (const auto& name : stale) WriteTestFile(folder / name, Bytes(3, 1));
    for (const auto& name : kept) WriteTestFile(folder / name, Bytes(3, 2));
    WritePlan plan;
    plan.Set(plan.AddOutput(folder / "rom.bin"), Bytes(10, 7));
    plan.Commit();
    // The commit's own temporary must be gone as well, leaving rom.bin and the kept files.
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert("rom.bin");
    EXPECT_EQ(folder.Names(), expected);
}
#endif  // _WIN32

}  // namespace
}  // namespace kestrane
