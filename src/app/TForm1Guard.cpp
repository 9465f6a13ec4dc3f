// The ROM image the window works on. When a command first needs the file, the window checks
// that the file under its name is still the one it opened and still holds the intro values
// the window shows; after the command it remembers the file as it is then.
#include "app/TForm1.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "rom/RomWatch.h"
#include "util/FileIo.h"

namespace kestrane::app {

using i18n::TextId;

// The command's first use of the ROM image: after its dialogs, so that nothing is read or
// locked while the user chooses a file, and a cancelled dialog reads nothing. It goes on
// only when the file is the one the window knows and holds the intro values the window
// shows. Otherwise the command stops (RomGuardStop) and CatchUpWithRom says why:
// - the file is gone;
// - another file stands under the name, or the file was cut short;
// - another program changed the intro's palette, speed or auto-rewind.
// The bytes compared are those the command then works on: read once, and locked until the
// command ends when it writes them. A file that cannot be read (or locked for a write: still
// locked by another program when the wait is spent) fails the command, which writes nothing.
void TForm1::GuardRom() {
    const auto access = romUse_ == RomUse::Writes ? RomCommand::Access::Write : RomCommand::Access::Read;
    if (doc_.HasRom() && doc_.RomRemembered()) {
        std::error_code error;
        if (std::filesystem::status(doc_.RomPath(), error).type() == std::filesystem::file_type::not_found)
            throw RomGuardStop{RomGuardStop::Why::Gone, nullptr};
    }
    command_.emplace(doc_.RomPath(), access);
    const std::shared_ptr<const Bytes> image = command_->Image();
    switch (doc_.CompareWith(*image)) {
        case RomChange::None:
            return;
        case RomChange::Replaced:
            command_.reset();
            throw RomGuardStop{RomGuardStop::Why::Replaced, image};
        case RomChange::IntroValues:
            command_.reset();
            throw RomGuardStop{RomGuardStop::Why::IntroValues, image};
    }
}

// The window as before the stopped command, caught up with the file, and the message:
// - the file is gone: the window goes back to its start state;
// - another file or a cut-short one: the window takes it as newly opened, as Open Rom would;
// - new intro values: the window shows them, keeping what the user changed and has not
//   saved.
// The user repeats the command.
void TForm1::CatchUpWithRom(const RomGuardStop& stop) {
    const QString name = QString::fromStdString(doc_.RomFileName());
    switch (stop.why) {
        case RomGuardStop::Why::Gone:
            ForgetRom();
            options_.Dialogs->Message(TrWith(TextId::RomGone, name));
            return;
        case RomGuardStop::Why::Replaced:
            OpenRomWith(doc_.RomPath(), stop.image);
            options_.Dialogs->Message(TrWith(TextId::RomReplaced, name));
            return;
        case RomGuardStop::Why::IntroValues:
            doc_.FollowOutsideChange(stop.image);
            ShowDocument();
            options_.Dialogs->Message(TrWith(TextId::RomChangedOutside, name));
            return;
    }
}

// After a command on the ROM image: what the window now knows of the file, with the intro
// block once the ROM track has one: the bytes the command read or wrote. A command that
// never read them (a dialog cancelled) leaves what the window knew: a change made meanwhile
// is for the next command's guard to find.
void TForm1::RememberRom() {
    if (!doc_.HasRom() || !command_) return;
    doc_.Remember(command_->Image());
}

// The ROM image is gone: the ROM side of the window as at start.
void TForm1::ForgetRom() {
    doc_.ForgetRom();
    ShowDocument();
}

// While a plan of the running command waits for the lock another program holds: a busy
// cursor, and the windows repaint; the user's clicks and keys wait until the command ends,
// and no other handler runs (Run refuses them meanwhile).
void TForm1::LockWaitStep(bool waiting) {
    if (waiting) {
        if (!lockWaiting_) {
            lockWaiting_ = true;
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else if (lockWaiting_) {
        lockWaiting_ = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace kestrane::app
