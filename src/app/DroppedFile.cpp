#include "app/DroppedFile.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "picture/PictureReasons.h"
#include "rom/ReopenIntro.h"
#include "rom/RomReasons.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane::app {

namespace {

bool RecognisedPicture(std::span<const uint8_t> bytes, const std::filesystem::path& path,
                       const PictureLoader& pictures) {
    try {
        pictures.Decode(bytes, PathText(path.filename()));
        return true;
    } catch (const Error& error) {
        return error.reason() != PictureReason::PictureUnknown;
    }
}

bool HasRomName(const std::filesystem::path& path) {
    std::string extension = FileNameText(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bin" || extension == ".gen" || extension == ".md";
}

bool HasGenesisMark(std::span<const uint8_t> bytes) {
    constexpr size_t MarkAt = 0x100;
    static constexpr uint8_t Mark[] = {'S', 'E', 'G', 'A'};
    return bytes.size() >= MarkAt + sizeof Mark && std::equal(Mark, Mark + sizeof Mark, bytes.begin() + MarkAt);
}

}  // namespace

DroppedFileKind KindOfDroppedFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                  const PictureLoader& pictures) {
    if (RecognisedPicture(bytes, path, pictures)) return DroppedFileKind::Picture;
    if (!HasGenesisMark(bytes) && !HasRomName(path)) return DroppedFileKind::Refused;
    try {
        if (OpenInstalledIntro(path, bytes)) return DroppedFileKind::RomWithIntro;
    } catch (const Error& error) {
        // A cut-short intro is one, to be refused in its own words when it is opened; another
        // that cannot be read back is opened as a plain ROM image, as Open Rom would.
        if (error.reason() == RomReason::IntroCutShort) return DroppedFileKind::RomWithIntro;
    }
    return DroppedFileKind::Rom;
}

}  // namespace kestrane::app
