#include "util/FileIdentity.h"

#include <system_error>

#include "util/WriteFailure.h"

namespace kestrane {

namespace fs = std::filesystem;
using platform::FileFacts;
using platform::FileKind;

FileIdentity IdentityOf(const FileFacts& facts) {
    return {facts.device, facts.inode, {}};
}

FileIdentity NewFileIdentity(const FileFacts& folder, const fs::path& real) {
    return {folder.device, folder.inode, platform::NameKey(real.filename())};
}

bool LeadsTo(const fs::path& name, const FileIdentity& identity) {
    FileFacts facts;
    return !platform::StatPath(name, facts) && facts.kind == FileKind::Regular &&
           IdentityOf(facts) == identity;
}

fs::path FolderOf(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

fs::path ResolveTarget(const fs::path& target) {
    fs::path resolved = target;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const auto status = fs::symlink_status(resolved, ec);
        if (ec || !fs::is_symlink(status)) return resolved;
        fs::path next = fs::read_symlink(resolved, ec);
        if (ec) return resolved;
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    FailWrite(target, UtilReason::SystemFailure,
              std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

std::string FileIdentityKey(const fs::path& path) {
    const auto key = [](const FileIdentity& identity) {
        return std::to_string(identity.device) + ":" + std::to_string(identity.inode) + "/" +
               identity.newName;
    };
    FileFacts facts;
    if (!platform::StatPath(path, facts) && facts.kind != FileKind::Missing) return key(IdentityOf(facts));
    const fs::path real = ResolveTarget(path);
    FileFacts folder;
    if (!platform::StatPath(FolderOf(real), folder) && folder.kind == FileKind::Folder) {
        return key(NewFileIdentity(folder, real));
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return "?" + PathText((ec ? path : absolute).lexically_normal());
}

}  // namespace kestrane
