#include <gtest/gtest.h>

#include <filesystem>

#include "RomFixtures.h"
#include "TestErrors.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using fixtures::KindOf;
using fixtures::MakePattern;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

class FaultHookGuard {
  public:
    ~FaultHookGuard() { testing::SetWriteFaultHook({}); }
};

TEST(ReadWholeFile, ReadsReadOnlyFiles) {
    TempFolder folder;
    const auto bytes = MakePattern(200000, 9);
    WriteTestFile(folder / "in.bin", bytes);
    fixtures::SetReadOnly(folder / "in.bin", true);
    EXPECT_EQ(ReadWholeFile(folder / "in.bin"), bytes);
}

TEST(ReadWholeFile, NamesTheFileInEveryError) {
    TempFolder folder;
    WriteTestFile(folder / "big.bin", MakePattern(65, 1));
    fs::create_directory(folder / "dir.bin");
    const struct {
        const char* name;
        uint64_t limit;
        ErrorKind kind;
    } cases[] = {{"missing.bin", 100, ErrorKind::Io},
                 {"dir.bin", 100, ErrorKind::Io},
                 {"big.bin", 64, ErrorKind::TooBig}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadWholeFile(folder / c.name, c.limit);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ReadWholeFile(folder / "big.bin", 65).size(), 65u);
}

TEST(RequireWritableFile, RefusesMissingFoldersAndReadOnlyFiles) {
    TempFolder folder;
    WriteTestFile(folder / "ok.bin", MakePattern(4, 1));
    WriteTestFile(folder / "ro.bin", MakePattern(4, 1));
    fixtures::SetReadOnly(folder / "ro.bin", true);
    fs::create_directory(folder / "dir");
    EXPECT_NO_THROW(RequireWritableFile(folder / "ok.bin"));
    // Refused even for root, who could write it anyway.
    EXPECT_EQ(KindOf([&] { RequireWritableFile(folder / "ro.bin"); }), ErrorKind::Io);
    EXPECT_EQ(KindOf([&] { RequireWritableFile(folder / "missing.bin"); }), ErrorKind::Io);
    EXPECT_EQ(KindOf([&] { RequireWritableFile(folder / "dir"); }), ErrorKind::Io);
}

TEST(WriteFileAtomically, CreatesAndReplaces) {
    TempFolder folder;
    const auto target = folder / "out.bin";
    WriteFileAtomically(target, MakePattern(10, 1));
    EXPECT_EQ(ReadTestFile(target), MakePattern(10, 1));
    WriteFileAtomically(target, MakePattern(300000, 2));
    EXPECT_EQ(ReadTestFile(target), MakePattern(300000, 2));
    WriteFileAtomically(target, {});
    EXPECT_TRUE(ReadTestFile(target).empty());
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.bin"});
}

TEST(WriteFileAtomically, KeepsThePermissionsOfTheFileItReplaces) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits, only the read-only attribute";
#endif
    TempFolder folder;
    const auto target = folder / "rom.bin";
    WriteTestFile(target, MakePattern(10, 1));
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    WriteFileAtomically(target, MakePattern(20, 2));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, mode);
}

TEST(WriteFileAtomically, FollowsASymbolicLink) {
    TempFolder folder;
    fs::create_directory(folder / "real");
    const auto real = folder / "real" / "rom.bin";
    const auto link = folder / "link.bin";
    WriteTestFile(real, MakePattern(10, 1));
    std::error_code ec;
    fs::create_symlink(fs::path("real") / "rom.bin", link, ec);
    if (ec) GTEST_SKIP() << "no symbolic links here";
    WriteFileAtomically(link, MakePattern(30, 3));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadTestFile(real), MakePattern(30, 3));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"link.bin", "real"}));
}

TEST(WriteFileAtomically, FailsInAFolderThatDoesNotExist) {
    TempFolder folder;
    EXPECT_EQ(KindOf([&] { WriteFileAtomically(folder / "no" / "out.bin", MakePattern(3, 1)); }),
              ErrorKind::Io);
}

// A failure at any one step leaves the old file (or no file) and nothing else.
TEST(WriteFileAtomically, EveryFailingStepLeavesTheTargetAsItWas) {
    FaultHookGuard guard;
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "replacing" : "creating");
        int failingStep = 0;
        for (;; ++failingStep) {
            SCOPED_TRACE(failingStep);
            TempFolder folder;
            const auto target = folder / "rom.bin";
            const auto before = MakePattern(0x80000, 1);
            if (existing) WriteTestFile(target, before);
            bool hit = false;
            fixtures::FailWriteStep(failingStep, hit);
            try {
                WriteFileAtomically(target, MakePattern(0x80000 + 77, 2));
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::Io);
                EXPECT_NE(std::string(e.what()).find("rom.bin"), std::string::npos);
            }
            testing::SetWriteFaultHook({});
            if (!hit) {
                EXPECT_EQ(ReadTestFile(target), MakePattern(0x80000 + 77, 2));
                break;
            }
            if (existing) {
                EXPECT_EQ(ReadTestFile(target), before);
                EXPECT_EQ(folder.Names(), std::set<std::string>{"rom.bin"});
            } else {
                EXPECT_TRUE(folder.Names().empty());
            }
        }
        // Creating, several writes, flushing, closing, (permissions,) renaming.
        EXPECT_GE(failingStep, existing ? 10 : 9);
    }
}

TEST(FileNameText, IsTheLastComponent) {
    EXPECT_EQ(FileNameText(fs::path("roms") / "game.bin"), "game.bin");
    EXPECT_EQ(FileNameText("game.bin"), "game.bin");
    EXPECT_EQ(FileNameText(fs::path(u8"roms/игра.bin")), "игра.bin");
}

TEST(RemoveFileQuietly, IgnoresMissingFiles) {
    TempFolder folder;
    WriteTestFile(folder / "x", MakePattern(1, 1));
    RemoveFileQuietly(folder / "x");
    RemoveFileQuietly(folder / "x");
    EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace kestrane
