#pragma once

#include <string>

#include "util/Error.h"

namespace kestrane {

// The error of an operation on bytes said of the file they came from: a reason whose words
// name the file (a whole sentence about it, ReasonWords::namesFile) gets its name where it
// has none; any other is said of what was being done with the file ("Cannot change
// \"game.bin\": ..."). An error that names its own file with an action stays as it is.
Error ErrorOfFile(const Error& error, ErrorAction action, const std::string& file);

}  // namespace kestrane
