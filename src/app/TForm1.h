#pragma once

#include <QWidget>
#include <array>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/ControlTracks.h"
#include "app/IntroDocument.h"
#include "app/RomCommand.h"
#include "app/UserDialogs.h"
#include "i18n/Texts.h"
#include "picture/Bitmap.h"
#include "picture/Picture.h"
#include "util/WritePlan.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrane::app {

class FlagButton;
class PaletteCell;
class QtTranslation;

// A refusal the window words itself (from its own texts, in its language): Run shows it
// as it is, while a core Error is worded there.
class WindowRefusal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the window takes from the program that creates it; tests put in their own.
struct TForm1Options {
    UserDialogs* Dialogs = nullptr;  // required; not owned
    // Where the intro payload "int.dll" is; unset means FindPayload().
    std::function<std::optional<std::filesystem::path>()> PayloadPath;
    // The single-instance check: true when another copy runs. Unset means no check.
    std::function<bool()> AnotherCopyRunning;
    // The emulator Run in emulator starts; unset means FindEmulator(). Nothing: none found.
    std::function<std::optional<std::filesystem::path>()> EmulatorPath;
    // Reads the pictures the user opens; BMP files alone when given no decoder.
    PictureLoader Pictures;
};

// The main window: every control, and one handler per control event. The handlers read
// the controls' input, change the document (IntroDocument) through its commands and read
// and write the files; ShowDocument then shows what the document holds. A failing handler
// is reported once, by Run, and leaves the window and its document as they were.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(TForm1Options options, QWidget* parent = nullptr);
    ~TForm1() override;

    // True when FormCreate found another copy running: the program ends at once.
    bool StartRefused() const { return startRefused_; }

    const IntroDocument& Document() const { return doc_; }
    const ControlTracks& Tracks() const { return doc_.Tracks(); }
    const Bitmap& Image1Picture() const { return doc_.PictureShown(); }
    // The preview window (null until Preview was first clicked) and the intro screen it
    // shows, unscaled.
    QWidget* PreviewWindow() const { return previewWindow_; }
    const Bitmap& PreviewPicture() const { return previewPicture_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    // A ROM image or a picture dropped on the window opens as its button would open it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // ---- Construction and layout (TForm1.cpp).
    void CreateControls();
    // Names a control and puts it at its place in ControlPlaces (WindowLayout.h).
    static void Place(QWidget* control, const char* name);
    QPushButton* MakeButton(QWidget* parent, const char* name, i18n::TextId caption);
    // A label at its place in ControlPlaces, or at place when one is given.
    QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect place = {});
    QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text);
    QCheckBox* MakeCheckBox(QWidget* parent, const char* name, i18n::TextId caption);
    void ConnectHandlers();

    // ---- Running handlers (TForm1.cpp).
    // What a handler does with the ROM image the window has open.
    enum class RomUse { None, Reads, Writes };
    // Runs one handler; a failure is shown in the error box and the window goes back to
    // its last restore point (the state before the handler, unless it committed since).
    // The preview is redrawn afterwards unless refreshPreview is false (mouse movements).
    // A handler that works on the ROM image reads it once (CommandRom), after its dialogs,
    // and goes on only when GuardRom, which compares those bytes, lets it; the document
    // remembers the image as the command left it. While a plan waits for a lock, the window
    // repaints (LockWaitStep) and Run starts no other handler.
    void Run(const std::function<void()>& handler, bool refreshPreview = true, RomUse rom = RomUse::None);
    // The ROM image as the running command read it (or wrote it), read on first use.
    const Bytes& CommandRom();
    // Writes what edit makes of the ROM image, all or nothing; its errors are said of the image.
    void ChangeRom(const std::function<Bytes(const Bytes&)>& edit);
    // Reads the intro from the ROM image; its errors are said of the image.
    void ReadIntro(const std::function<void(const Bytes&)>& read);
    struct Snapshot;
    Snapshot TakeSnapshot() const;
    void Restore(const Snapshot& snapshot);
    void CommitWindowState();  // steps done so far stand even if the rest fails
    void ShowDocument();       // every control shows what the document holds
    void ApplyEnabling();      // copies the tracks onto the controls
    void FitCaptions();        // every caption fits its control, in either language
    // Reload palette run by another handler: a left-button press and release on Button1.
    void ClickReloadPalette();

    // ---- Texts.
    QString Tr(i18n::TextId id) const;
    QString TrWith(i18n::TextId id, const QString& arg) const;
    QString Hex(int64_t value) const;
    void SetTransparentCaption();  // StaticText1 from the transparent number, in the current language

    // ---- Handlers of the window and the ROM, language and palette controls (TForm1Handlers.cpp).
    void FormCreate();
    void FormClose();
    void BitBtn1Click();
    void OpenRomAt(const std::filesystem::path& path);
    // The same with the image's bytes as a command read them (nothing: unreadable).
    void OpenRomWith(const std::filesystem::path& path, std::shared_ptr<const Bytes> bytes);
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void SwitchLanguage(int russianUi);
    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void PalletDblClick(int cell);
    void PalletMouseMove(int cell);

    // ---- Picture handlers (TForm1Picture.cpp).
    void Button3Click();
    void Button4Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    // Loads the chosen picture and prepares it; the loading errors are reported here. A
    // picture of another size is rejected with its message. Nothing: it was not prepared.
    enum class PrepareOutcome { Prepared, Rejected, Failed };
    PrepareOutcome PreparePicture(const PictureChoices& choices, std::optional<IntroPicture>& prepared);
    PictureChoices ChoicesOfControls() const;  // the picture options the check boxes show
    void WriteWorkingCopy(const Bitmap& picture);
    // The files the window works on, which none of its saves may replace: the open ROM
    // image and the current picture's working copy.
    std::vector<KeptFile> KeptFiles() const;
    void ShowPicture();  // Image1, Image2 and the colour-use marks from the document

    // ---- Dropped files (TForm1Drop.cpp).
    void DropFile(const std::filesystem::path& path);
    // Open 320x224 bmp in two steps, so that a dropped picture takes the same ones.
    void ForgetPicture();
    void TakePictureAt(const std::filesystem::path& path);

    // ---- The extra commands (TForm1Extras.cpp).
    void CreateExtraControls();
    void SetExtraCaptions();
    void EditIntroButtonClick();
    void PreviewButtonClick();
    void ExportPatchButtonClick();
    void RunEmulatorButtonClick();
    void AutoPaletteButtonClick();
    bool ConfirmSecondIntro(const InstallStudy& study);
    void ReportRomChecks(const InstallStudy& study);
    void RenderPreview(const Bytes& image);
    void RefreshPreview();
    void ShowAutoPaletteChoices();  // the lines choice and More colours as the document holds them

    // ---- The ROM image the window works on (TForm1Guard.cpp).
    // What the guard found that stops the command, with the bytes it read (none: gone).
    struct RomGuardStop {
        enum class Why { Gone, Replaced, IntroValues } why;
        std::shared_ptr<const Bytes> image;
    };
    void GuardRom();
    void CatchUpWithRom(const RomGuardStop& stop);
    void RememberRom();
    void ForgetRom();
    void LockWaitStep(bool waiting);

    TForm1Options options_;
    IntroDocument doc_;
    QColor colorDialogColor_{Qt::black};  // ColorDialog1 keeps the colour last confirmed
    bool startRefused_ = false;
    std::unique_ptr<QtTranslation> qtTranslation_;  // Qt's own dialog texts in the window's language

    int handlerDepth_ = 0;
    std::unique_ptr<Snapshot> restorePoint_;
    std::exception_ptr nestedFailure_;
    int reloadRuns_ = 0;
    // The running handler's access to the ROM image, once it read it.
    RomUse romUse_ = RomUse::None;
    std::optional<RomCommand> command_;
    bool lockWaiting_ = false;  // a plan of the running command waits for a lock
    Bitmap imagePainted_;       // the picture Image1 was last given

    // The controls, by their form names (also their object names).
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    FlagButton* BitBtn5 = nullptr;
    FlagButton* BitBtn6 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn9 = nullptr;
    std::array<QPushButton*, 12> Buttons{};  // Button1 to Button11 at [1] to [11]
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    std::array<PaletteCell*, 17> Pallets{};   // Pallet1 to Pallet16 at [1] to [16]
    std::array<QLabel*, 21> StaticTexts{};    // StaticText1 to StaticText20 at [1] to [20]
    std::array<QCheckBox*, 10> CheckBoxes{};  // CheckBox1 to CheckBox9 at [1] to [9]
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;

    // The Extras row, below the main window's controls.
    QGroupBox* GroupBox4 = nullptr;
    QPushButton* EditIntroButton = nullptr;
    QPushButton* PreviewButton = nullptr;
    QPushButton* ExportPatchButton = nullptr;
    QPushButton* RunEmulatorButton = nullptr;
    QPushButton* AutoPaletteButton = nullptr;
    QComboBox* AutoPaletteLines = nullptr;  // 1 to 4 palette lines for Auto palette
    QCheckBox* AutoPaletteMoreColours = nullptr;  // shadowed tiles and row palettes for Auto palette
    QWidget* previewWindow_ = nullptr;
    QLabel* previewLabel_ = nullptr;
    Bitmap previewPicture_;
};

}  // namespace kestrane::app
