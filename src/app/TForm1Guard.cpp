// The ROM image the window works on. Before each command on it the window checks that
// the file under its name is still the one it opened and still holds the intro values
// the window shows; after the command it remembers the file as it is then.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/PaletteCell.h"
#include "app/TForm1.h"
#include "app/WindowLayout.h"
#include "palette/ColorWord.h"
#include "palette/LineExtension.h"
#include "rom/RomOperations.h"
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
// A file that cannot be read now is left to the command, which reports it.
bool TForm1::GuardRom() {
    if (state_.RomPath.empty() || !state_.RomRemembered) return true;
    const QString name = QString::fromStdString(state_.RomFileName);
    std::error_code error;
    if (std::filesystem::status(state_.RomPath, error).type() == std::filesystem::file_type::not_found) {
        ForgetRom();
        options_.Dialogs->Message(TrWith(TextId::RomGone, name));
        return false;
    }
    Bytes image;
    try {
        image = ReadWholeFile(state_.RomPath);
    } catch (const std::exception&) {
        return true;
    }
    switch (CompareWithMemory(*state_.RomRemembered, image)) {
        case RomChange::None:
            return true;
        case RomChange::Replaced:
            OpenRomAt(state_.RomPath);
            options_.Dialogs->Message(TrWith(TextId::RomReplaced, name));
            return false;
        case RomChange::IntroValues:
            FollowOutsideChange(image);
            options_.Dialogs->Message(TrWith(TextId::RomChangedOutside, name));
            return false;
    }
    return true;
}

// After a command on the ROM image, and when a ROM image is chosen: what the window now
// knows of the file, with the intro block once the ROM track has one.
void TForm1::RememberRom() {
    state_.RomRemembered.reset();
    if (state_.RomPath.empty()) return;
    try {
        const Bytes image = ReadWholeFile(state_.RomPath);
        const bool intro = tracks_.Enabled(Control::Button1);
        state_.RomRemembered =
            kestrane::RememberRom(image, intro ? std::optional<int64_t>(state_.RomSize) : std::nullopt);
    } catch (const std::exception&) {
        // Unreadable now: the next command reports it.
    }
}

// The ROM image is gone: the ROM side of the window as at start.
void TForm1::ForgetRom() {
    state_.RomPath.clear();
    state_.RomFileName.clear();
    state_.RomSize = 0;
    state_.RomSizeSwapped = 0;
    state_.PaletteBytes = {};
    state_.ShownIntroPointer.reset();
    state_.OpenedRomBytes.reset();
    state_.RomRemembered.reset();
    Edit1->setText(Tr(TextId::RomPlaceholder));
    Edit2->setText(Tr(TextId::IntroPointerPlaceholder));
    StaticTexts[2]->setText(Tr(TextId::PaletteAddressPlaceholder));
    StaticTexts[3]->setText(Tr(TextId::LogoAddressPlaceholder));
    for (int i = 1; i <= 16; ++i) {
        Pallets[i]->setText(QString());
        Pallets[i]->SetCellColor(StartingCellColors[i]);
    }
    tracks_.RomClosed();
    ApplyEnabling();
}

// Another program changed the intro's shown values: the cells, the speed and auto-rewind
// take the file's values, except where the user changed them and has not saved. The
// palette lines choice takes the lines of the intro's picture, as Edit installed intro
// sets it, unless the user chose another number since the window set it.
void TForm1::FollowOutsideChange(const Bytes& image) {
    const RomMemory& known = *state_.RomRemembered;
    // The comparison that led here read these values, so they fit.
    const IntroValues now = ReadIntroValues(image, *known.IntroAt).value();
    ShownIntro shown;
    for (int i = 1; i <= 16; ++i) shown.CellTexts[i - 1] = Pallets[i]->text().toStdString();
    shown.Speed = Edit4->text().toInt();
    shown.AutoRewind = CheckBoxes[8]->isChecked();
    const ShownIntro followed = kestrane::FollowOutsideChange(shown, known.Intro, now);
    for (int i = 1; i <= 16; ++i) {
        const std::string& text = followed.CellTexts[i - 1];
        if (text == shown.CellTexts[i - 1]) continue;
        Pallets[i]->setText(QString::fromStdString(text));
        Pallets[i]->SetCellColor(CellTextToColor(text) & 0xFFFFFFu);  // as Reload palette colours it
    }
    Edit4->setText(QString::number(followed.Speed));
    CheckBoxes[8]->setChecked(followed.AutoRewind);
    if (AutoPaletteLines->currentIndex() + 1 == state_.LinesChoiceSet) {
        const std::optional<PaletteLines> lines = ReadPictureLines(image, *known.IntroAt);
        SetLinesChoice(lines ? LinesInUse(*lines) : 1);
    }
    state_.PaletteBytes = BytesOfPaletteLine(now.Palette);
    state_.RomRemembered = kestrane::RememberRom(image, known.IntroAt);
}

}  // namespace kestrane::app
