#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "RomFixtures.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/LineExtension.h"

namespace kestrane {
namespace {

// The fields lie in block order, none inside another, the line extension aside, which is
// the end of the picture area; all lie inside the block a picture fills.
TEST(IntroLayout, FieldsFollowEachOtherInsideTheBlock) {
    int64_t end = 0;
    for (const IntroFieldRow& row : IntroLayout) {
        SCOPED_TRACE(std::string(row.equName));
        EXPECT_GE(row.size, 0);
        EXPECT_LE(row.offset + row.size, MoreColoursBlockLength);
        if (row.field == IntroField::LineExtension) {
            const IntroFieldRow& picture = IntroFieldOf(IntroField::Picture);
            EXPECT_EQ(row.offset + row.size, picture.offset + picture.size);
            continue;
        }
        EXPECT_GE(row.offset, end);
        end = row.offset + row.size;
    }
    EXPECT_EQ(end, MoreColoursOffset + MoreColoursPartSize);
    EXPECT_LT(end, MoreColoursBlockLength);  // room for the code behind the part
}

// The program Windows and the page ship as it is committed: its mark gives the newest of
// Kestrane's own versions, whose block is the file's length.
TEST(IntroLayout, TheCommittedProgramIsOneOfTheOwnVersions) {
    const Bytes program = fixtures::ReadTestFile(KESTRANE_COMMITTED_PAYLOAD);
    const std::optional<IntroVersion> version = IntroVersionAt(program, 0);
    ASSERT_TRUE(version);
    const std::optional<int64_t> length = OwnIntroBlockLength(*version);
    ASSERT_TRUE(length) << version->major << "." << version->minor;
    EXPECT_EQ(*length, static_cast<int64_t>(program.size()));
    EXPECT_EQ(*length, NewestIntroBlockLength);  // the newest: an image is measured by it
    EXPECT_FALSE(CutShortIntro(program, 0));
}

}  // namespace
}  // namespace kestrane
