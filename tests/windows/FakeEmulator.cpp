// Stands in for an emulator: writes each argument it was given (the program first) as a
// UTF-8 line of args.txt beside itself, through a temporary file and a rename, so that a
// reader never sees half of it.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "util/WideText.h"

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
    const std::filesystem::path folder = std::filesystem::path(std::wstring(self, length)).parent_path();
    {
        std::ofstream out(folder / "args.tmp", std::ios::binary | std::ios::trunc);
        for (int i = 0; i < argc; ++i) out << kestrane::Utf8FromWide(argv[i]) << '\n';
    }
    MoveFileExW((folder / "args.tmp").c_str(), (folder / "args.txt").c_str(), MOVEFILE_REPLACE_EXISTING);
    return 0;
}
