// The command line's own words for the errors whose way out is one of its options: the
// core words them for any front end, the command line adds its option.
#include <gtest/gtest.h>

#include <string>

#include "CliRun.h"
#include "RomFixtures.h"
#include "cli/CliErrorText.h"
#include "cli/CliReasons.h"
#include "imageio/ImageIoReasons.h"
#include "ops/OpsReasons.h"
#include "picture/PictureReasons.h"
#include "rom/RomReasons.h"
#include "rom/intro/IntroReasons.h"
#include "util/ErrorText.h"

namespace kestrane::cli {
namespace {

using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

TEST(CliErrorText, TheCoreNamesNoOptionOrCommandOfTheCommandLine) {
    const ErrorDomain* const domains[] = {&UtilErrors,    &RomErrors, &IntroErrors, &PictureErrors,
                                          &ImageIoErrors, &OpsErrors, &CliErrors};
    for (const ErrorDomain* domain : domains) {
        for (const ReasonWords& words : domain->words) {
            SCOPED_TRACE(words.name);
            EXPECT_EQ(words.english.find("--"), std::string::npos) << words.english;
            EXPECT_EQ(words.english.find("kestrane-cli"), std::string::npos) << words.english;
        }
    }
}

TEST(CliErrorText, TheCommandLineNamesItsWayOut) {
    struct Case {
        ErrorAction action;
        ErrorReason reason;
        ErrorFacts facts;
        std::string text;
    };
    const Case cases[] = {
        {ErrorAction::None,
         UtilReason::NoEmulator,
         {},
         "No emulator found: install blastem or mednafen (on PATH or in /usr/games), or name one with "
         "--emulator PATH."},
        {ErrorAction::None,
         RomReason::PayloadNotFound,
         {},
         "The intro payload \"int.dll\" was not found beside kestrane-cli or in the installed data folder; "
         "give one with --payload FILE."},
        {ErrorAction::Change,
         OpsReason::IntroAlreadyThere,
         {.file = "game.bin", .number1 = 0x80000},
         "Cannot change \"game.bin\": it already carries the intro at 0x80000 (use --force to add another)."},
        {ErrorAction::None,
         OpsReason::NoIntroInstalled,
         {.file = "roms/game.bin"},
         "No intro installed in \"roms/game.bin\": its reset vector does not point at a Kestrane intro. "
         "Install one with \"kestrane-cli install\"."},
        {ErrorAction::None,
         OpsReason::NoIntroFound,
         {.file = "game.bin"},
         "No intro found in \"game.bin\": its reset vector does not point at one; give its position with "
         "--intro-at OFFSET."},
        // Any other reason in the core's words.
        {ErrorAction::Read,
         UtilReason::FileMissing,
         {.file = "game.bin"},
         "Cannot read \"game.bin\": the file does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Error error(ErrorKind::WrongInput, c.action, c.reason, c.facts);
        EXPECT_EQ(CliErrorText(error), c.text);
    }
}

TEST(CliErrorText, ACommandSaysTheCommandLinesWords) {
    TempFolder folder;
    const std::string rom = (folder / "game.bin").string();
    const std::string payload = (folder / "test.dll").string();
    WriteTestFile(rom, MakeTestRom());
    WriteTestFile(payload, MakeTestPayload());

    const CliResult edit = RunCommandLine({"edit", rom, "--speed", "32"});
    EXPECT_EQ(edit.status, ExitError);
    EXPECT_EQ(edit.err, "kestrane-cli: No intro installed in \"" + rom +
                            "\": its reset vector does not point at a Kestrane intro. Install one with "
                            "\"kestrane-cli install\".\n");

    ASSERT_EQ(RunCommandLine({"install", rom, "--payload", payload}).status, ExitOk);
    const CliResult again = RunCommandLine({"install", rom, "--payload", payload});
    EXPECT_EQ(again.status, ExitError);
    EXPECT_NE(again.err.find("it already carries the intro at 0x80000 (use --force to add another)."),
              std::string::npos)
        << again.err;
}

}  // namespace
}  // namespace kestrane::cli
