#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

// The emulators that can run a ROM image, in the order they are preferred.
inline constexpr std::string_view KnownEmulators[] = {"blastem", "mednafen"};

// Folders searched besides PATH: Debian puts games' programs there.
inline constexpr std::string_view ExtraEmulatorFolder = "/usr/games";

// The first known emulator found as an executable file in the folders of searchPath
// (a PATH-style list separated by ':', or ';' on Windows, where "NAME.exe" is found too),
// then in ExtraEmulatorFolder. Nothing when none.
std::optional<std::filesystem::path> FindEmulator(std::string_view searchPath);

// A program of this name on searchPath or in ExtraEmulatorFolder.
std::optional<std::filesystem::path> FindProgram(std::string_view name, std::string_view searchPath);

// The same with the process's own PATH.
std::optional<std::filesystem::path> FindEmulator();

// The arguments that make the emulator run the ROM image (the program itself first).
std::vector<std::string> EmulatorArguments(const std::filesystem::path& emulator,
                                           const std::filesystem::path& rom);

// Starts the program with these arguments (argv[0] first) detached from this process: it
// runs on after this process ends and is never waited for. The arguments go to the
// program as they are, with no shell in between. Throws Error(Io) when the program
// cannot be started (missing, not executable).
void StartDetached(const std::vector<std::string>& argv);

// Finds the emulator (the one named, else FindEmulator()) and starts it on the ROM image.
// Returns the emulator used. Throws Error(Io) when none is found or it cannot start.
std::filesystem::path RunInEmulator(const std::filesystem::path& rom,
                                    const std::optional<std::filesystem::path>& emulator = std::nullopt);

namespace testing {
// Replaces ExtraEmulatorFolder in every search (an empty list searches PATH alone), so
// that tests do not find the emulators installed on the machine; nothing restores it.
void SetExtraEmulatorFolders(std::optional<std::vector<std::filesystem::path>> folders);
}  // namespace testing

}  // namespace kestrane
