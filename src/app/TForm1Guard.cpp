// The ROM image the window works on. Before each command on it the window checks that
// the file under its name is still the one it opened and still holds the intro values
// the window shows; after the command it remembers the file as it is then.
#include "app/TForm1.h"
#include "rom/RomWatch.h"
#include "util/FileIo.h"

namespace kestrane::app {

using i18n::TextId;

// Before a command on the ROM image. It goes on only when the file is the one the window
// knows and holds the intro values the window shows. Otherwise the window says why and
// catches up with the file, and the user repeats the command:
// - the file is gone: the window goes back to its start state;
// - another file stands under the name, or the file was cut short: the window takes it
//   as newly opened, as Open Rom would;
// - another program changed the intro's palette, speed or auto-rewind: the window shows
//   the new values, keeping what the user changed and has not saved.
// The bytes compared are those the command then works on: read once, and locked until the
// command ends when it writes them. A file that cannot be read now (or not locked for a
// write) is left to the command, which reports it.
bool TForm1::GuardRom(RomUse use) {
    if (!doc_.HasRom() || !doc_.RomRemembered()) return true;
    const QString name = QString::fromStdString(doc_.RomFileName());
    std::error_code error;
    if (std::filesystem::status(doc_.RomPath(), error).type() == std::filesystem::file_type::not_found) {
        ForgetRom();
        options_.Dialogs->Message(TrWith(TextId::RomGone, name));
        return false;
    }
    try {
        command_.emplace(doc_.RomPath(),
                         use == RomUse::Writes ? RomCommand::Access::Write : RomCommand::Access::Read);
    } catch (const std::exception&) {
        return true;
    }
    const std::shared_ptr<const Bytes> image = command_->Image();
    switch (doc_.CompareWith(*image)) {
        case RomChange::None:
            return true;
        case RomChange::Replaced:
            command_.reset();
            OpenRomWith(doc_.RomPath(), image);
            options_.Dialogs->Message(TrWith(TextId::RomReplaced, name));
            return false;
        case RomChange::IntroValues:
            command_.reset();
            doc_.FollowOutsideChange(image);
            ShowDocument();
            options_.Dialogs->Message(TrWith(TextId::RomChangedOutside, name));
            return false;
    }
    return true;
}

// After a command on the ROM image: what the window now knows of the file, with the intro
// block once the ROM track has one: the bytes the command read or wrote. A command that
// never read them (it stopped before) leaves them to be read now.
void TForm1::RememberRom() {
    if (!doc_.HasRom()) return;
    if (!command_) {
        try {
            command_.emplace(doc_.RomPath(), RomCommand::Access::Read);
        } catch (const std::exception&) {
            // Unreadable now: the next command reports it.
            doc_.Remember(nullptr);
            return;
        }
    }
    doc_.Remember(command_->Image());
}

// The ROM image is gone: the ROM side of the window as at start.
void TForm1::ForgetRom() {
    doc_.ForgetRom();
    ShowDocument();
}

}  // namespace kestrane::app
