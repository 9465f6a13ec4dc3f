#pragma once

// How the write plan's parts (FileIdentity, TemporaryFiles, TemporaryFileWriter, WritePlan)
// refuse a file: an Error naming the file as the user gave it.

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane {

[[noreturn]] inline void FailFile(ErrorKind kind, ErrorAction action, const std::filesystem::path& path,
                                  ErrorReason reason, ErrorFacts facts = {}) {
    facts.file = PathText(path);
    throw Error(kind, action, reason, std::move(facts));
}

// A write refused for reason; system is the system's error, when it gave one.
[[noreturn]] inline void FailWrite(const std::filesystem::path& path, ErrorReason reason,
                                   std::error_code system) {
    FailFile(ErrorKind::Io, ErrorAction::Write, path, reason, ErrorFacts{.system = system});
}

// The error errno holds now.
inline std::error_code ErrnoError() {
    return {errno, std::generic_category()};
}

}  // namespace kestrane
