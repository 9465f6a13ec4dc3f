#pragma once

#include <filesystem>
#include <optional>

namespace kestrane {

// Folder of the running executable; empty when the platform cannot tell.
std::filesystem::path ExecutableFolder();

// A data file of the program: beside the executable first (a build tree, or a Windows
// install), then in the installed data folder (share/kestrane) relative to the
// executable, then in the data folder fixed at build time. Empty when not found.
std::optional<std::filesystem::path> FindDataFile(const std::filesystem::path& name);

// The intro payload "int.dll", found as a data file.
std::optional<std::filesystem::path> FindPayload();

// The version text users see, "1.02".
const char* VersionText();

}  // namespace kestrane
