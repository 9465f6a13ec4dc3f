// Files dropped on the window: a ROM image opens as Open Rom (or Edit installed intro) opens
// it, a picture as Open 320x224 bmp does; what kind a file is, DroppedFile decides.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/DroppedFile.h"
#include "app/PathText.h"
#include "app/TForm1.h"
#include "rom/ReopenIntro.h"
#include "util/FileIo.h"

namespace kestrane::app {

using i18n::TextId;

namespace {

// The first local file a drag carries; a drag of text or of a web address carries none.
std::optional<std::filesystem::path> DroppedPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return ToPath(url.toLocalFile());
    }
    return std::nullopt;
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedPath(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const std::optional<std::filesystem::path> path = DroppedPath(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    Run([this, dropped = *path] { DropFile(dropped); });
}

void TForm1::DropFile(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    const std::shared_ptr<const Bytes> bytes = RomCommand(absolute, RomCommand::Access::Read).Image();
    switch (KindOfDroppedFile(absolute, *bytes, options_.Pictures)) {
        case DroppedFileKind::Picture:
            ForgetPicture();
            TakePictureAt(absolute);
            return;
        case DroppedFileKind::Rom:
            OpenRomWith(absolute, bytes);
            return;
        case DroppedFileKind::RomWithIntro:
            if (const std::optional<ReopenedRom> rom = OpenInstalledIntro(absolute, *bytes)) {
                doc_.OpenInstalledIntro(*rom, bytes);
                ShowDocument();
            }
            return;
        case DroppedFileKind::Refused:
            options_.Dialogs->Message(TrWith(TextId::DropRefused, FromPath(absolute.filename())));
            return;
    }
}

}  // namespace kestrane::app
