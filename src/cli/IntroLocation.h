#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace CLI {
class App;
}

namespace kestrane::cli {

// Declares --intro-at OFFSET on a command.
void AddIntroAtOption(CLI::App& command, std::optional<int64_t>& introAt);

// Where the commands that work on an installed intro find it: at --intro-at when
// given, else where the reset vector points (when the block there carries the intro
// mark). Throws Error(WrongInput) naming the ROM when there is none.
int64_t LocateIntro(std::span<const uint8_t> image, const std::string& romName,
                    std::optional<int64_t> introAt);

}  // namespace kestrane::cli
