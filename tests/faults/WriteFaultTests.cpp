// Every operation that writes a ROM image or output files, with a write failure injected
// at each step of its commit in turn (each file's writing, keeping the old files, each
// rename): after each failure the operation reports an error and every file of the folder
// is byte for byte what it was before; no temporary file stays behind. File names with spaces and
// Cyrillic letters run through the same table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include <unistd.h>

#include "FaultSupport.h"
#include "app/RomCommand.h"
#include "cli/Command.h"
#include "ops/IntroOperations.h"
#include "picture/BmpFile.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/Error.h"
#include "util/HexText.h"
#include "util/PlatformFiles.h"
#include "util/WritePlan.h"

namespace kestrane::faults {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteTestFile;

using app::RomCommand;

// The window's commands, as its handlers make them: the ROM image read once by a RomCommand,
// any other input by a plan of its own, the change made by the intro operations.
void WindowEdit(const fs::path& rom, const std::function<Bytes(const Bytes&)>& edit) {
    RomCommand(rom, RomCommand::Access::Write).Change(edit);
}

void WindowEditIntro(const fs::path& rom, int64_t introStart, IntroChanges changes) {
    WindowEdit(rom, [&](const Bytes& image) {
        return EditIntro(image, {.changes = changes, .introAt = introStart}).image;
    });
}

void WindowExportPalette(const fs::path& rom, int64_t introStart, const fs::path& file) {
    RomCommand command(rom, RomCommand::Access::Read);
    PaletteArea area{};
    command.Read([&](const Bytes& image) { area = ReadPaletteArea(image, introStart); });
    app::WriteOutputFile(file, Bytes(area.begin(), area.end()), {{rom, FileRole::RomImage}});
}

// The names the files of a case take: the ROM image and the one output file it names.
struct Names {
    std::string rom;
    std::string output;
};

struct FaultCase {
    std::string name;
    // Fills the folder with the operation's inputs (and any old output).
    std::function<void(const fs::path& folder, const Names&)> setup;
    // Runs the operation; false (or an exception of ours) when it reports failure.
    std::function<bool(const fs::path& folder, const Names&)> run;
};

Bytes PaletteFileBytes() {
    Bytes bytes(PaletteAreaSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 3 + 1);
    return bytes;
}

void WriteInputs(const fs::path& folder) {
    WriteTestFile(folder / "payload.bin", fixtures::MakeTestPayload());
    WriteTestFile(folder / "title.bmp", WriteBmp(TestPicture(11)));
    WriteTestFile(folder / "night.kstpal", PaletteFileBytes());
    WriteTestFile(folder / "title.map", fixtures::MakePattern(PixelMapSize, 5));
}

void PlainRom(const fs::path& folder, const Names& names) {
    WriteInputs(folder);
    WriteTestFile(folder / Utf8Path(names.rom), fixtures::MakeTestRom());
}

void InstalledRom(const fs::path& folder, const Names& names) {
    WriteInputs(folder);
    WriteTestFile(folder / Utf8Path(names.rom), RomWithIntro());
}

int64_t IntroAt() {
    return fixtures::TestRomSize;
}

// kestrane-cli in-process, so that the injected faults reach its writes. A failure must be
// exit status 1 with one line on stderr.
bool Cli(const fs::path& folder, std::vector<std::string> args) {
    for (std::string& arg : args) {
        if (arg.rfind("@", 0) == 0) arg = (folder / Utf8Path(arg.substr(1))).string();
    }
    std::ostringstream out;
    std::ostringstream err;
    cli::Streams streams{out, err};
    const int status = cli::RunCli(args, streams);
    if (status != 0) {
        const std::string text = err.str();
        EXPECT_EQ(status, 1) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    return status == 0;
}

std::vector<FaultCase> Cases() {
    auto rom = [](const fs::path& folder, const Names& names) { return folder / Utf8Path(names.rom); };
    auto output = [](const fs::path& folder, const Names& names) { return folder / Utf8Path(names.output); };
    return {
        {"InsertIntro", PlainRom,
         [=](const fs::path& f, const Names& n) {
             RomCommand command(rom(f, n), RomCommand::Access::Write);
             const Bytes payload = app::ReadInputFile(f / "payload.bin", PayloadRole);
             command.Change([&](const Bytes& image) {
                 return InstallIntro(image, payload,
                                     {.force = true, .introAt = IntroAt(), .pointAtIntro = false})
                     .image;
             });
             return true;
         }},
        {"InsertIntroPointer", InstalledRom,
         [=](const fs::path& f, const Names& n) {
             WindowEdit(rom(f, n), [](const Bytes& image) { return PointAtIntro(image, IntroAt() + 2); });
             return true;
         }},
        {"SaveIntroParameters", InstalledRom,
         [=](const fs::path& f, const Names& n) {
             WindowEditIntro(rom(f, n), IntroAt(), {.playback = {.speed = 48, .autoRewind = true}});
             return true;
         }},
        {"SavePalette", InstalledRom,
         [=](const fs::path& f, const Names& n) {
             PaletteLine words{};
             for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(0x0E0E - i * 2);
             WindowEditIntro(rom(f, n), IntroAt(), {.palette = {.line0 = words}});
             return true;
         }},
        {"ImportPalette", InstalledRom,
         [=](const fs::path& f, const Names& n) {
             RomCommand command(rom(f, n), RomCommand::Access::Write);
             const Bytes palette = app::ReadInputFile(f / "night.kstpal", PaletteFileRole);
             command.Change(
                 [&](const Bytes& image) { return ImportPaletteFile(image, IntroAt(), palette).image; });
             return true;
         }},
        {"InsertPicture", InstalledRom,
         [=](const fs::path& f, const Names& n) {
             RomCommand command(rom(f, n), RomCommand::Access::Write);
             const Bytes map = app::ReadInputFile(f / "title.map", PixelMapRole);
             command.Change([&](const Bytes& image) {
                 return EditIntro(image, {.changes = {.picture = {.pixelMap = map}}, .introAt = IntroAt()}).image;
             });
             return true;
         }},
        {"ExportPaletteNewFile", InstalledRom,
         [=](const fs::path& f, const Names& n) {
             WindowExportPalette(rom(f, n), IntroAt(), output(f, n));
             return true;
         }},
        {"ExportPaletteOverOldFile",
         [=](const fs::path& f, const Names& n) {
             InstalledRom(f, n);
             WriteTestFile(output(f, n), fixtures::MakePattern(64, 9));
         },
         [=](const fs::path& f, const Names& n) {
             WindowExportPalette(rom(f, n), IntroAt(), output(f, n));
             return true;
         }},
        {"WorkingCopy", PlainRom,
         [=](const fs::path& f, const Names& n) {
             const PreparedPicture prepared = PreparePicture(TestPicture(11), PictureOptions{});
             WriteWorkingCopy(prepared.bitmap, WorkingCopyPath(output(f, n)));
             return true;
         }},
        {"PixelMapFromWorkingCopy",
         [=](const fs::path& f, const Names& n) {
             PlainRom(f, n);
             const PreparedPicture prepared = PreparePicture(TestPicture(11), PictureOptions{});
             WriteTestFile(f / "title.bmp_copy", EncodeWorkingCopy(prepared.bitmap));
             WriteTestFile(output(f, n), fixtures::MakePattern(100, 3));
         },
         [=](const fs::path& f, const Names& n) {
             const PreparedPicture prepared = PreparePicture(TestPicture(11), PictureOptions{});
             app::WritePixelMapOfWorkingCopy(f / "title.bmp_copy", output(f, n),
                                             PictureToPixelMap(prepared.bitmap, false));
             return true;
         }},
        {"SavedBmp", PlainRom,
         [=](const fs::path& f, const Names& n) {
             const PreparedPicture prepared = PreparePicture(TestPicture(11), PictureOptions{});
             WriteFileAtomically(output(f, n), EncodeSavedPicture(prepared.bitmap));
             return true;
         }},
        {"CliInstallInPlace", PlainRom,
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"install", "@" + n.rom, "--payload", "@payload.bin", "--picture", "@title.bmp",
                            "--palette", "@night.kstpal", "--speed", "32", "--auto-rewind"});
         }},
        {"CliInstallOutput", PlainRom,
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"install", "@" + n.rom, "--output", "@" + n.output, "--payload", "@payload.bin",
                            "--pixel-map", "@title.map", "--speed", "256", "--no-auto-rewind"});
         }},
        {"CliConvert", PlainRom,
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"convert", "@title.bmp", "--output", "@" + n.output, "--working-copy",
                            "@title.bmp_copy", "--save-bmp", "@saved.bmp", "--greyscale"});
         }},
        {"CliEditInPlace", InstalledRom,
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"edit", "@" + n.rom, "--picture", "@title.bmp", "--palette", "@night.kstpal",
                            "--speed", "64"});
         }},
        {"CliEditWithPatches", InstalledRom,
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"edit", "@" + n.rom, "--output", "@" + n.output, "--pixel-map", "@title.map",
                            "--bps", "@edit.bps", "--ips", "@edit.ips"});
         }},
        // Several outputs replacing old files: a failed rename puts back those before it.
        {"CliInstallWithPatchesOverOldFiles",
         [=](const fs::path& f, const Names& n) {
             PlainRom(f, n);
             WriteTestFile(f / "old.bps", fixtures::MakePattern(300, 4));
             WriteTestFile(f / "old.ips", fixtures::MakePattern(200, 6));
         },
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"install", "@" + n.rom, "--payload", "@payload.bin", "--pixel-map", "@title.map",
                            "--bps", "@old.bps", "--ips", "@old.ips"});
         }},
        {"CliConvertAutoPaletteOverOldFiles",
         [=](const fs::path& f, const Names& n) {
             PlainRom(f, n);
             WriteTestFile(output(f, n), fixtures::MakePattern(100, 3));
             WriteTestFile(f / "auto.kstpal", fixtures::MakePattern(64, 8));
             WriteTestFile(f / "saved.bmp", fixtures::MakePattern(500, 9));
         },
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"convert", "@title.bmp", "--output", "@" + n.output, "--auto-palette",
                            "@auto.kstpal", "--save-bmp", "@saved.bmp"});
         }},
        {"CliPaletteImport", InstalledRom,
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"palette", "import", "@" + n.rom, "@night.kstpal"});
         }},
        {"CliPaletteExport", InstalledRom,
         [](const fs::path& f, const Names& n) {
             return Cli(f, {"palette", "export", "@" + n.rom, "@" + n.output});
         }},
    };
}

const std::vector<Names> NameTable = {
    {"game.bin", "out.bin"},
    {"my game (v1.1).bin", "new output file.bin"},
    {"Игра — тест.bin", "вывод файл.bin"},
};

class WriteFault : public ::testing::TestWithParam<FaultCase> {
  protected:
    void TearDown() override { testing::SetWriteFaultHook({}); }
};

TEST_P(WriteFault, EveryStepFailsCleanly) {
    const FaultCase& c = GetParam();
    for (const Names& names : NameTable) {
        SCOPED_TRACE(names.rom);
        fixtures::TempFolder reference;
        c.setup(reference.Path(), names);
        const FolderState before = ReadFolder(reference.Path());
        ASSERT_TRUE(c.run(reference.Path(), names));
        const FolderState after = ReadFolder(reference.Path());
        ASSERT_NE(before, after) << "the undisturbed run changed nothing";

        bool reachedEnd = false;
        for (int step = 0; step < 200 && !reachedEnd; ++step) {
            SCOPED_TRACE("fault at step " + std::to_string(step));
            fixtures::TempFolder folder;
            c.setup(folder.Path(), names);
            int steps = 0;
            testing::SetWriteFaultHook([&](int s) {
                steps = s + 1;
                return s == step;
            });
            bool succeeded = false;
            try {
                succeeded = c.run(folder.Path(), names);
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::Io) << e.what();
            }
            testing::SetWriteFaultHook({});
            const FolderState now = ReadFolder(folder.Path());
            if (steps <= step) {
                // The operation took fewer steps than this: it ran undisturbed.
                reachedEnd = true;
                EXPECT_TRUE(succeeded);
                EXPECT_EQ(now, after);
                continue;
            }
            EXPECT_FALSE(succeeded) << "an injected fault was reported as success";
            // All outputs go in one commit: a failure, at a rename too, leaves the folder as it was.
            EXPECT_EQ(now, before);
        }
        EXPECT_TRUE(reachedEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteFault, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// What a writer killed before its rename leaves is removed by the next write of the same
// target once its process has ended; files that only look similar, other targets'
// leftovers and the temporary files of running processes stay.
TEST(StaleTemporaries, NextWriteOfTheTargetRemovesOnlyLeftoversOfEndedRuns) {
    for (const Names& names : NameTable) {
        SCOPED_TRACE(names.rom);
        fixtures::TempFolder folder;
        const std::string rom = names.rom;
        // No process has these ids (Linux ids stay below 2^22).
        using testing::TemporaryName;
        const uint64_t random = 0xfedcba9876543210u;
        const std::vector<std::string> leftovers = {TemporaryName(rom, 99999999, 123456789, random),
                                                    TemporaryName(rom, 99999998, 7, 0)};
        const std::vector<std::string> kept = {
            "." + rom + ".kst99999999-123456789.tmp",  // a name a user might give a file
            TemporaryName(rom, 99999999, 1, random) + ".bak",
            TemporaryName(names.output, 99999999, 5, random),
            TemporaryName(rom, 99999999, 5, random).substr(1),
            TemporaryName(rom, ::getpid(), platform::ProcessStartTime(::getpid()), random)};
        for (const auto& name : leftovers) WriteTestFile(folder / Utf8Path(name), Bytes(3, 1));
        for (const auto& name : kept) WriteTestFile(folder / Utf8Path(name), Bytes(3, 2));
        const std::string folderName = TemporaryName(rom, 99999999, 9, random);
        fs::create_directory(folder / Utf8Path(folderName));
        WriteFileAtomically(folder / Utf8Path(rom), Bytes(10, 7));
        const FolderState now = ReadFolder(folder.Path());
        for (const auto& name : leftovers) EXPECT_FALSE(now.count(name)) << name;
        for (const auto& name : kept) EXPECT_TRUE(now.count(name)) << name;
        EXPECT_TRUE(fs::is_directory(folder / Utf8Path(folderName)));
        EXPECT_EQ(now.at(rom), Bytes(10, 7));
    }
}

}  // namespace
}  // namespace kestrane::faults
