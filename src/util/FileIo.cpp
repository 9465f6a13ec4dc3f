#include "util/FileIo.h"

#include <string>
#include <system_error>

#include "util/Error.h"
#include "util/FileKindReason.h"
#include "util/PlatformFiles.h"
#include "util/WritePlan.h"

namespace kestrane {

namespace fs = std::filesystem;

Bytes ReadWholeFile(const fs::path& path, uint64_t maxSize) {
    WritePlan plan;
    const WritePlan::Input input = plan.AddInput(path, InputRole{FileRole::None, maxSize});
    return plan.Take(input);
}

void RequireWritableFile(const fs::path& path) {
    platform::FileFacts facts;
    if (platform::StatPath(path, facts) || facts.kind == platform::FileKind::Missing) {
        throw Error(ErrorKind::Io, ErrorAction::Write, UtilReason::FileMissing, {.file = PathText(path)});
    }
    WritePlan plan;
    plan.AddOutput(path);
    plan.Check();
}

void RequireRegularFile(const fs::path& path, ErrorAction action) {
    platform::FileFacts facts;
    const std::error_code error = platform::StatPath(path, facts);
    if (!error && facts.kind == platform::FileKind::Regular) return;
    const ErrorReason reason = error ? UtilReason::SystemFailure : KindReason(facts.kind);
    throw Error(ErrorKind::Io, action, reason, {.file = PathText(path), .system = error});
}

void WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
    WritePlan plan;
    const WritePlan::Output output = plan.AddOutput(target);
    plan.Set(output, Bytes(bytes.begin(), bytes.end()));
    plan.Commit();
}

void RemoveFileQuietly(const fs::path& path) noexcept {
    std::error_code ec;
    fs::remove(path, ec);
}

std::string FileNameText(const fs::path& path) {
    const auto name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

std::string PathText(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace kestrane
