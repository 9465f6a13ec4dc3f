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
#include "imageio/PngEncoder.h"
#include "picture/BmpFile.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"
#include "rom/RomInputs.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"
#include "util/WritePlan.h"

namespace kestrane::app {

using i18n::TextId;

// Open 320x224 bmp: loads and reduces a bitmap, shows it and writes its working copy. A
// file that does not load writes nothing: the picture shown before is not its picture.
void TForm1::Button3Click() {
    ForgetPicture();
    const auto chosen = options_.Dialogs->OpenFile(QStringLiteral("OpenDialog4"),
                                                   QStringLiteral("Image (*.bmp)|*.bmp|All files|*.*|"));
    if (chosen) TakePictureAt(ToPath(*chosen));
}

// The first steps of Open 320x224 bmp: the old working copy goes, whatever follows.
void TForm1::ForgetPicture() {
    if (doc_.WorkingCopyWritten()) RemoveFileQuietly(WorkingCopyPath(doc_.BitmapPath()));
    doc_.PictureOpening();
    ShowDocument();
    // The old working copy is gone: these steps stand even if the rest fails.
    CommitWindowState();
}

// The steps of Open 320x224 bmp once its file is known.
void TForm1::TakePictureAt(const std::filesystem::path& path) {
    doc_.PictureChosen(path);
    std::optional<IntroPicture> prepared;
    const PrepareOutcome outcome = PreparePicture(ChoicesOfControls(), prepared);
    if (outcome == PrepareOutcome::Rejected) return;
    if (outcome == PrepareOutcome::Failed) {
        // Nothing to convert or save; Reload bmp tries the same file again.
        doc_.PictureLoadFailed();
        ShowDocument();
        return;
    }
    WriteWorkingCopy(prepared->bitmap);
    doc_.PictureTaken(std::move(*prepared), true);
    ShowDocument();
}

// Convert bmp to bin: the picture the window prepared to a pixel map file of the user's choice.
void TForm1::Button4Click() {
    const auto chosen = options_.Dialogs->SaveFile(
        QStringLiteral("SaveDialog2"), QStringLiteral("bin|*.bin|All files|*.*"), QStringLiteral("*.bin"));
    if (chosen) {
        const std::filesystem::path output = ToPath(*chosen);
        const std::filesystem::path workingCopy = WorkingCopyPath(doc_.BitmapPath());
        // The pixel map comes from the picture the window holds.
        WritePixelMapOfWorkingCopy(workingCopy, output, doc_.ConvertedPixelMap(CheckBoxes[7]->isChecked()),
                                   doc_.HasRom() ? doc_.RomPath() : std::filesystem::path());
        doc_.PictureConverted(true);
        options_.Dialogs->Message(TrWith(TextId::PixelMapSaved, FromPath(output.filename())));
    } else {
        doc_.PictureConverted(false);
    }
    ShowDocument();
}

// Own picture: copies a pixel map file into the intro's picture area (a map of more colours
// its part too, behind the area).
void TForm1::BitBtn7Click() {
    const auto chosen = options_.Dialogs->OpenFile(QStringLiteral("OpenDialog3"),
                                                   QStringLiteral("Binary file (*.bin)|*.bin|All files|*.*"));
    if (!chosen) return;
    const std::filesystem::path file = ToPath(*chosen);
    doc_.PixelMapChosen(FileSizeOf(file));
    if (!PictureSizeAllowed(doc_.PictureSize())) {
        options_.Dialogs->Message(Tr(TextId::PictureTooBig));
        return;
    }
    Bytes pixelMap;
    try {
        pixelMap = ReadInputFile(file, MoreColoursPixelMapRole);
    } catch (const Error& error) {
        throw PixelMapLimitError(error);
    }
    // Only a map of more colours is longer than the area: any other is refused as it always was.
    if (IsOverlongPixelMap(pixelMap)) {
        options_.Dialogs->Message(Tr(TextId::PictureTooBig));
        return;
    }
    ChangeRom([&](const Bytes& rom) { return doc_.PutPicture(rom, pixelMap); });
    options_.Dialogs->Beep();
    options_.Dialogs->Message(Tr(TextId::PictureInserted));
}

// Reload bmp: prepares the same bitmap again with the current options and rewrites its
// working copy. A failure changes nothing: the picture shown and its working copy, if
// any, stay as they were. After a failed Open 320x224 bmp the reload finishes that
// opening: a file that loads now, at 320x224, is taken as Open would have taken it.
void TForm1::BitBtn8Click() {
    const bool opening = doc_.Tracks().Picture() == PictureTrack::PictureFailed;
    std::optional<IntroPicture> prepared;
    if (PreparePicture(ChoicesOfControls(), prepared) != PrepareOutcome::Prepared) return;
    WriteWorkingCopy(prepared->bitmap);
    doc_.PictureTaken(std::move(*prepared), opening);
    ShowDocument();
}

// Save bmp: the reduced picture as a bitmap file, or as a PNG when the name asks for one.
void TForm1::BitBtn9Click() {
    const auto chosen =
        options_.Dialogs->SaveFile(QStringLiteral("SaveDialog3"),
                                   QStringLiteral("Bmp file|*.bmp|All files|*.*"), QStringLiteral("*.bmp"));
    if (!chosen) return;
    // Never over the open ROM image or the working copy the next Convert reads: the plan
    // refuses them before anything is written.
    const std::filesystem::path file = ToPath(*chosen);
    // A name ending in .png gets the indexed PNG a paint program keeps the lines of.
    const bool png = FromPath(file.extension()).toLower() == QLatin1String(".png");
    WriteOutputFile(file, png ? EncodePng(doc_.PictureAsLines()) : EncodeSavedPicture(doc_.PictureShown()),
                    KeptFiles());
}

std::vector<KeptFile> TForm1::KeptFiles() const {
    std::vector<KeptFile> kept;
    if (doc_.HasRom()) kept.push_back({doc_.RomPath(), FileRole::RomImage});
    if (!doc_.BitmapPath().empty())
        kept.push_back({WorkingCopyPath(doc_.BitmapPath()), FileRole::WorkingCopy});
    return kept;
}

PictureChoices TForm1::ChoicesOfControls() const {
    PictureChoices choices;
    choices.options.depth32 = CheckBoxes[1]->isChecked();
    choices.options.depth24 = CheckBoxes[2]->isChecked();
    choices.options.depth16 = CheckBoxes[3]->isChecked();
    choices.options.depth15 = CheckBoxes[4]->isChecked();
    choices.options.depth8 = CheckBoxes[5]->isChecked();
    choices.options.greyscale = CheckBoxes[9]->isChecked();
    choices.options.transparentNumber = doc_.TransparentNumber();
    return choices;
}

// Loads and prepares the chosen bitmap. Its loading errors are reported here ("Load Error!"
// and "Copy Error!" alike in both languages, others after "Errors: " in the window's
// language) and leave the picture shown before; so does a picture of another size, with
// its own message.
TForm1::PrepareOutcome TForm1::PreparePicture(const PictureChoices& choices,
                                              std::optional<IntroPicture>& prepared) {
    QString failure;
    try {
        const Bitmap source = options_.Pictures.Load(doc_.BitmapPath());
        if (!HasPictureSize(source)) {
            options_.Dialogs->Message(Tr(TextId::PictureSizeWrong));
            return PrepareOutcome::Rejected;
        }
        prepared = doc_.PreparePicture(source, choices);
        return PrepareOutcome::Prepared;
    } catch (const Error& e) {
        if (e.kind() == ErrorKind::InvalidGraphic) {
            failure = QString::fromUtf8(i18n::Text(TextId::LoadError, i18n::Language::English));
        } else if (e.kind() == ErrorKind::Convert) {
            failure = QString::fromUtf8(i18n::Text(TextId::CopyError, i18n::Language::English));
        } else {
            failure = QString::fromUtf8(i18n::Text(TextId::ErrorsPrefix, i18n::Language::English)) +
                      QLatin1Char('\r') + QString::fromStdString(i18n::ErrorText(e, doc_.Language()));
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(i18n::Text(TextId::ErrorsPrefix, i18n::Language::English)) +
                  QLatin1Char('\r') + QString::fromUtf8(e.what());
    }
    options_.Dialogs->Message(failure);
    return PrepareOutcome::Failed;
}

// Writes the working copy of the chosen bitmap: the prepared picture turned upside down.
void TForm1::WriteWorkingCopy(const Bitmap& picture) {
    kestrane::WriteWorkingCopy(picture, WorkingCopyPath(doc_.BitmapPath()));
}

// Image1 shows the document's picture; Image2 holds it turned upside down, as the working
// copy stores it; the number above a cell lights lime when no pixel shows its colour.
void TForm1::ShowPicture() {
    const Bitmap& picture = doc_.PictureShown();
    if (!(picture == imagePainted_)) {
        imagePainted_ = picture;
        const QImage image = ToQImage(picture);
        Image1->setPixmap(QPixmap::fromImage(image));
        Image2->setPixmap(QPixmap::fromImage(image.mirrored(false, true)));
    }
    const std::array<bool, 16>& unused = doc_.UnusedMarks();
    for (int i = 0; i < 16; ++i) {
        QLabel* mark = StaticTexts[19 - i];
        QPalette p = mark->palette();
        p.setColor(QPalette::Window, unused[i] ? QColor(0, 255, 0) : palette().color(QPalette::Window));
        mark->setPalette(p);
    }
}

}  // namespace kestrane::app
