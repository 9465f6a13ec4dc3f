#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "util/AppPaths.h"

namespace kestrane {
namespace {

TEST(AppPaths, ExecutableFolderHoldsThisTest) {
    const auto folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "kestrane_util_tests") ||
                std::filesystem::exists(folder / "kestrane_util_tests.exe"));
}

TEST(AppPaths, PayloadBesideTheExecutableComesFirst) {
    const auto beside = ExecutableFolder() / "int.dll";
    const auto found = FindPayload();
    if (std::filesystem::is_regular_file(beside)) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, beside);
    } else if (found) {
        EXPECT_EQ(found->filename(), "int.dll");
        EXPECT_TRUE(std::filesystem::is_regular_file(*found));
    }
}

TEST(AppPaths, DataFilesAreFoundByNameAndMissingOnesAreNot) {
    EXPECT_EQ(FindDataFile("int.dll"), FindPayload());
    EXPECT_EQ(FindDataFile("no-such-file.kestrane"), std::nullopt);
}

TEST(AppPaths, VersionTextIsThePackageVersionWithATwoDigitMinor) {
    // The package and the window caption must not disagree: project version 1.2.0 reads "1.02".
    char expected[32];
    std::snprintf(expected, sizeof expected, "%d.%02d", KESTRANE_PROJECT_VERSION_MAJOR,
                  KESTRANE_PROJECT_VERSION_MINOR);
    EXPECT_STREQ(VersionText(), expected);
}

}  // namespace
}  // namespace kestrane
