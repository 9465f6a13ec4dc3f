#pragma once

#include <cstdint>
#include <optional>

namespace CLI {
class App;
}

namespace kestrane::cli {

// Declares --intro-at OFFSET on a command.
void AddIntroAtOption(CLI::App& command, std::optional<int64_t>& introAt);

}  // namespace kestrane::cli
