// kestrane-cli.exe as a Windows user runs it: started with CreateProcessW, file names with
// spaces and Cyrillic letters, the read-only attribute, an emulator it starts itself.
#include <gtest/gtest.h>
// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RomFixtures.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/IntroPlayback.h"
#include "util/PlatformFiles.h"
#include "util/WideText.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadTestFile;
using fixtures::WriteTestFile;

fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CliRun {
    DWORD status = 0;
    std::string out;
    std::string err;
};

// kestrane-cli.exe started and not yet waited for.
struct StartedCli {
    PROCESS_INFORMATION process{};
    bool started = false;
    fs::path outFile;
    fs::path errFile;
};

// Starts kestrane-cli.exe in folder with these UTF-8 arguments, its output caught in files
// of a folder of its own.
StartedCli StartCli(const std::vector<std::string>& args, const fs::path& folder) {
    static fixtures::TempFolder outputs;
    static int runs = 0;
    ++runs;
    StartedCli cli;
    cli.outFile = outputs.Path() / ("out" + std::to_string(runs) + ".txt");
    cli.errFile = outputs.Path() / ("err" + std::to_string(runs) + ".txt");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(cli.outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(cli.errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(out, INVALID_HANDLE_VALUE);
    EXPECT_NE(err, INVALID_HANDLE_VALUE);

    const fs::path program = fs::absolute(KESTRANE_CLI_PATH);
    std::vector<std::string> argv{Utf8FromWide(program.wstring())};
    argv.insert(argv.end(), args.begin(), args.end());
    std::wstring line = CommandLineText(argv);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // Under Wine a start now and then fails with an internal error (1359) that the next
    // attempt does not meet; a program that cannot start fails every attempt.
    DWORD error = 0;
    for (int attempt = 0; attempt < 5 && !cli.started; ++attempt) {
        if (attempt > 0) Sleep(50);
        cli.started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                     nullptr, folder.c_str(), &startup, &cli.process);
        if (!cli.started) error = GetLastError();
    }
    if (!cli.started) ADD_FAILURE() << "cannot start " << program << ": error " << error;
    CloseHandle(out);
    CloseHandle(err);
    return cli;
}

// Waits for a started kestrane-cli.exe and gives what it did.
CliRun FinishCli(StartedCli& cli) {
    CliRun run;
    if (!cli.started) return run;
    WaitForSingleObject(cli.process.hProcess, INFINITE);
    GetExitCodeProcess(cli.process.hProcess, &run.status);
    CloseHandle(cli.process.hThread);
    CloseHandle(cli.process.hProcess);
    cli.started = false;
    run.out = ReadText(cli.outFile);
    run.err = ReadText(cli.errFile);
    return run;
}

CliRun RunCli(const std::vector<std::string>& args, const fs::path& folder) {
    StartedCli cli = StartCli(args, folder);
    return FinishCli(cli);
}

// A 24-bit 320x224 BMP of stripes, written by hand so that the test needs no reader.
Bytes StripesBmp() {
    const int width = 320, height = 224, row = width * 3;
    Bytes bmp(54 + row * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bmp[54 + y * row + x * 3];
            p[0] = static_cast<uint8_t>(x < 160 ? 255 : 0);
            p[1] = static_cast<uint8_t>(y < 112 ? 255 : 0);
            p[2] = static_cast<uint8_t>((x / 8 + y / 8) % 2 ? 255 : 0);
        }
    return bmp;
}

TEST(WindowsCommandLine, ArgumentsComeBackAsTheyWereGiven) {
    const std::vector<std::string> args = {"C:\\Program Files\\kestrane-cli.exe",
                                           "plain",
                                           "with space",
                                           "",
                                           "say \"hi\"",
                                           "ends in backslash\\",
                                           "C:\\Games\\",
                                           "two\\\\\"quotes\\\"",
                                           "тест файл.bin",
                                           "tab\there"};
    const std::wstring line = CommandLineText(args);
    int count = 0;
    wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    std::vector<std::string> back;
    for (int i = 0; i < count; ++i) back.push_back(Utf8FromWide(split[i]));
    LocalFree(split);
    EXPECT_EQ(back, args);
}

class WindowsCli : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = temp_.Path() / Utf8Path("папка с пробелом");
        fs::create_directory(folder_);
        WriteTestFile(folder_ / Utf8Path("игра 1.bin"), fixtures::MakeTestRom());
        WriteTestFile(folder_ / Utf8Path("картинка.bmp"), StripesBmp());
        WriteTestFile(folder_ / Utf8Path("палитра.kstpal"), Bytes(64, 0x0E));
    }
    fixtures::TempFolder temp_;
    fs::path folder_;
};

TEST_F(WindowsCli, CyrillicNamesWithSpacesInAndOut) {
    const CliRun install = RunCli({"install", "игра 1.bin", "--output", "с интро.bin", "--picture", "картинка.bmp",
                                "--palette", "палитра.kstpal", "--speed", "32", "--bps", "патч.bps"},
                               folder_);
    ASSERT_EQ(install.status, 0u) << install.err;
    EXPECT_TRUE(fs::is_regular_file(folder_ / Utf8Path("с интро.bin")));
    EXPECT_TRUE(fs::is_regular_file(folder_ / Utf8Path("патч.bps")));
    // The source is only read.
    EXPECT_EQ(ReadTestFile(folder_ / Utf8Path("игра 1.bin")), fixtures::MakeTestRom());

    const CliRun info = RunCli({"info", "с интро.bin"}, folder_);
    ASSERT_EQ(info.status, 0u) << info.err;
    EXPECT_NE(info.out.find("с интро.bin"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("installed at"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Speed:         32"), std::string::npos) << info.out;

    // A full path with a drive letter and backslashes names the same file.
    const fs::path full = fs::absolute(folder_ / Utf8Path("с интро.bin"));
    const CliRun byPath = RunCli({"info", Utf8FromWide(full.wstring()), "--json"}, temp_.Path());
    ASSERT_EQ(byPath.status, 0u) << byPath.err;
    EXPECT_NE(byPath.out.find("\"file\":\"с интро.bin\""), std::string::npos) << byPath.out;
    EXPECT_NE(byPath.out.find("\"offset\":524288"), std::string::npos) << byPath.out;
}

// Several ROM images at once: Cyrillic names into an output folder and their patches; two
// names that differ in case alone are one output file on Windows, refused before any write.
TEST_F(WindowsCli, SeveralRomImagesWithCyrillicNamesAndOutputsThatDifferInCase) {
    WriteTestFile(folder_ / Utf8Path("игра 2.bin"), fixtures::MakeTestRom(0x40000));
    fs::create_directory(folder_ / Utf8Path("с интро"));
    fs::create_directory(folder_ / Utf8Path("патчи"));
    const CliRun batch = RunCli({"install", "игра 1.bin", "игра 2.bin", "--picture", "картинка.bmp",
                                 "--output-dir", "с интро", "--bps", "патчи", "--json"},
                                folder_);
    ASSERT_EQ(batch.status, 0u) << batch.out << batch.err;
    EXPECT_NE(batch.out.find("{\"rom\":\"игра 2.bin\",\"output\":\"с интро\\\\игра 2.bin\",\"status\":\"done\""),
              std::string::npos)
        << batch.out;
    for (const char* name : {"игра 1", "игра 2"}) {
        EXPECT_TRUE(fs::is_regular_file(folder_ / Utf8Path("с интро") / Utf8Path(std::string(name) + ".bin")));
        EXPECT_TRUE(fs::is_regular_file(folder_ / Utf8Path("патчи") / Utf8Path(std::string(name) + ".bps")));
    }
    EXPECT_EQ(ReadTestFile(folder_ / Utf8Path("игра 1.bin")), fixtures::MakeTestRom());

    fs::create_directory(folder_ / "other");
    WriteTestFile(folder_ / "other" / "GAME.BIN", fixtures::MakeTestRom());
    WriteTestFile(folder_ / "game.bin", fixtures::MakeTestRom());
    fs::create_directory(folder_ / "out");
    const CliRun refused = RunCli({"install", "game.bin", "other\\GAME.BIN", "--output-dir", "out"}, folder_);
    EXPECT_EQ(refused.status, 2u) << refused.out;
    EXPECT_NE(refused.err.find("would both be written to"), std::string::npos) << refused.err;
    EXPECT_TRUE(fs::is_empty(folder_ / "out"));
}

TEST_F(WindowsCli, ErrorsNameTheFileInUtf8) {
    const CliRun run = RunCli({"info", "нет такого.bin"}, folder_);
    EXPECT_EQ(run.status, 1u);
    EXPECT_NE(run.err.find("нет такого.bin"), std::string::npos) << run.err;
}

TEST_F(WindowsCli, ReadOnlyAttributeRefusesTheWrite) {
    const fs::path rom = folder_ / Utf8Path("игра 1.bin");
    ASSERT_TRUE(SetFileAttributesW(rom.c_str(), FILE_ATTRIBUTE_READONLY));
    const CliRun run = RunCli({"install", "игра 1.bin"}, folder_);
    EXPECT_EQ(run.status, 1u);
    EXPECT_NE(run.err.find("read-only"), std::string::npos) << run.err;
    EXPECT_EQ(ReadTestFile(rom), fixtures::MakeTestRom());
    SetFileAttributesW(rom.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Pictures read by the Windows Imaging Component: whole ones converted, and the refusals
// the readers of other systems make (damaged, too large, the wrong size, no picture).
TEST_F(WindowsCli, PicturesThroughWindowsWithTheSameRefusals) {
    const fs::path fixtures = KESTRANE_PICTURE_FIXTURES;
    auto cut = [&](const char* name) {
        Bytes bytes = ReadTestFile(fixtures / name);
        bytes.resize(bytes.size() / 2);
        return bytes;
    };
    struct Case {
        std::string file;
        Bytes bytes;
        DWORD status;
        const char* says;  // in the error line
    };
    const Case cases[] = {
        {"title.png", ReadTestFile(fixtures / "title.png"), 0, ""},
        {"title.jpg", ReadTestFile(fixtures / "title.jpg"), 0, ""},
        {"title.gif", ReadTestFile(fixtures / "title.gif"), 0, ""},
        {"половина.png", cut("title.png"), 1, "damaged PNG"},
        {"половина.jpg", cut("title.jpg"), 1, "damaged JPEG"},
        {"половина.gif", cut("title.gif"), 1, "damaged GIF"},
        {"huge.png", ReadTestFile(fixtures / "huge.png"), 1, "too large"},
        {"huge.jpg", ReadTestFile(fixtures / "huge.jpg"), 1, "too large"},
        {"huge.gif", ReadTestFile(fixtures / "huge.gif"), 1, "too large"},
        {"small.gif", ReadTestFile(fixtures / "frames.gif"), 1, "320x224"},
        {"notes.png", Bytes{'n', 'o', 't', 'e', 's', '\n'}, 1, "not a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteTestFile(folder_ / Utf8Path(c.file), c.bytes);
        const fs::path map = folder_ / "map.bin";
        fs::remove(map);
        const CliRun run = RunCli({"convert", c.file, "--output", "map.bin"}, folder_);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 0) {
            EXPECT_EQ(fs::file_size(map), 35840u);
        } else {
            EXPECT_FALSE(fs::exists(map));
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
}

TEST_F(WindowsCli, RunStartsTheEmulatorWithTheFullPathAsOneArgument) {
    const fs::path emulatorFolder = temp_.Path() / Utf8Path("эмулятор с пробелом");
    fs::create_directory(emulatorFolder);
    const fs::path emulator = emulatorFolder / "fake emu.exe";
    fs::copy_file(KESTRANE_FAKE_EMULATOR, emulator);

    const CliRun run = RunCli({"run", "игра 1.bin", "--emulator", Utf8FromWide(emulator.wstring())}, folder_);
    ASSERT_EQ(run.status, 0u) << run.err;
    const fs::path recorded = emulatorFolder / "args.txt";
    for (int i = 0; i < 400 && !fs::exists(recorded); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::istringstream lines(ReadText(recorded));
    std::vector<std::string> args;
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_TRUE(fs::equivalent(Utf8Path(args[1]), folder_ / Utf8Path("игра 1.bin"))) << args[1];
    EXPECT_TRUE(Utf8Path(args[1]).is_absolute()) << args[1];
}

TEST_F(WindowsCli, RunFindsAnEmulatorOnPathWithoutItsExtension) {
    const fs::path emulatorFolder = temp_.Path() / Utf8Path("на пути");
    fs::create_directory(emulatorFolder);
    fs::copy_file(KESTRANE_FAKE_EMULATOR, emulatorFolder / "blastem.exe");
    const wchar_t* saved = _wgetenv(L"PATH");
    const std::wstring oldPath = saved ? saved : L"";
    SetEnvironmentVariableW(L"PATH", (emulatorFolder.wstring() + L";" + oldPath).c_str());
    const CliRun run = RunCli({"run", "игра 1.bin"}, folder_);
    SetEnvironmentVariableW(L"PATH", oldPath.c_str());
    ASSERT_EQ(run.status, 0u) << run.err;
    EXPECT_NE(run.out.find("blastem.exe"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// Every file of a folder and its bytes, one level deep (a folder shows as a name alone).
std::map<fs::path, Bytes> FolderState(const fs::path& folder) {
    std::map<fs::path, Bytes> state;
    for (const auto& entry : fs::directory_iterator(folder)) {
        state[entry.path().filename()] = entry.is_regular_file() ? ReadTestFile(entry.path()) : Bytes{};
    }
    return state;
}

struct WindowsFileCase {
    const char* name;
    std::vector<std::string> args;  // "@NAME": the full Windows path of NAME in the folder
    DWORD status;
    const char* says;
};

class WindowsFileSafety : public WindowsCli {
  protected:
    void SetUp() override {
        WindowsCli::SetUp();
        WriteTestFile(folder_ / "game.bin", fixtures::MakeTestRom());
        const CliRun install = RunCli({"install", "game.bin", "--output", "intro.bin"}, folder_);
        ASSERT_EQ(install.status, 0u) << install.err;
        ASSERT_TRUE(CreateHardLinkW((folder_ / "hard.bin").c_str(), (folder_ / "intro.bin").c_str(), nullptr));
        fs::create_directory(folder_ / "sub");
        WriteTestFile(folder_ / "old.bps", Bytes(40, 7));
        ASSERT_TRUE(SetFileAttributesW((folder_ / "old.bps").c_str(), FILE_ATTRIBUTE_READONLY));
    }
    void TearDown() override { SetFileAttributesW((folder_ / "old.bps").c_str(), FILE_ATTRIBUTE_NORMAL); }
};

// A command that fails, or names one file twice under any Windows spelling, changes no file
// and leaves no temporary file: the rows of the all-or-nothing table that Windows has.
TEST_F(WindowsFileSafety, RefusedCommandsChangeNoFile) {
    const std::vector<WindowsFileCase> cases = {
        {"preview over the ROM image in capitals", {"preview", "intro.bin", "--output", "INTRO.BIN"}, 2, "same file"},
        {"preview over the ROM image with a backslash", {"preview", "intro.bin", "--output", ".\\intro.bin"}, 2,
         "same file"},
        {"preview over the ROM image by its full path", {"preview", "intro.bin", "--output", "@intro.bin"}, 2,
         "same file"},
        {"preview over the ROM image by a hard link", {"preview", "intro.bin", "--output", "hard.bin"}, 2,
         "same file"},
        {"convert over the picture", {"convert", "картинка.bmp", "--output", ".\\картинка.bmp"}, 2,
         "the same file as the picture"},
        {"output and patch one file",
         {"install", "game.bin", "--output", "out.bin", "--bps", ".\\OUT.bin"}, 2, "which is written too"},
        {"output is a folder", {"preview", "intro.bin", "--output", "sub"}, 1, "folder, not a file"},
        {"output is a device", {"preview", "intro.bin", "--output", "NUL"}, 1, "device"},
        {"patch in a missing folder", {"install", "game.bin", "--bps", "none\\x.bps"}, 1, "folder does not exist"},
        {"one output of three in a missing folder",
         {"convert", "картинка.bmp", "--output", "map.bin", "--working-copy", "copy.bmp", "--save-bmp",
          "none\\s.bmp"},
         1, "folder does not exist"},
        {"read-only patch", {"edit", "intro.bin", "--speed", "64", "--bps", "old.bps"}, 1, "read-only"},
        // Windows drops a name's trailing dots and spaces: "n.bin." and "n.bin " are "n.bin".
        {"patch over the new output with a trailing dot",
         {"install", "game.bin", "--output", "n.bin", "--bps", "n.bin."}, 2, "which is written too"},
        {"patch over the new output with a trailing space",
         {"install", "game.bin", "--output", "n.bin", "--ips", "N.BIN "}, 2, "which is written too"},
        {"preview over the ROM image with trailing dots", {"preview", "intro.bin", "--output", "intro.bin.."}, 2,
         "same file"},
    };
    for (const WindowsFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        for (std::string& arg : args) {
            if (!arg.empty() && arg[0] == '@') arg = Utf8FromWide(fs::absolute(folder_ / arg.substr(1)).wstring());
        }
        const auto before = FolderState(folder_);
        const CliRun run = RunCli(args, folder_);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.status == 2 ? 2 : 1) << run.err;
        EXPECT_TRUE(FolderState(folder_) == before) << "a file changed, appeared or was left behind";
    }
}

// A file another program holds open without sharing it is "in use", not "permission denied".
TEST_F(WindowsFileSafety, AFileInUseIsSaidToBeInUse) {
    const auto before = FolderState(folder_);
    const HANDLE held = CreateFileW((folder_ / "intro.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const CliRun run = RunCli({"install", "game.bin", "--output", "intro.bin"}, folder_);
    CloseHandle(held);
    EXPECT_EQ(run.status, 1u) << run.err;
    EXPECT_NE(run.err.find("in use by another program"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("permission denied"), std::string::npos) << run.err;
    EXPECT_TRUE(FolderState(folder_) == before) << "a file changed, appeared or was left behind";
}

// Edits of different fields run at once on one ROM image: each waits for the lock of the
// one before (LockFileEx past the end of the file), so every reported success is in the
// result.
TEST_F(WindowsFileSafety, ParallelEditsKeepEveryReportedChange) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Bytes palette = fixtures::MakePattern(64, static_cast<uint8_t>(round + 1));
        const Bytes map = fixtures::MakePattern(35840, static_cast<uint8_t>(round + 11));
        WriteTestFile(folder_ / "p.kstpal", palette);
        WriteTestFile(folder_ / "p.map", map);
        const int speed = 16 * (round + 1);
        const bool rewind = round == 0;
        const std::vector<std::vector<std::string>> runs = {
            {"edit", "intro.bin", "--speed", std::to_string(speed)},
            {"edit", "intro.bin", rewind ? "--auto-rewind" : "--no-auto-rewind"},
            {"palette", "import", "intro.bin", "p.kstpal"},
            {"edit", "intro.bin", "--pixel-map", "p.map"},
        };
        std::vector<StartedCli> started;
        for (const auto& args : runs) started.push_back(StartCli(args, folder_));
        for (StartedCli& cli : started) {
            const CliRun run = FinishCli(cli);
            EXPECT_EQ(run.status, 0u) << run.err;
        }
        const Bytes now = ReadTestFile(folder_ / "intro.bin");
        const std::optional<int64_t> at = FindInstalledIntro(now);
        ASSERT_TRUE(at);
        EXPECT_EQ(now[*at + SpeedOffset], speed);
        EXPECT_EQ(now[*at + RewindOffset], rewind ? RewindOn : RewindOff);
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), now.begin() + *at + PaletteOffset));
        EXPECT_TRUE(std::equal(map.begin(), map.end(), now.begin() + *at + PictureOffset));
        for (const auto& [name, bytes] : FolderState(folder_)) {
            EXPECT_EQ(name.string().find(".tmp"), std::string::npos) << "left behind: " << name.string();
        }
    }
}

// A run killed while the file it replaced had stepped aside (".NAME.kstPID-START-N-aside.old")
// left the name missing: the next run on that file, of any command, puts the old file back
// under its name first, or removes what is aside once the name holds the new file again. The
// folder is then as a finished run leaves it. What a run still at work set aside stays.
TEST_F(WindowsFileSafety, WhatAKilledRunSetAsideIsPutBack) {
    // A process that has ended; its handle, kept open, keeps its id from another process.
    StartedCli ended = StartCli({"--version"}, folder_);
    ASSERT_TRUE(ended.started);
    WaitForSingleObject(ended.process.hProcess, INFINITE);
    const DWORD endedId = GetProcessId(ended.process.hProcess);
    const std::string endedTag =
        std::to_string(endedId) + "-" + std::to_string(platform::ProcessStartTime(endedId));
    const DWORD ourId = GetCurrentProcessId();
    const std::string liveTag = std::to_string(ourId) + "-" + std::to_string(platform::ProcessStartTime(ourId));
    const Bytes old = ReadTestFile(folder_ / "intro.bin");
    const Bytes replaced = ReadTestFile(folder_ / "game.bin");
    // The old file as the edit below leaves it.
    fs::copy_file(folder_ / "intro.bin", folder_ / "edited.bin");
    ASSERT_EQ(RunCli({"edit", "edited.bin", "--speed", "64"}, folder_).status, 0u);
    const Bytes edited = ReadTestFile(folder_ / "edited.bin");
    fs::remove(folder_ / "edited.bin");
    ASSERT_NE(edited, old);

    struct Case {
        const char* name;
        std::string aside;
        std::optional<Bytes> holds;  // what the name holds; nothing: it is missing
        std::vector<std::string> args;
        DWORD status;
        std::optional<Bytes> after;  // what "rom.bin" holds after the run
        bool asideStays;
    };
    const std::string aside = ".rom.bin.kst" + endedTag + "-1-aside.old";
    const std::vector<Case> cases = {
        {"the name missing", aside, std::nullopt, {"info", "rom.bin"}, 0, old, false},
        {"the name missing, the file edited", aside, std::nullopt, {"edit", "rom.bin", "--speed", "64"}, 0, edited,
         false},
        {"the name missing, the file named in capitals", aside, std::nullopt, {"info", "ROM.BIN"}, 0, old, false},
        {"the name missing, an aside name without the start time",
         ".rom.bin.kst" + std::to_string(endedId) + "-7-aside.old", std::nullopt, {"info", "rom.bin"}, 0, old, false},
        {"the new file moved in", aside, replaced, {"info", "rom.bin"}, 0, replaced, false},
        {"the new file moved in, the file edited", aside, old, {"edit", "rom.bin", "--speed", "64"}, 0, edited,
         false},
        {"a run at work, its new file in place", ".rom.bin.kst" + liveTag + "-1-aside.old", replaced,
         {"info", "rom.bin"}, 0, replaced, true},
        {"a run at work, the name missing", ".rom.bin.kst" + liveTag + "-2-aside.old", std::nullopt,
         {"info", "rom.bin"}, 1, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto expected = FolderState(folder_);
        WriteTestFile(folder_ / c.aside, old);
        if (c.holds) WriteTestFile(folder_ / "rom.bin", *c.holds);
        const CliRun run = RunCli(c.args, folder_);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.after) expected["rom.bin"] = *c.after;
        if (c.asideStays) expected[c.aside] = old;
        EXPECT_TRUE(FolderState(folder_) == expected) << "a file is missing, changed or left behind";
        fs::remove(folder_ / "rom.bin");
        fs::remove(folder_ / c.aside);
    }
    CloseHandle(ended.process.hThread);
    CloseHandle(ended.process.hProcess);
}

}  // namespace
}  // namespace kestrane
