// The write plan: which names are one file, what is refused before anything is read or
// written, the all-or-nothing commit of several files, and the lock on a file edited in place.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "RomFixtures.h"
#include "util/Error.h"
#include "util/PlatformFiles.h"
#include "util/WritePlan.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using fixtures::MakePattern;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

const InputRole Rom{FileRole::RomImage, 1 << 20};

// The error a plan's step throws, or nothing.
std::optional<Error> ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e;
    }
    return std::nullopt;
}

class Hooks : public ::testing::Test {
  protected:
    void TearDown() override {
        testing::SetWriteFaultHook({});
        testing::SetFolderDenialHook({});
        testing::SetAfterResolveHook({});
        testing::SetBeforeRenameHook({});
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
    fs::create_symlink("game.bin", folder / "link.bin");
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
        const auto input = inPlace.AddInput(folder / "game.bin", Rom);
        const auto output = inPlace.AddOutput(spelling, input);
        inPlace.Check();
        EXPECT_TRUE(inPlace.InPlace(output));
        (void)rom;
    }
    EXPECT_EQ(ReadTestFile(folder / "game.bin"), MakePattern(100, 1));
}

TEST(WritePlan, TwoOutputsThatAreOneFileAreAUsageFault) {
    TempFolder folder;
    WriteTestFile(folder / "old.bps", MakePattern(10, 1));
    fs::create_symlink("old.bps", folder / "link.bps");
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
        const auto error = ErrorOf([&] { plan.Commit(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ErrorKind::Usage) << error->what();
    }
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"old.bps", "link.bps"}));
}

// Refusals of outputs: nothing is written, nothing is opened, and the kind tells usage
// faults from errors.
TEST(WritePlan, RefusesOutputsThatCannotBeReplaced) {
    TempFolder folder;
    WriteTestFile(folder / "ro.bin", MakePattern(4, 1));
    fixtures::SetReadOnly(folder / "ro.bin", true);
    fs::create_directory(folder / "dir");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", folder / "null");
    fs::create_symlink("loop2", folder / "loop1");
    fs::create_symlink("loop1", folder / "loop2");
    struct Case {
        fs::path output;
        ErrorKind kind;
        std::string says;
    };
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
    const bool haveSocket = socketPath.size() < sizeof address.sun_path;
    if (haveSocket) {
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    fs::create_symlink("loop", folder / "loop");
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {folder / "fifo", "FIFO"},  {"/dev/zero", "device"},
        {folder / "dir", "folder"}, {folder / "missing.bin", "does not exist"},
        {folder / "loop", "loop"},  {folder / std::string(300, 'n'), "too long"},
    };
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path.string());
        WritePlan plan;
        plan.AddInput(path, Rom);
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

TEST(WritePlan, TakeGivesTheBytesInABufferWithTheRoomAskedFor) {
    TempFolder folder;
    const Bytes bytes = MakePattern(200000, 7);
    WriteTestFile(folder / "rom.bin", bytes);
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "read before" : "taken at once");
        WritePlan plan;
        const auto in = plan.AddInput(folder / "rom.bin", Rom);
        if (readBefore) EXPECT_EQ(plan.Read(in), bytes);
        const Bytes taken = plan.Take(in, 40000);
        EXPECT_EQ(taken, bytes);
        EXPECT_GE(taken.capacity(), bytes.size() + 40000);
    }
}

TEST(WritePlan, AnInputOverItsLimitSaysWhatItWasToBe) {
    TempFolder folder;
    WriteTestFile(folder / "long.kstpal", MakePattern(65, 1));
    WritePlan plan;
    const auto input = plan.AddInput(folder / "long.kstpal", {FileRole::PaletteFile, 64});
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
    testing::SetFolderDenialHook([&](const fs::path& f) { return f.filename() == "locked"; });
    WritePlan plan;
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
    for (;; ++step) {
        SCOPED_TRACE("fault at step " + std::to_string(step));
        TempFolder folder;
        WriteTestFile(folder / "rom.bin", MakePattern(200000, 1));
        WriteTestFile(folder / "old.bps", MakePattern(50, 2));
        bool hit = false;
        fixtures::FailWriteStep(step, hit);
        WritePlan plan;
        const auto rom = plan.AddInput(folder / "rom.bin", Rom);
        const auto romOut = plan.AddOutput(folder / "rom.bin", rom);
        const auto bps = plan.AddOutput(folder / "old.bps");
        const auto ips = plan.AddOutput(folder / "new.ips");
        plan.Check();
        Bytes image = plan.Take(rom);
        image[5] ^= 0xFF;
        plan.Set(romOut, std::move(image));
        plan.Set(bps, MakePattern(60, 3));
        plan.Set(ips, MakePattern(70, 4));
        const auto error = ErrorOf([&] { plan.Commit(); });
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

    std::atomic<bool> secondRead = false;
    std::thread second([&] {
        WritePlan plan;
        const auto in = plan.AddInput(rom, Rom);
        const auto out = plan.AddOutput(rom, in);
        Bytes bytes = plan.Take(in);
        secondRead = true;
        bytes[1] = 2;
        plan.Set(out, std::move(bytes));
        plan.Commit();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(secondRead) << "the second edit did not wait for the lock";
    image[0] = 1;
    first.Set(firstOut, std::move(image));
    first.Commit();
    second.join();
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
    holder.Read(in);
    testing::SetLockWait(std::chrono::milliseconds(200));
    WritePlan waiting;
    const auto waitingIn = waiting.AddInput(rom, Rom);
    waiting.AddOutput(rom, waitingIn);
    const auto error = ErrorOf([&] { waiting.Read(waitingIn); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::Io);
    EXPECT_NE(std::string(error->what()).find("another program"), std::string::npos) << error->what();
    // A file only read is never locked.
    WritePlan reader;
    const auto readerIn = reader.AddInput(rom, Rom);
    EXPECT_EQ(reader.Read(readerIn), Bytes(16, 0));
}

// A new name is claimed, never replaced: a file another run put there meanwhile stays, and
// both files are as they were.
TEST(WritePlan, ANewNameIsClaimedNeverReplaced) {
    TempFolder folder;
    WriteTestFile(folder / "ours", MakePattern(10, 1));
    WriteTestFile(folder / "theirs", MakePattern(10, 2));
    EXPECT_EQ(platform::RenameToNewName(folder / "ours", folder / "theirs"), std::errc::file_exists);
    EXPECT_EQ(ReadTestFile(folder / "ours"), MakePattern(10, 1));
    EXPECT_EQ(ReadTestFile(folder / "theirs"), MakePattern(10, 2));
    EXPECT_FALSE(platform::RenameToNewName(folder / "ours", folder / "new"));
    EXPECT_EQ(ReadTestFile(folder / "new"), MakePattern(10, 1));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"new", "theirs"}));
}

// A new file is locked from its first byte until its commit ends: another run that would
// replace it once it is in place waits, so that a roll-back of the first run can never take
// back the second run's file, and the second run's files are then all of the result.
TEST_F(Hooks, ANewFileStaysLockedUntilItsCommitEnds) {
    TempFolder folder;
    const fs::path map = folder / "m.bin", palette = folder / "p.kstpal";
    std::atomic<bool> secondDone = false;
    std::thread second;
    std::atomic<bool> started = false;
    testing::SetBeforeRenameHook([&](const fs::path& name) {
        if (name != palette || started.exchange(true)) return;
        // The first run has put its m.bin in place and is about to claim p.kstpal.
        second = std::thread([&] {
            WritePlan plan;
            plan.Set(plan.AddOutput(map), MakePattern(20, 2));
            plan.Set(plan.AddOutput(palette), MakePattern(10, 2));
            plan.Commit();
            secondDone = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(secondDone) << "the second run replaced a file the first had not kept yet";
    });
    WritePlan first;
    first.Set(first.AddOutput(map), MakePattern(20, 1));
    first.Set(first.AddOutput(palette), MakePattern(10, 1));
    const auto error = ErrorOf([&] { first.Commit(); });
    ASSERT_TRUE(started);
    second.join();
    testing::SetBeforeRenameHook({});
    EXPECT_FALSE(error) << error->what();
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(ReadTestFile(map), MakePattern(20, 2));
    EXPECT_EQ(ReadTestFile(palette), MakePattern(10, 2));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"m.bin", "p.kstpal"}));
}

#ifndef _WIN32
// A name that leads to another file once the check has looked is looked at again, at each
// point where it can move: between the look and the lock (the check starts over, and the
// file the name leads to now is the one edited), and between the read and the commit
// (refused, nothing written; a restarted attempt edits the new file). Bytes read from one
// file are never written over another. An output that still is the file read keeps its
// edit when only the input's name moved.
TEST_F(Hooks, WhatIsReplacedIsWhatWasRead) {
    struct Case {
        std::string name;
        bool atCommit;  // moved after the read, not before the lock
        bool hardLinkedOutput;
    };
    const std::vector<Case> cases = {
        {"symlink re-pointed before the lock", false, false},
        {"symlink re-pointed before the commit", true, false},
        {"hard-linked output, ROM name replaced before the lock", false, true},
        {"hard-linked output, ROM name replaced before the commit", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteTestFile(folder / "a.bin", MakePattern(32, 1));
        WriteTestFile(folder / "b.bin", MakePattern(32, 2));
        fs::path input = folder / "link.bin", output = folder / "link.bin";
        std::function<void()> move;
        if (c.hardLinkedOutput) {
            // edit rom.bin --output out.bin, out.bin being rom.bin's second name
            fs::create_hard_link(folder / "a.bin", folder / "out.bin");
            fs::rename(folder / "a.bin", folder / "rom.bin");
            input = folder / "rom.bin";
            output = folder / "out.bin";
            move = [&] { fs::rename(folder / "b.bin", folder / "rom.bin"); };
        } else {
            fs::create_symlink("a.bin", folder / "link.bin");
            move = [&] {
                fs::remove(folder / "link.bin");
                fs::create_symlink("b.bin", folder / "link.bin");
            };
        }
        // One attempt of an edit: the first byte of what it read becomes 0xEE.
        auto edit = [&] {
            WritePlan plan;
            const auto in = plan.AddInput(input, Rom);
            const auto out = plan.AddOutput(output, in);
            Bytes bytes = plan.Take(in);
            if (c.atCommit && move) std::exchange(move, nullptr)();
            bytes[0] = 0xEE;
            plan.Set(out, std::move(bytes));
            plan.Commit();
            return 0;
        };
        if (!c.atCommit) {
            testing::SetAfterResolveHook([&] {
                if (move) std::exchange(move, nullptr)();
            });
        }
        Bytes editedA = MakePattern(32, 1), editedB = MakePattern(32, 2);
        editedA[0] = editedB[0] = 0xEE;
        if (c.atCommit && !c.hardLinkedOutput) {
            // A single attempt is refused and writes nothing; the restart edits the new file.
            auto once = edit;
            const auto error = ErrorOf([&] { once(); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->reason(), UtilReason::NameMoved) << error->what();
            EXPECT_EQ(ReadTestFile(folder / "a.bin"), MakePattern(32, 1));
            EXPECT_EQ(ReadTestFile(folder / "b.bin"), MakePattern(32, 2));
        }
        EXPECT_EQ(RestartWhileNamesMove(edit), 0);
        testing::SetAfterResolveHook({});
        if (c.atCommit && c.hardLinkedOutput) {
            // out.bin is still the file that was read: it gets that file's edit.
            EXPECT_EQ(ReadTestFile(folder / "rom.bin"), MakePattern(32, 2));
            EXPECT_EQ(ReadTestFile(folder / "out.bin"), editedA);
        } else if (c.hardLinkedOutput) {
            EXPECT_EQ(ReadTestFile(folder / "rom.bin"), MakePattern(32, 2));  // only read now
            EXPECT_EQ(ReadTestFile(folder / "out.bin"), editedB);
        } else {
            EXPECT_EQ(ReadTestFile(folder / "a.bin"), MakePattern(32, 1)) << "written across";
            EXPECT_EQ(ReadTestFile(folder / "b.bin"), editedB);
        }
        for (const std::string& name : folder.Names()) EXPECT_FALSE(IsTemporaryName(name)) << name;
    }
}

// A name moved by another program after the commit's first look, just before its rename,
// is found by the last look before that rename: what the other program put there stays, and
// the outputs renamed before it are put back (an old file) or taken back (a new one). A new
// name is claimed, never replaced, so that a file another run just made there stays too.
TEST_F(Hooks, ANameMovedJustBeforeItsRenameIsNeverWrittenOver) {
    struct Case {
        std::string name;
        std::vector<std::string> outputs;  // in the order declared; "link.bin" leads to a.bin
        std::string moved;                 // the output whose name moves
        bool symlink = false;              // re-pointed to b.bin, instead of replaced
    };
    const std::vector<Case> cases = {
        {"an existing file replaced", {"old.bin"}, "old.bin"},
        {"a symbolic link re-pointed", {"link.bin"}, "link.bin", true},
        {"a new name taken", {"new.bin"}, "new.bin"},
        {"the second of two, the first new", {"new.bin", "old.bin"}, "old.bin"},
        {"the second of two, the first old", {"old.bin", "new.ips"}, "new.ips"},
    };
    const Bytes theirs = MakePattern(40, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteTestFile(folder / "old.bin", MakePattern(30, 1));
        WriteTestFile(folder / "a.bin", MakePattern(30, 2));
        WriteTestFile(folder / "b.bin", MakePattern(30, 3));
        fs::create_symlink("a.bin", folder / "link.bin");
        WriteTestFile(folder / "theirs", theirs);
        const std::set<std::string> before = folder.Names();
        bool moved = false;
        testing::SetBeforeRenameHook([&](const fs::path& name) {
            if (moved || name.filename() != c.moved) return;
            moved = true;
            if (c.symlink) {
                fs::remove(name);
                fs::create_symlink("b.bin", name);
            } else {
                fs::rename(folder / "theirs", name);
            }
        });
        WritePlan plan;
        for (const std::string& name : c.outputs) plan.Set(plan.AddOutput(folder / name), MakePattern(20, 7));
        const auto error = ErrorOf([&] { plan.Commit(); });
        testing::SetBeforeRenameHook({});
        ASSERT_TRUE(moved);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), UtilReason::NameMoved) << error->what();
        EXPECT_EQ(ReadTestFile(folder / "a.bin"), MakePattern(30, 2));
        EXPECT_EQ(ReadTestFile(folder / "b.bin"), MakePattern(30, 3));
        if (c.symlink) {
            EXPECT_EQ(ReadTestFile(folder / "old.bin"), MakePattern(30, 1));
            EXPECT_EQ(folder.Names(), before);
            continue;
        }
        EXPECT_EQ(ReadTestFile(folder / c.moved), theirs);
        if (c.moved != "old.bin") {
            EXPECT_EQ(ReadTestFile(folder / "old.bin"), MakePattern(30, 1));
        }
        std::set<std::string> expected = before;
        expected.erase("theirs");
        expected.insert(c.moved);
        EXPECT_EQ(folder.Names(), expected);
    }
}

// An existing file named as an output is replaced under the same lock as a file edited in
// place: a command writing it waits for an edit in progress, and then replaces the edit's
// result, so no result that was reported is silently lost.
TEST_F(Hooks, AnOutputWaitsForAnEditOfTheSameFile) {
    TempFolder folder;
    const fs::path rom = folder / "rom.bin";
    WriteTestFile(rom, Bytes(16, 0));
    WriteTestFile(folder / "other.bin", Bytes(16, 5));

    WritePlan edit;
    const auto in = edit.AddInput(rom, Rom);
    const auto out = edit.AddOutput(rom, in);
    Bytes image = edit.Take(in);  // holds the lock from here

    std::atomic<bool> written = false;
    std::thread writer([&] {
        WritePlan plan;
        const auto other = plan.AddInput(folder / "other.bin", Rom);
        const auto target = plan.AddOutput(rom);
        Bytes bytes = plan.Take(other);
        bytes[1] = 7;
        plan.Set(target, std::move(bytes));
        plan.Commit();
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(written) << "the output did not wait for the edit's lock";
    image[0] = 1;
    edit.Set(out, std::move(image));
    edit.Commit();
    writer.join();
    Bytes expected(16, 5);
    expected[1] = 7;
    EXPECT_EQ(ReadTestFile(rom), expected);
}

// The read-only mark is looked at once the lock is held, and again at the commit; the
// result keeps the mode the file has then. A temporary file is private while it is written.
TEST_F(Hooks, ModesAreThoseOfTheFileAtTheCommit) {
    TempFolder folder;
    const fs::path rom = folder / "rom.bin";
    WriteTestFile(rom, Bytes(16, 0));
    fs::permissions(rom, fs::perms(0640));

    // Marked read-only while a second edit waits for the lock: that edit is refused.
    {
        WritePlan holder;
        const auto in = holder.AddInput(rom, Rom);
        holder.AddOutput(rom, in);
        holder.Check();
        testing::SetAfterResolveHook([&] { fs::permissions(rom, fs::perms(0440)); });
        WritePlan waiting;
        const auto waitingIn = waiting.AddInput(rom, Rom);
        waiting.AddOutput(rom, waitingIn);
        std::optional<Error> error;
        std::thread second([&] { error = ErrorOf([&] { waiting.Check(); }); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        testing::SetAfterResolveHook({});
        holder.Commit();  // sets nothing: only lets go of the lock
        second.join();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), UtilReason::ReadOnly) << error->what();
        EXPECT_EQ(ReadTestFile(rom), Bytes(16, 0));
        EXPECT_EQ(fs::status(rom).permissions() & fs::perms::mask, fs::perms(0440));
    }
    // Made read-only after the check: the commit refuses it too.
    {
        fs::permissions(rom, fs::perms(0640));
        WritePlan plan;
        const auto in = plan.AddInput(rom, Rom);
        const auto out = plan.AddOutput(rom, in);
        Bytes bytes = plan.Take(in);
        fs::permissions(rom, fs::perms(0400));
        bytes[0] = 9;
        plan.Set(out, std::move(bytes));
        const auto error = ErrorOf([&] { plan.Commit(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), UtilReason::ReadOnly) << error->what();
        EXPECT_EQ(ReadTestFile(rom), Bytes(16, 0));
    }
    // Owner-only from its first byte; the owner, then the mode of the file at the commit.
    fs::permissions(rom, fs::perms(0640));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(rom.c_str(), 4321, 4321), 0);
    }
    std::vector<fs::perms> seen;
    WritePlan plan;
    const auto in = plan.AddInput(rom, Rom);
    const auto out = plan.AddOutput(rom, in);
    Bytes bytes = plan.Take(in);
    fs::permissions(rom, fs::perms(0604));  // changed while the command worked
    testing::SetWriteFaultHook([&](int) {
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            if (IsTemporaryName(FileNameText(entry.path()))) seen.push_back(entry.status().permissions());
        }
        return false;
    });
    bytes[0] = 3;
    plan.Set(out, std::move(bytes));
    plan.Commit();
    testing::SetWriteFaultHook({});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front() & fs::perms::mask, fs::perms(0600)) << "readable by others while written";
    EXPECT_EQ(fs::status(rom).permissions() & fs::perms::mask, fs::perms(0604));
    if (root) {
        struct stat info {};
        ASSERT_EQ(::stat(rom.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4321u);
    }
}

// Temporary files carry their process and its start time: the next commit to the same file
// removes those of ended processes only, and only names of exactly that form that are
// regular files of this user, so one run never deletes another's work in progress, nor a
// file of the user's. One with a second name (an old file a killed run kept) loses only
// that name.
TEST(WritePlan, RemovesOnlyTemporariesOfEndedProcesses) {
    TempFolder folder;
    using testing::TemporaryName;
    const uint64_t random = 0x0123456789abcdefu;
    const std::vector<std::string> stale = {
        TemporaryName("rom.bin", 99999999, 5, random),
        TemporaryName("rom.bin", 99999998, 123456, 0xffffffffffffffffu),
        TemporaryName("rom.bin", 1, 7, random),  // id 1 is alive, but started at another time
    };
    const std::string linked = TemporaryName("rom.bin", 99999996, 5, random);
    const std::string symlink = TemporaryName("rom.bin", 99999995, 5, random);
    const std::string folderName = TemporaryName("rom.bin", 99999994, 5, random);
    const std::string ownedByOther = TemporaryName("rom.bin", 99999993, 5, random);
    std::vector<std::string> kept = {
        ".r.bin.kst999999-1.tmp",  // forms a user may choose
        ".rom.bin.kst99999999-5.tmp",
        TemporaryName("other.bin", 99999999, 5, random),
        TemporaryName("rom.bin", 99999999, 5, random) + ".bak",
        TemporaryName("rom.bin", 99999999, 5, random).substr(1),
        TemporaryName("rom.bin", 99999999, 5, random).replace(12, 1, "-"),  // "kst-", not "kst~"
    };
    for (const auto& name : stale) WriteTestFile(folder / name, Bytes(3, 1));
    for (const auto& name : kept) WriteTestFile(folder / name, Bytes(3, 2));
    WriteTestFile(folder / linked, Bytes(3, 3));
    fs::create_hard_link(folder / linked, folder / "second-name");
    fs::create_symlink("second-name", folder / symlink);
    fs::create_directory(folder / folderName);
    kept.insert(kept.end(), {symlink, folderName, "second-name", "rom.bin"});
    if (::geteuid() == 0) {
        WriteTestFile(folder / ownedByOther, Bytes(3, 2));
        ASSERT_EQ(::chown((folder / ownedByOther).c_str(), 4321, 4321), 0);
        kept.push_back(ownedByOther);
    }
    WritePlan plan;
    plan.Set(plan.AddOutput(folder / "rom.bin"), Bytes(10, 7));
    plan.Commit();
    EXPECT_EQ(folder.Names(), std::set<std::string>(kept.begin(), kept.end()));
    EXPECT_EQ(ReadTestFile(folder / "second-name"), Bytes(3, 3));
}

// A run killed at any step of its commit (here: ended by the fault hook in a child process,
// before that step) leaves each file whole, old or new; the next commit to the same files
// leaves the folder as clean as an undisturbed run does, whatever the killed run left: new
// files not yet renamed, and second names of old files, one of them the file in place.
TEST(WritePlan, TheNextCommitRemovesWhatAKilledOneLeft) {
    const Bytes oldRom = MakePattern(100000, 1);
    Bytes newRom = oldRom;
    newRom[7] ^= 0xFF;
    auto commit = [&](const TempFolder& folder) {
        WritePlan plan;
        const auto rom = plan.AddInput(folder / "rom.bin", Rom);
        const auto romOut = plan.AddOutput(folder / "rom.bin", rom);
        const auto bps = plan.AddOutput(folder / "old.bps");
        const auto ips = plan.AddOutput(folder / "new.ips");
        Bytes image = plan.Take(rom);
        image[7] ^= 0xFF;
        plan.Set(romOut, std::move(image));
        plan.Set(bps, MakePattern(60, 3));
        plan.Set(ips, MakePattern(70, 4));
        plan.Commit();
    };
    bool reachedEnd = false;
    for (int step = 0; step < 100 && !reachedEnd; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        TempFolder folder;
        WriteTestFile(folder / "rom.bin", oldRom);
        WriteTestFile(folder / "old.bps", MakePattern(50, 2));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            testing::SetWriteFaultHook([step](int s) {
                if (s == step) ::_exit(9);
                return false;
            });
            try {
                commit(folder);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        reachedEnd = WEXITSTATUS(status) == 0;
        if (!reachedEnd) {
            ASSERT_EQ(WEXITSTATUS(status), 9);
        }
        if (!reachedEnd) {
            EXPECT_EQ(ReadTestFile(folder / "rom.bin"), oldRom) << "the ROM image goes last";
            commit(folder);
        }
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"rom.bin", "old.bps", "new.ips"}));
        EXPECT_EQ(ReadTestFile(folder / "rom.bin"), newRom);
    }
    EXPECT_TRUE(reachedEnd);
}

// In a sticky folder (as /tmp is) only a file's owner, the folder's owner and root may
// replace a file: another user's edit is refused before anything is written, so that no
// second name of the owner's file is left behind, which that user could not remove.
TEST(WritePlan, ASharedStickyFolderIsLookedAtBeforeAnythingIsWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
    constexpr uid_t Other = 4321;
    struct Case {
        std::string name;
        uid_t fileOwner;
        uid_t folderOwner;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"another user's file", 0, 0, false},
        {"the user's own file", Other, 0, true},
        {"the user's own folder", 0, Other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path rom = folder / "rom.bin";
        WriteTestFile(rom, MakePattern(64, 1));
        ASSERT_EQ(::chown(folder.Path().c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
        ASSERT_EQ(::chown(rom.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(rom.c_str(), 0666), 0);
        // The user's edit in place, with a patch beside it: two outputs, so the old file
        // would get a second name while the renames run.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(Other) != 0 || ::setuid(Other) != 0) ::_exit(5);
            try {
                WritePlan plan;
                const auto in = plan.AddInput(rom, Rom);
                const auto out = plan.AddOutput(rom, in);
                const auto patch = plan.AddOutput(folder / "rom.bps");
                Bytes bytes = plan.Take(in);
                bytes[0] = 0xEE;
                plan.Set(out, std::move(bytes));
                plan.Set(patch, MakePattern(10, 2));
                plan.Commit();
            } catch (const Error& e) {
                ::_exit(e.reason() == UtilReason::FolderKeepsOwnersFiles ? 3 : 4);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        Bytes edited = MakePattern(64, 1);
        edited[0] = 0xEE;
        if (c.allowed) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(ReadTestFile(rom), edited);
            EXPECT_EQ(folder.Names(), (std::set<std::string>{"rom.bin", "rom.bps"}));
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 3) << "not refused before writing";
            EXPECT_EQ(ReadTestFile(rom), MakePattern(64, 1));
            EXPECT_EQ(folder.Names(), std::set<std::string>{"rom.bin"});
        }
    }
}

// A temporary name of a live run (this test's own process, at its start time) is kept.
TEST(WritePlan, KeepsTemporariesOfRunsAtWork) {
    TempFolder folder;
    std::string ours;
    testing::SetWriteFaultHook([&](int) {
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            const std::string name = FileNameText(entry.path());
            if (IsTemporaryName(name) && ours.empty()) {
                ours = name;
                fs::copy_file(entry.path(), folder / (name + ".copy"));
            }
        }
        return false;
    });
    WritePlan first;
    first.Set(first.AddOutput(folder / "rom.bin"), Bytes(10, 7));
    first.Commit();
    testing::SetWriteFaultHook({});
    ASSERT_FALSE(ours.empty());
    fs::rename(folder / (ours + ".copy"), folder / ours);  // as if this run were still at work
    WritePlan second;
    second.Set(second.AddOutput(folder / "rom.bin"), Bytes(10, 8));
    second.Commit();
    EXPECT_TRUE(fs::exists(folder / ours));
}
#endif  // _WIN32

}  // namespace
}  // namespace kestrane
