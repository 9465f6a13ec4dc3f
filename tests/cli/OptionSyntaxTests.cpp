#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>

#include "CliRun.h"
#include "RomFixtures.h"
#include "picture/Bitmap.h"
#include "picture/BmpFile.h"

// The syntax every command shares: "--name=VALUE" beside "--name VALUE", "--" before
// operands that look like options, and usage faults that exit with 2 and change nothing.

namespace kestrane::cli {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

// A folder with a plain ROM image, the payload, a ROM image with the intro installed, a
// picture, a pixel map and a palette file. "@NAME" in an argument, alone or after "=",
// names its file NAME.
class CommandFolder {
  public:
    // The order matters: game.bin and test.dll have to exist before the install at the end reads
    // them to make installed.bin. A failed install is reported with EXPECT because a fatal ASSERT
    // returns from its function and cannot be used in a constructor.
    CommandFolder() {
        WriteTestFile(folder_ / "game.bin", fixtures::MakeTestRom());
        WriteTestFile(folder_ / "test.dll", fixtures::MakeTestPayload());
        Bitmap picture(320, 224, PixelFormat::Bpp24);
        for (int y = 0; y < 224; ++y) {
            for (int x = 0; x < 320; ++x) {
                // Shades, and a white band for --transparent to recolour.
                const Rgb shade{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 128};
                // The bound of 256 keeps the cast of x within a byte, so the shades run from 0 to
                // 255 without wrapping, and y ends at 223. Columns 256 to 319 form the white band.
                picture.SetPixel(x, y, x < 256 ? shade : Rgb{255, 255, 255});
            }
        }
        WriteTestFile(folder_ / "title.bmp", WriteBmp(picture));
        WriteTestFile(folder_ / "pic.bin", fixtures::MakePattern(35840, 4));
        WriteTestFile(folder_ / "p.kstpal", fixtures::MakePattern(64, 8));
        const CliResult installed =
            Run({"install", "@game.bin", "--payload", "@test.dll", "-o", "@installed.bin"});
        EXPECT_EQ(installed.status, ExitOk) << installed.err;
    }

    // Takes the arguments by value because it rewrites them in place. Paths it expands are
    // absolute or relative just as the temporary folder's own path is, so the working folder of
    // the test need not change.
    CliResult Run(std::vector<std::string> args) const {
        for (std::string& arg : args) {
            // Finds where a file name begins: at the start of the argument, or at the first "=@"
            // in it. An argument with neither, such as "--depth=8", gives npos and is passed on
            // unchanged.
            const size_t at = arg.starts_with("@") ? 0 : arg.find("=@");
            if (at != std::string::npos) {
                // For "--payload=@test.dll" the "=@" is at 9, the "@" at 10 and name becomes 11.
                // The first 10 characters, "--payload=", are kept and the path of test.dll is put
                // after them. For "@game.bin" name is 1 and nothing is kept in front.
                const size_t name = arg.find('@', at) + 1;
                arg = arg.substr(0, name - 1) + (folder_ / arg.substr(name)).string();
            }
        }
        CliResult result = RunCommandLine(args);
        // The folder's name differs between folders; what is said of its files does not.
        for (std::string* text : {&result.out, &result.err}) {
            const std::string name = folder_.Path().string();
            // Replaces each occurrence, since a message may name several files. The search goes on
            // from the "@" just written, and the text shrinks with each replacement, so the loop
            // comes to an end.
            for (size_t at = text->find(name); at != std::string::npos; at = text->find(name, at)) {
                text->replace(at, name.size(), "@");
            }
        }
        return result;
    }

    // Every file in the folder and its bytes.
    std::map<std::string, Bytes> Files() const {
        // Keyed by name, so comparing two maps notices a file that was added, removed or given
        // other bytes.
        std::map<std::string, Bytes> files;
        for (const std::string& name : folder_.Names()) files[name] = ReadTestFile(folder_ / name);
        return files;
    }

    const fs::path& Path() const { return folder_.Path(); }

  private:
    TempFolder folder_;
};

// One command line in parts, from which Spelled makes both forms. The options are a vector of
// pairs and not a map because their order counts and a name may come twice, as --depth 15 followed
// by --depth 8 does below.
struct Spelling {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options;  // name and value
    // Options without a value, which are written the same way in both forms.
    std::vector<std::string> flags;
};

// Puts the command first, then operands, options and flags. The pair "--depth" and "8" becomes the
// single argument "--depth=8" or the two arguments "--depth" and "8". A value such as "@out.bin"
// works in both forms, as CommandFolder::Run expands it alone and after "=".
std::vector<std::string> Spelled(const std::string& command, const Spelling& c, bool withEquals) {
    std::vector<std::string> args = {command};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    for (const auto& [name, value] : c.options) {
        if (withEquals) {
            args.push_back(name + "=" + value);
        } else {
            args.push_back(name);
            args.push_back(value);
        }
    }
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    return args;
}

TEST(OptionSyntax, EveryCommandTakesNameEqualsValueAsNameSpaceValue) {
    // Command, its parts and the exit status expected of both forms. Between them the cases use
    // long and short option names, repeated options, and decimal and hexadecimal numbers: 524288
    // and 0x80000 are the same place.
    const std::vector<std::tuple<std::string, Spelling, int>> cases = {
        {"install",
         {{"@game.bin"},
          {{"--output", "@out.bin"},
           {"--payload", "@test.dll"},
           {"--picture", "@title.bmp"},
           {"--transparent", "3"},
           {"--depth", "15"},
           {"--depth", "8"},
           {"--speed", "32"},
           {"--bps", "@out.bps"},
           {"--ips", "@out.ips"}},
          {"--no-auto-rewind", "--greyscale"}},
         ExitOk},
        {"install",
         {{"@game.bin"},
          {{"-o", "@out.bin"},
           {"--payload", "@test.dll"},
           {"--picture", "@title.bmp"},
           {"--dither", "bayer"},
           {"--dither-strength", "40"},
           {"--lines", "3"}},
          {"--auto-palette"}},
         ExitOk},
        {"edit",
         {{"@installed.bin"},
          {{"-o", "@edited.bin"}, {"--pixel-map", "@pic.bin"}, {"--palette", "@p.kstpal"}, {"--speed", "48"}},
          {"--auto-rewind"}},
         ExitOk},
        {"preview",
         {{"@installed.bin"},
          {{"--output", "@shot.bmp"},
           {"--scale", "2"},
           {"--intro-at", "0x80000"},
           {"--picture", "@title.bmp"},
           {"--transparent", "5"},
           {"--palette", "@p.kstpal"}},
          {}},
         ExitOk},
        {"preview",
         {{"@installed.bin"},
          {{"-o", "@shot.png"}, {"--picture", "@title.bmp"}, {"--dither", "bayer"}, {"--lines", "4"}},
          {"--auto-palette"}},
         ExitOk},
        {"info", {{"@installed.bin"}, {{"--intro-at", "524288"}}, {"--json"}}, ExitOk},
        {"palette", {{"export", "@installed.bin", "@out.kstpal"}, {{"--intro-at", "0x80000"}}, {}}, ExitOk},
        {"convert",
         {{"@title.bmp"},
          {{"--output", "@map.bin"},
           {"--working-copy", "@copy.bmp"},
           {"--save-bmp", "@saved.bmp"},
           {"--transparent", "3"},
           {"--depth", "8"}},
          {"--invert"}},
         ExitOk},
        {"convert",
         {{"@title.bmp"},
          {{"-o", "@map.bin"},
           {"--auto-palette", "@auto.kstpal"},
           {"--dither", "floyd-steinberg"},
           {"--dither-strength", "60"},
           {"--lines", "2"}},
          {}},
         ExitOk},
        // No emulator runs: the error names the program given either way.
        {"run", {{"@installed.bin"}, {{"--emulator", "@no-such-emulator"}}, {}}, ExitError},
    };
    for (const auto& [command, spelling, status] : cases) {
        const std::vector<std::string> spaced = Spelled(command, spelling, false);
        std::string line;
        for (const std::string& arg : spaced) line += arg + " ";
        SCOPED_TRACE(line);
        // Each form gets a folder of its own, built anew for each case. In a shared folder the
        // second run would meet the outputs of the first, and a file it failed to write would go
        // unnoticed.
        CommandFolder first;
        CommandFolder second;
        const CliResult apart = first.Run(spaced);
        const CliResult joined = second.Run(Spelled(command, spelling, true));
        // Fatal, because two runs that fail alike would pass the comparisons below without showing
        // that the options were understood.
        ASSERT_EQ(apart.status, status) << apart.err;
        EXPECT_EQ(joined.status, apart.status) << joined.err;
        EXPECT_EQ(joined.out, apart.out);
        // Messages can be compared as they stand because Run has put "@" in place of each folder's
        // own path.
        EXPECT_EQ(joined.err, apart.err);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of whole ROM
        // images.
        EXPECT_TRUE(first.Files() == second.Files());
        if (command == "run") {
            EXPECT_NE(apart.err.find("no-such-emulator"), std::string::npos) << apart.err;
        }
    }
}

// Comparing the two forms with each other cannot show that the value has an effect, since both
// might ignore it. Here a run without the option has to give a different map first, and only then
// are the two forms compared.
TEST(OptionSyntax, TransparentTakesItsValueAfterAnEqualsSign) {
    CommandFolder folder;
    const CliResult plain = folder.Run({"convert", "@title.bmp", "-o", "@plain.bin"});
    const CliResult third = folder.Run({"convert", "@title.bmp", "-o", "@third.bin", "--transparent=3"});
    ASSERT_EQ(plain.status, ExitOk) << plain.err;
    ASSERT_EQ(third.status, ExitOk) << third.err;
    const Bytes plainMap = ReadTestFile(folder.Path() / "plain.bin");
    const Bytes thirdMap = ReadTestFile(folder.Path() / "third.bin");
    EXPECT_NE(plainMap, thirdMap);  // white takes colour 3 instead of 1
    const CliResult spaced = folder.Run({"convert", "@title.bmp", "-o", "@spaced.bin", "--transparent", "3"});
    ASSERT_EQ(spaced.status, ExitOk) << spaced.err;
    EXPECT_EQ(ReadTestFile(folder.Path() / "spaced.bin"), thirdMap);
}

// Switches the working folder for a test, so that operands can be bare names.
class InFolder {
  public:
    // The old folder is stored in the initialiser, before the body switches. The working folder
    // belongs to the whole process, so the destructor must put it back or later tests would
    // resolve bare names in the wrong place.
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(previous_); }
    // A copy would restore the working folder a second time, at the end of its own life.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    fs::path previous_;
};

TEST(OptionSyntax, AfterDoubleDashEveryArgumentIsAnOperand) {
    CommandFolder folder;
    const auto before = folder.Files();
    // Picture options after "--" are names: for install and edit a second ROM image, which is
    // not there, so that only the first is written.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"edit", "@installed.bin", "--picture", "@title.bmp", "--output-dir", "@out", "--", "--invert"},
             {"install", "@game.bin", "--payload", "@test.dll", "--picture", "@title.bmp", "--output-dir",
              "@out", "--", "--greyscale"}}) {
        SCOPED_TRACE(args.front());
        fs::remove_all(folder.Path() / "out");
        fs::create_directory(folder.Path() / "out");
        const CliResult result = folder.Run(args);
        EXPECT_EQ(result.status, ExitError) << result.out;
        const std::string name = args.front() == "edit" ? "--invert" : "--greyscale";
        EXPECT_NE(result.out.find("\"" + name + "\""), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("2 ROM images: 1 written, 1 not changed."), std::string::npos)
            << result.out;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "out"), fs::directory_iterator()), 1);
    }
    fs::remove_all(folder.Path() / "out");
    // Preview and convert take one file, so each is one operand too many.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"preview", "@installed.bin", "-o", "@shot.png", "--picture", "@title.bmp", "--", "--transparent",
          "3"},
         "more than one ROM image given (--transparent)"},
        {{"convert", "@title.bmp", "-o", "@map.bin", "--", "--depth=8"},
         "more than one image given (--depth=8)"},
    };
    for (const auto& [args, complaint] : refused) {
        SCOPED_TRACE(complaint);
        const CliResult result = folder.Run(args);
        EXPECT_EQ(result.status, ExitUsage);
        EXPECT_NE(result.err.find(complaint), std::string::npos) << result.err;
        EXPECT_TRUE(folder.Files() == before);
    }

    // A file whose name looks like an option is named after "--".
    std::filesystem::copy_file(folder.Path() / "installed.bin", folder.Path() / "--json");
    std::filesystem::copy_file(folder.Path() / "title.bmp", folder.Path() / "-title.bmp");
    const InFolder inside(folder.Path());
    const CliResult info = RunCommandLine({"info", "--", "--json"});
    ASSERT_EQ(info.status, ExitOk) << info.err;
    EXPECT_EQ(info.out.rfind("File:          --json\n", 0), 0u) << info.out;
    const CliResult convert = RunCommandLine({"convert", "--output", "map.bin", "--", "-title.bmp"});
    ASSERT_EQ(convert.status, ExitOk) << convert.err;
    EXPECT_TRUE(fs::exists("map.bin"));
    // Nor is an operand "++" taken for anything else.
    std::filesystem::copy_file(folder.Path() / "installed.bin", folder.Path() / "++");
    const CliResult plus = RunCommandLine({"info", "++", "--json"});
    ASSERT_EQ(plus.status, ExitOk) << plus.err;
    EXPECT_EQ(plus.out.rfind("{\"file\":\"++\"", 0), 0u) << plus.out;
    // An option's value may be "--" itself.
    const CliResult dashes = RunCommandLine({"convert", "title.bmp", "--output", "--"});
    ASSERT_EQ(dashes.status, ExitOk) << dashes.err;
    EXPECT_TRUE(fs::exists("--"));
}

TEST(OptionSyntax, UsageFaultsExitWithTwoAndChangeNothing) {
    CommandFolder folder;
    const auto before = folder.Files();
    // Arguments and a piece of the complaint expected. An empty value after "=" counts as missing,
    // a flag refuses a value, and a repeated option is checked each time: --speed 16 is valid but
    // the later 17 is still refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"install", "@game.bin", "--payload=@test.dll", "--picture=@title.bmp", "--transparent="},
         "--transparent needs a value"},
        {{"install", "@game.bin", "--payload=@test.dll", "--output="}, "--output needs a file name"},
        {{"install", "@game.bin", "--payload=@test.dll", "--force=yes"}, "--force takes no value"},
        {{"install", "@game.bin", "--payload=@test.dll", "-x"}, "unknown option -x"},
        {{"install", "@game.bin", "--payload=@test.dll", "--speed", "16", "--speed=17"},
         "--speed must be one of 0, 16, 32, ..., 256, not \"17\""},
        {{"edit", "@installed.bin", "--speed"}, "--speed needs a value"},
        {{"edit", "@installed.bin", "--pixel-map=@pic.bin", "--picture=@title.bmp"},
         "give either --pixel-map or --picture, not both"},
        {{"edit", "@installed.bin", "--depth=16"}, "picture options need a --picture IMAGE"},
        {{"preview", "@installed.bin", "--output=@shot.png", "--scale=9"}, "--scale must be 1 to 8"},
        {{"preview", "@installed.bin", "-o", "@shot.png", "--auto-palette"},
         "--auto-palette needs a --picture IMAGE"},
        {{"preview", "@installed.bin", "-o", "@shot.png", "--picture=@title.bmp", "--lines=2"},
         "--lines needs --auto-palette"},
        {{"preview", "@installed.bin", "-o", "@shot.png", "--picture=@title.bmp", "--auto-palette",
          "--invert"},
         "--invert cannot be used with --auto-palette"},
        {{"preview", "@installed.bin", "-o", "@shot.png", "--picture=@title.bmp", "--auto-palette",
          "--palette=@p.kstpal"},
         "give either --palette or --auto-palette, not both"},
        {{"info", "@installed.bin", "--json=1"}, "--json takes no value"},
        {{"info", "@installed.bin", "--intro-at="}, "--intro-at needs a value"},
        {{"palette", "export", "@installed.bin", "@out.kstpal", "--bogus=1"}, "unknown option --bogus=1"},
        {{"convert", "@title.bmp", "-o", "@map.bin", "--depth=12"}, "--depth must be 32, 24, 16, 15 or 8"},
        {{"convert", "@title.bmp", "-o=@map.bin", "--dither=ordered"}, "--dither must be none"},
        {{"run", "@installed.bin", "--emulator="}, "--emulator needs a file name"},
    };
    for (const auto& [args, complaint] : cases) {
        SCOPED_TRACE(complaint);
        const CliResult result = folder.Run(args);
        EXPECT_EQ(result.status, ExitUsage);
        const std::string command = args.front();
        // The complaint has to begin with the program and command name, so an error raised before
        // the command is known would fail here.
        EXPECT_EQ(result.err.rfind("kestrane-cli " + command + ": ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(complaint), std::string::npos) << result.err;
        // Two lines: the complaint and the hint to try --help. Standard output stays empty, so a
        // script reading it gets nothing from a refused command.
        EXPECT_EQ(result.ErrLines(), 2) << result.err;
        EXPECT_NE(result.err.find("Try 'kestrane-cli " + command + " --help'."), std::string::npos);
        EXPECT_TRUE(result.out.empty());
        EXPECT_TRUE(folder.Files() == before);
    }
}

TEST(OptionSyntax, HelpListsTheSharedOptionsOfEachCommand) {
    const std::vector<std::string> content = {
        "--pixel-map FILE",    "--picture IMAGE", "--palette FILE", "--transparent N", "--greyscale",
        "--depth D",           "--invert",        "--auto-palette", "--dither MODE",   "--dither-strength N",
        "--closeness MEASURE", "--lines N"};
    const std::vector<std::string> playback = {"--speed N", "--auto-rewind", "--no-auto-rewind"};
    for (const std::string command : {"install", "edit", "preview"}) {
        SCOPED_TRACE(command);
        const CliResult help = RunCommandLine({command, "--help"});
        ASSERT_EQ(help.status, ExitOk);
        EXPECT_NE(help.out.find("  -o, --output FILE"), std::string::npos) << help.out;
        for (const std::string& option : content)
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        for (const std::string& option : playback) {
            EXPECT_EQ(help.out.find(option) != std::string::npos, command != "preview") << option;
        }
    }
}

}  // namespace
}  // namespace kestrane::cli
