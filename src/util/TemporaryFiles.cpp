#include "util/TemporaryFiles.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "util/FileIdentity.h"
#include "util/FileIo.h"
#include "util/PlatformFiles.h"

namespace kestrane {

namespace fs = std::filesystem;
using platform::FileFacts;
using platform::FileKind;

namespace {

// The temporary files of a commit: ".NAME.kst~PID~START~RANDOM.tmp" beside the file they
// stand for, with the process's id and start time (which together name one process even
// after its id is reused) and 16 random hexadecimal digits: a form no user would choose.
const std::string TemporaryTag = ".kst~";
const std::string TemporaryEnd = ".tmp";
constexpr size_t RandomDigits = 16;

uint64_t OurStartTime() {
    static const uint64_t started = platform::ProcessStartTime(platform::CurrentProcessId());
    return started;
}

std::string TemporaryName(const std::string& target, int64_t process, uint64_t started, uint64_t random) {
    char digits[RandomDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
    return "." + target + TemporaryTag + std::to_string(process) + "~" + std::to_string(started) + "~" +
           digits + TemporaryEnd;
}

// Decimal digits without a leading zero, at most maxDigits of them.
bool IsNumber(std::string_view text, size_t maxDigits) {
    return !text.empty() && text.size() <= maxDigits && text.find_first_not_of("0123456789") == text.npos &&
           (text.size() == 1 || text[0] != '0');
}

// The process and start time in a temporary name of exactly the form above, for target.
std::optional<std::pair<int64_t, uint64_t>> TemporaryOwner(std::string_view name, std::string_view target) {
    const size_t prefix = 1 + target.size() + TemporaryTag.size();
    if (name.size() < prefix + TemporaryEnd.size() || name[0] != '.' ||
        name.substr(1, target.size()) != target ||
        name.substr(1 + target.size(), TemporaryTag.size()) != TemporaryTag ||
        name.substr(name.size() - TemporaryEnd.size()) != TemporaryEnd) {
        return std::nullopt;
    }
    const std::string_view middle = name.substr(prefix, name.size() - prefix - TemporaryEnd.size());
    const size_t first = middle.find('~');
    const size_t second = first == middle.npos ? middle.npos : middle.find('~', first + 1);
    if (second == middle.npos) return std::nullopt;
    const std::string_view process = middle.substr(0, first);
    const std::string_view started = middle.substr(first + 1, second - first - 1);
    const std::string_view random = middle.substr(second + 1);
    if (!IsNumber(process, 18) || !IsNumber(started, 19) || random.size() != RandomDigits ||
        random.find_first_not_of("0123456789abcdef") != random.npos) {
        return std::nullopt;
    }
    return std::pair{std::stoll(std::string(process)), std::stoull(std::string(started))};
}

// Whether the process a temporary name names has ended: gone, or its id now another's.
bool ProcessEnded(int64_t process, uint64_t started) {
    if (platform::ProcessIsGone(process)) return true;
    const uint64_t now = platform::ProcessStartTime(process);
    return now != 0 && started != 0 && now != started;
}

}  // namespace

fs::path TemporaryNameBeside(const fs::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex generatorMutex;
    uint64_t random = 0;
    {
        std::lock_guard lock(generatorMutex);
        random = generator();
    }
    const std::string name =
        TemporaryName(FileNameText(target), platform::CurrentProcessId(), OurStartTime(), random);
    return target.parent_path() / fs::path(std::u8string(name.begin(), name.end()));
}

void PutBackSteppedAside(const fs::path& target) {
    for (const platform::SteppedAsideFile& file : platform::FilesSteppedAside(target)) {
        if (!ProcessEnded(file.process, file.started)) continue;
        // Claimed, never replaced: when the name holds a file, the new one moved in and what
        // is aside is the old file its run was about to delete.
        if (platform::RenameToNewName(file.path, file.name) == std::errc::file_exists) {
            RemoveFileQuietly(file.path);
        }
    }
}

void RemoveStaleTemporaries(const fs::path& target) {
    PutBackSteppedAside(target);
    const std::string targetName = FileNameText(target);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = FileNameText(it->path());
        const auto owner = TemporaryOwner(name, targetName);
        if (!owner || !ProcessEnded(owner->first, owner->second)) continue;
        std::error_code kindError;
        if (it->is_symlink(kindError) || !it->is_regular_file(kindError)) continue;
        FileFacts facts;
        if (platform::StatPath(it->path(), facts) || facts.kind != FileKind::Regular || !facts.ownedByUs) {
            continue;
        }
        RemoveFileQuietly(it->path());
    }
}

bool IsTemporaryName(const std::string& name) {
    const size_t tag = name.rfind(TemporaryTag);
    return tag != std::string::npos && tag > 0 &&
           TemporaryOwner(name, std::string_view(name).substr(1, tag - 1));
}

namespace testing {

std::string TemporaryName(const std::string& target, int64_t process, uint64_t started, uint64_t random) {
    return kestrane::TemporaryName(target, process, started, random);
}

}  // namespace testing

}  // namespace kestrane
