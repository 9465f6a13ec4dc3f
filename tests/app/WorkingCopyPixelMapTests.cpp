// Convert bmp to bin's file: the pixel map of the picture the window holds written all or
// nothing while its working copy is there, then the working copy deleted.
#include <gtest/gtest.h>

#include <filesystem>

#include "RomFixtures.h"
#include "app/RomCommand.h"
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using fixtures::MakePattern;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

class WorkingCopyPixelMap : public ::testing::Test {
  protected:
    void SetUp() override { WriteTestFile(copy_, MakePattern(35958, 5)); }
    void TearDown() override { kestrane::testing::SetWriteFaultHook({}); }

    TempFolder folder_;
    fs::path copy_ = folder_.Path() / "logo.bmp_copy";
    fs::path output_ = folder_.Path() / "logo.bin";
    Bytes map_ = MakePattern(PixelMapSize, 9);
};

TEST_F(WorkingCopyPixelMap, WritesExactlyTheMapOverALongerFileAndDeletesTheCopy) {
    WriteTestFile(output_, Bytes(50000, 7));
    app::WritePixelMapOfWorkingCopy(copy_, output_, map_);
    EXPECT_EQ(ReadTestFile(output_), map_);
    EXPECT_FALSE(fs::exists(copy_));
}

TEST_F(WorkingCopyPixelMap, AFailedWriteLeavesTheOutputAndTheCopy) {
    WriteTestFile(output_, Bytes{9, 9, 9});
    kestrane::testing::SetWriteFaultHook([](int step) { return step == 1; });
    EXPECT_THROW(app::WritePixelMapOfWorkingCopy(copy_, output_, map_), Error);
    kestrane::testing::SetWriteFaultHook({});
    EXPECT_EQ(ReadTestFile(output_), (Bytes{9, 9, 9}));
    EXPECT_TRUE(fs::exists(copy_));
    EXPECT_EQ(folder_.Names().size(), 2u);  // no temporary file left behind
}

TEST_F(WorkingCopyPixelMap, AMissingCopyOrAReadOnlyOutputIsAnError) {
    try {
        app::WritePixelMapOfWorkingCopy(folder_.Path() / "none_copy", output_, map_);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Io);
    }
    EXPECT_FALSE(fs::exists(output_));
    WriteTestFile(output_, Bytes{9});
    fs::permissions(output_, fs::perms::owner_read);
    EXPECT_THROW(app::WritePixelMapOfWorkingCopy(copy_, output_, map_), Error);
    fs::permissions(output_, fs::perms::owner_all);
    EXPECT_EQ(ReadTestFile(output_), (Bytes{9}));
    EXPECT_TRUE(fs::exists(copy_));
}

TEST_F(WorkingCopyPixelMap, NeitherTheCopyNorTheOpenRomImageIsReplaced) {
    const fs::path rom = folder_.Path() / "game.bin";
    WriteTestFile(rom, Bytes{1, 2, 3, 4});
    const Bytes copy = ReadTestFile(copy_);
    EXPECT_THROW(app::WritePixelMapOfWorkingCopy(copy_, copy_, map_), Error);
    EXPECT_THROW(app::WritePixelMapOfWorkingCopy(copy_, rom, map_, rom), Error);
    EXPECT_EQ(ReadTestFile(copy_), copy);
    EXPECT_EQ(ReadTestFile(rom), (Bytes{1, 2, 3, 4}));
}

}  // namespace
}  // namespace kestrane
