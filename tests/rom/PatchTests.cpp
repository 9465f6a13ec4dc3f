// The BPS and IPS writers, checked by applying their patches with the independent
// appliers of PatchAppliers.cpp.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PatchAppliers.h"
#include "RomFixtures.h"
#include "rom/intro/IntroLayout.h"
#include "rom/Patch.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/Error.h"

namespace kestrane::extras {
namespace {

ByteVector Installed(const ByteVector& rom) {
    ByteVector image = rom;
    const auto at = static_cast<int64_t>(rom.size() + rom.size() % 2);
    InsertIntroBlock(image, at, fixtures::MakeTestPayload(40000));
    ApplyIntroPointer(image, at);
    return image;
}

struct PatchCase {
    std::string name;
    ByteVector source;
    ByteVector target;
};

std::vector<PatchCase> PatchCases() {
    std::vector<PatchCase> cases;
    const ByteVector rom = fixtures::MakeTestRom(0x20000);
    cases.push_back({"Unchanged", rom, rom});
    cases.push_back({"IntroInstalled", rom, Installed(rom)});
    cases.push_back(
        {"IntroInstalledOddRom", fixtures::MakeTestRom(0x20001), Installed(fixtures::MakeTestRom(0x20001))});
    ByteVector scattered = rom;
    for (size_t at = 3; at < scattered.size(); at += 4093) scattered[at] ^= 0x5A;
    scattered.back() ^= 1;
    cases.push_back({"ScatteredBytes", rom, scattered});
    ByteVector nearby = rom;
    for (size_t at = 100; at < 140; at += 3) nearby[at] ^= 0xFF;  // changes a few bytes apart
    cases.push_back({"ChangesCloseTogether", rom, nearby});
    ByteVector runs = rom;
    std::fill(runs.begin() + 0x1000, runs.begin() + 0x1000 + 70000, 0xFF);  // a run longer than a record
    cases.push_back({"LongRun", rom, runs});
    ByteVector wide = rom;
    const ByteVector noise = Random(70000, 7);
    std::copy(noise.begin(), noise.end(), wide.begin() + 5);  // more changed bytes than one record holds
    cases.push_back({"WideChange", rom, wide});
    cases.push_back({"Shrunk", rom, ByteVector(rom.begin(), rom.begin() + 0x10000)});
    cases.push_back({"ShrunkToNothing", rom, {}});
    cases.push_back({"FromNothing", {}, Random(5000, 3)});
    ByteVector grownWithZeros = rom;
    grownWithZeros.resize(rom.size() + 300, 0x00);  // zeros past the end must still be written
    cases.push_back({"GrownWithZeros", rom, grownWithZeros});
    cases.push_back({"Unrelated", Random(20000, 1), Random(30000, 2)});
    return cases;
}

void PrintTo(const PatchCase& c, std::ostream* os) {
    *os << c.name;
}

class PatchRoundTrip : public ::testing::TestWithParam<PatchCase> {};

TEST_P(PatchRoundTrip, BpsRebuildsTheTarget) {
    const PatchCase& c = GetParam();
    const ByteVector patch = MakeBpsPatch(c.source, c.target);
    EXPECT_EQ(ApplyBps(patch, c.source), c.target);
}

TEST_P(PatchRoundTrip, IpsRebuildsTheTarget) {
    const PatchCase& c = GetParam();
    std::vector<IpsRecord> records;
    const ByteVector patch = MakeIpsPatch(c.source, c.target);
    EXPECT_EQ(ApplyIps(patch, c.source, &records), c.target);
    for (const IpsRecord& record : records) {
        EXPECT_GT(record.size, 0u);
        EXPECT_LE(record.size, 0xFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PatchRoundTrip, ::testing::ValuesIn(PatchCases()),
                         [](const auto& info) { return info.param.name; });

TEST(BpsPatch, HeaderCarriesSizesAndMetadataAndTheFooterItsThreeChecksums) {
    const ByteVector source = Random(300, 4);
    ByteVector target = source;
    target[10] ^= 1;
    const ByteVector patch = MakeBpsPatch(source, target, "made by a test");
    ASSERT_GT(patch.size(), 20u);
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + 4), "BPS1");
    // 300 = 0x12C: low seven bits 0x2C, then (300 >> 7) - 1 = 1 with the end flag.
    EXPECT_EQ(patch[4], 0x2C);
    EXPECT_EQ(patch[5], 0x81);
    EXPECT_EQ(patch[6], 0x2C);
    EXPECT_EQ(patch[7], 0x81);
    EXPECT_EQ(patch[8], 0x80 | 14);
    EXPECT_EQ(std::string(patch.begin() + 9, patch.begin() + 23), "made by a test");
    auto footer = [&](size_t i) {
        const size_t at = patch.size() - 12 + 4 * i;
        return patch[at] | (patch[at + 1] << 8) | (patch[at + 2] << 16) | (uint32_t{patch[at + 3]} << 24);
    };
    EXPECT_EQ(footer(0), ReferenceCrc32(source));
    EXPECT_EQ(footer(1), ReferenceCrc32(target));
    EXPECT_EQ(footer(2), ReferenceCrc32(ByteVector(patch.begin(), patch.end() - 4)));
    EXPECT_EQ(ApplyBps(patch, source), target);
}

TEST(BpsPatch, AnInstalledIntroCostsLittleMoreThanTheIntroItself) {
    // Unchanged game bytes are read from the source, not carried in the patch.
    const ByteVector rom = fixtures::MakeTestRom(0x80000);
    const ByteVector patched = Installed(rom);
    const ByteVector patch = MakeBpsPatch(rom, patched);
    EXPECT_LT(patch.size(), patched.size() - rom.size() + 200);
    EXPECT_EQ(ApplyBps(patch, rom), patched);
}

TEST(BpsPatch, RefusesToApplyToAnotherSource) {
    const ByteVector rom = fixtures::MakeTestRom(0x8000);
    const ByteVector patch = MakeBpsPatch(rom, Installed(rom));
    ByteVector other = rom;
    other[0x4000] ^= 1;
    EXPECT_THROW(ApplyBps(patch, other), std::runtime_error);
}

TEST(IpsPatch, NoChangeIsTheSignatureAndTheEndMarker) {
    const ByteVector rom = fixtures::MakeTestRom(0x8000);
    const ByteVector patch = MakeIpsPatch(rom, rom);
    EXPECT_EQ(std::string(patch.begin(), patch.end()), "PATCHEOF");
}

TEST(IpsPatch, ShrinkingWritesTheTruncationSize) {
    const ByteVector rom = fixtures::MakeTestRom(0x8000);
    const ByteVector patch = MakeIpsPatch(rom, ByteVector(rom.begin(), rom.begin() + 0x1234));
    ASSERT_EQ(patch.size(), 11u);
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + 8), "PATCHEOF");
    EXPECT_EQ(patch[8], 0x00);
    EXPECT_EQ(patch[9], 0x12);
    EXPECT_EQ(patch[10], 0x34);
}

// A record starting at 0x454F46 would read as the end marker "EOF".
class IpsEofOffset : public ::testing::TestWithParam<std::pair<size_t, size_t>> {};

TEST_P(IpsEofOffset, NoRecordStartsAtTheEndMarkerAndThePatchStillApplies) {
    const auto [first, count] = GetParam();
    const ByteVector source(0x454F80, 0x00);
    ByteVector target = source;
    const ByteVector noise = Random(count, 5);
    for (size_t i = 0; i < count; ++i) target[first + i] = static_cast<uint8_t>(noise[i] | 1);
    std::vector<IpsRecord> records;
    const ByteVector patch = MakeIpsPatch(source, target);
    EXPECT_EQ(ApplyIps(patch, source, &records), target);
    ASSERT_FALSE(records.empty());
    for (const IpsRecord& record : records) EXPECT_NE(record.offset, 0x454F46u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, IpsEofOffset,
    ::testing::Values(std::pair<size_t, size_t>{0x454F46, 1},   // one byte there
                      std::pair<size_t, size_t>{0x454F46, 30},  // a change that starts there
                      std::pair<size_t, size_t>{0x454F46 - 0xFFFF,
                                                0xFFFF + 20}));  // a record ends just before it

TEST(IpsPatch, ARunStartingAtTheEndMarkerOffsetIsShiftedToo) {
    const ByteVector source(0x454F80, 0x00);
    ByteVector target = source;
    std::fill(target.begin() + 0x454F46, target.begin() + 0x454F46 + 40, 0x77);
    std::vector<IpsRecord> records;
    EXPECT_EQ(ApplyIps(MakeIpsPatch(source, target), source, &records), target);
    for (const IpsRecord& record : records) EXPECT_NE(record.offset, 0x454F46u);
}

TEST(IpsPatch, GrowingPast16MiBIsRefusedButExactly16MiBIsWritten) {
    const ByteVector source(IpsAddressLimit - 16, 0x11);
    ByteVector target(IpsAddressLimit, 0x11);
    const ByteVector patch = MakeIpsPatch(source, target);
    EXPECT_EQ(ApplyIps(patch, source), target);

    target.push_back(0x22);
    try {
        MakeIpsPatch(source, target);
        FAIL() << "a target of 16 MiB + 1 byte was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::TooBig);
        EXPECT_NE(std::string(error.what()).find("BPS"), std::string::npos) << error.what();
    }
    // BPS has no such limit.
    EXPECT_EQ(ApplyBps(MakeBpsPatch(source, target), source), target);
}

TEST(IpsPatch, CuttingAnImageToExactly16MiBCannotBeSaid) {
    const ByteVector source(IpsAddressLimit + 10, 0x11);
    const ByteVector target(IpsAddressLimit, 0x11);
    EXPECT_THROW(MakeIpsPatch(source, target), Error);
}

}  // namespace
}  // namespace kestrane::extras
