// The handlers of the picture controls: opening, reloading and saving a bitmap,
// converting it to a pixel map and putting a pixel map into the intro.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <array>

#include "app/BitmapImage.h"
#include "app/PathText.h"
#include "app/TForm1.h"
#include "palette/LineExtension.h"
#include "picture/BmpFile.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"
#include "rom/RomOperations.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"
#include "util/WritePlan.h"

namespace kestrane::app {

using i18n::TextId;

// Open 320x224 bmp: loads and reduces a bitmap, shows it and writes its working copy. A
// file that does not load writes nothing: the picture shown before is not its picture.
void TForm1::Button3Click() {
    if (state_.WorkingCopyWritten) RemoveFileQuietly(WorkingCopyPath(state_.BitmapPath));
    state_.WorkingCopyWritten = false;
    tracks_.PictureOpening();
    ApplyEnabling();
    // The old working copy is gone: these steps stand even if the rest fails.
    CommitWindowState();
    const auto chosen = options_.Dialogs->OpenFile(QStringLiteral("OpenDialog4"),
                                                   QStringLiteral("Image (*.bmp)|*.bmp|All files|*.*|"));
    if (!chosen) return;
    state_.BitmapPath = ToPath(*chosen);
    state_.WorkingCopyIndexesPalette = false;
    state_.WorkingCopyLines.reset();
    const PrepareOutcome outcome = PreparePicture(true);
    if (outcome == PrepareOutcome::Rejected) return;
    if (outcome == PrepareOutcome::Failed) {
        // Nothing to convert or save; Reload bmp tries the same file again.
        tracks_.PictureLoadFailed();
        ApplyEnabling();
        return;
    }
    WriteWorkingCopy();
    tracks_.PictureTaken();
    ApplyEnabling();
}

// Convert bmp to bin: the working copy to a pixel map file of the user's choice.
void TForm1::Button4Click() {
    const auto chosen = options_.Dialogs->SaveFile(
        QStringLiteral("SaveDialog2"), QStringLiteral("bin|*.bin|All files|*.*"), QStringLiteral("*.bin"));
    if (chosen) {
        const std::filesystem::path output = ToPath(*chosen);
        // An auto-palette working copy already names palette entries: never complement it.
        // Its palette lines 1 to 3, if it has them, go behind the tiles.
        std::array<uint8_t, LineExtensionSize> extension{};
        if (state_.WorkingCopyLines) extension = EncodeLineExtension(*state_.WorkingCopyLines);
        ConvertWorkingCopy(
            WorkingCopyPath(state_.BitmapPath), output,
            state_.WorkingCopyIndexesPalette || CheckBoxes[7]->isChecked(),
            state_.WorkingCopyLines ? std::span<const uint8_t>(extension) : std::span<const uint8_t>(),
            state_.RomPath);
        state_.WorkingCopyIndexesPalette = false;
        state_.WorkingCopyLines.reset();
        state_.WorkingCopyWritten = false;  // the conversion deleted it
        options_.Dialogs->Message(TrWith(TextId::PixelMapSaved, FromPath(output.filename())));
    }
    tracks_.PictureConverted();
    ApplyEnabling();
}

// Own picture: copies a pixel map file into the intro's picture area.
void TForm1::BitBtn7Click() {
    const auto chosen = options_.Dialogs->OpenFile(QStringLiteral("OpenDialog3"),
                                                   QStringLiteral("Binary file (*.bin)|*.bin|All files|*.*"));
    if (!chosen) return;
    state_.PicturePath = ToPath(*chosen);
    state_.PictureSize = FileSizeOf(state_.PicturePath);
    if (!PictureSizeAllowed(state_.PictureSize)) {
        options_.Dialogs->Message(Tr(TextId::PictureTooBig));
        return;
    }
    InsertPicture(state_.RomPath, state_.RomSize, state_.PicturePath);
    options_.Dialogs->Beep();
    options_.Dialogs->Message(Tr(TextId::PictureInserted));
}

// Reload bmp: prepares the same bitmap again with the current options and rewrites its
// working copy. A failure changes nothing: the picture shown and its working copy, if
// any, stay as they were. After a failed Open 320x224 bmp the reload finishes that
// opening: a file that loads now, at 320x224, is taken as Open would have taken it.
void TForm1::BitBtn8Click() {
    const bool opening = tracks_.Picture() == PictureTrack::PictureFailed;
    if (PreparePicture(opening) != PrepareOutcome::Prepared) return;
    WriteWorkingCopy();
    state_.WorkingCopyIndexesPalette = false;
    state_.WorkingCopyLines.reset();
    if (opening) {
        tracks_.PictureTaken();
        ApplyEnabling();
    }
}

// Save bmp: the reduced picture as a bitmap file.
void TForm1::BitBtn9Click() {
    const auto chosen =
        options_.Dialogs->SaveFile(QStringLiteral("SaveDialog3"),
                                   QStringLiteral("Bmp file|*.bmp|All files|*.*"), QStringLiteral("*.bmp"));
    if (!chosen) return;
    // Never over the open ROM image or the working copy the next Convert reads: the plan
    // refuses them before anything is written.
    WritePlan plan;
    plan.Protect(KeptFiles());
    const WritePlan::Output output = plan.AddOutput(ToPath(*chosen));
    plan.Check();
    plan.Set(output, EncodeSavedPicture(image1_));
    plan.Commit();
}

std::vector<KeptFile> TForm1::KeptFiles() const {
    std::vector<KeptFile> kept;
    if (!state_.RomPath.empty()) kept.push_back({state_.RomPath, FileRole::RomImage});
    if (!state_.BitmapPath.empty())
        kept.push_back({WorkingCopyPath(state_.BitmapPath), FileRole::WorkingCopy});
    return kept;
}

// Loads and reduces the chosen bitmap. Its loading errors are reported here ("Load Error!"
// and "Copy Error!" alike in both languages, others after "Errors: " in the window's
// language) and leave the picture shown before.
TForm1::PrepareOutcome TForm1::PreparePicture(bool checkSize) {
    QString failure;
    try {
        const Bitmap source = options_.Pictures.Load(state_.BitmapPath);
        if (checkSize && !HasPictureSize(source)) {
            options_.Dialogs->Message(Tr(TextId::PictureSizeWrong));
            return PrepareOutcome::Rejected;
        }
        PictureOptions options;
        options.depth32 = CheckBoxes[1]->isChecked();
        options.depth24 = CheckBoxes[2]->isChecked();
        options.depth16 = CheckBoxes[3]->isChecked();
        options.depth15 = CheckBoxes[4]->isChecked();
        options.depth8 = CheckBoxes[5]->isChecked();
        options.greyscale = CheckBoxes[9]->isChecked();
        options.transparentNumber = Edit3->text().toInt();
        const PreparedPicture prepared = kestrane::PreparePicture(source, options);
        image1_ = prepared.bitmap;
        ShowPicture(image1_);
        SetMarks(prepared.unusedMarks());
        return PrepareOutcome::Prepared;
    } catch (const Error& e) {
        if (e.kind() == ErrorKind::InvalidGraphic) {
            failure = QString::fromUtf8(i18n::Text(TextId::LoadError, i18n::Language::English));
        } else if (e.kind() == ErrorKind::Convert) {
            failure = QString::fromUtf8(i18n::Text(TextId::CopyError, i18n::Language::English));
        } else {
            failure = QString::fromUtf8(i18n::Text(TextId::ErrorsPrefix, i18n::Language::English)) +
                      QLatin1Char('\r') + QString::fromStdString(i18n::ErrorText(e, state_.Language()));
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(i18n::Text(TextId::ErrorsPrefix, i18n::Language::English)) +
                  QLatin1Char('\r') + QString::fromUtf8(e.what());
    }
    options_.Dialogs->Message(failure);
    return PrepareOutcome::Failed;
}

// Writes the working copy of the chosen bitmap from the picture Image1 shows; Image2
// holds that picture turned upside down, as the working copy stores it.
void TForm1::WriteWorkingCopy() {
    kestrane::WriteWorkingCopy(image1_, WorkingCopyPath(state_.BitmapPath));
    state_.WorkingCopyWritten = true;
    Image2->setPixmap(QPixmap::fromImage(ToQImage(image1_).mirrored(false, true)));
}

void TForm1::ShowPicture(const Bitmap& picture) {
    Image1->setPixmap(QPixmap::fromImage(ToQImage(picture)));
}

// Colour-use marks: the number above a cell lights lime when its colour is not used.
void TForm1::SetMarks(const std::array<bool, 16>& unused) {
    for (int i = 0; i < 16; ++i) {
        QLabel* mark = StaticTexts[19 - i];
        QPalette p = mark->palette();
        p.setColor(QPalette::Window, unused[i] ? QColor(0, 255, 0) : palette().color(QPalette::Window));
        mark->setPalette(p);
    }
}

}  // namespace kestrane::app
