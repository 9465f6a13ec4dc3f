// The Qt side of the dialogs: filters in the window's "Name|*.ext" form become Qt's, and
// Qt's own texts follow the window's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "GuiFixture.h"
#include "app/PathText.h"
#include "app/QtUserDialogs.h"

namespace kestrane::test {
namespace {

// The Qt dialogs as the window opens them.
using QtUserDialogsInWindow = GuiFixture;

TEST(QtUserDialogs, NameBarPatternFiltersBecomeQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList qt;
    };
    const std::vector<Case> cases = {
        {"Genesis (*.gen)|*.gen|Binary file (*.bin)|*.bin|All files|*.*",
         {"Genesis (*.gen)", "Binary file (*.bin)", "All files (*)"}},
        {"KSTpal|*.kstpal|All files|*.*", {"KSTpal (*.kstpal)", "All files (*)"}},
        {"bin|*.bin|All files|*.*", {"bin (*.bin)", "All files (*)"}},
        {"Image (*.bmp)|*.bmp|All files|*.*|", {"Image (*.bmp)", "All files (*)"}},  // trailing "|"
        {"Bmp file|*.bmp|All files|*.*", {"Bmp file (*.bmp)", "All files (*)"}},
        {"Pictures|*.bmp;*.png", {"Pictures (*.bmp *.png)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(app::QtNameFilters(QString::fromLatin1(c.filter)), c.qt);
    }
    EXPECT_EQ(app::QtDefaultSuffix(QStringLiteral("*.kstpal")), QStringLiteral("kstpal"));
    EXPECT_EQ(app::QtDefaultSuffix(QStringLiteral("*.bin")), QStringLiteral("bin"));
}

TEST(QtUserDialogs, CarriageReturnsBreakLinesInMessageBoxes) {
    EXPECT_EQ(app::MessageBoxText(QStringLiteral("Work is complete!\r\n\r\nNow insert intro pointer!")),
              QStringLiteral("Work is complete!\n\nNow insert intro pointer!"));
    EXPECT_EQ(app::MessageBoxText(QStringLiteral("Errors: \rCannot read")),
              QStringLiteral("Errors: \nCannot read"));
}

// Runs inspect on the next modal dialog of the given kind as soon as it shows; inspect
// closes it. The watch lasts as long as the object: one that must show and ends unseen
// is a failure, and no watch goes on to answer a later dialog in its place.
template <typename Dialog>
class NextModal {
  public:
    explicit NextModal(std::function<void(Dialog*)> inspect, bool mustShow = true) : mustShow_(mustShow) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, inspect = std::move(inspect)] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            timer_.stop();
            shown_ = true;
            inspect(dialog);
        });
        timer_.start();
    }
    NextModal(const NextModal&) = delete;
    NextModal& operator=(const NextModal&) = delete;
    ~NextModal() {
        if (mustShow_) {
            EXPECT_TRUE(shown_) << "no " << Dialog::staticMetaObject.className() << " showed";
        }
    }

  private:
    QTimer timer_;
    bool mustShow_;
    bool shown_ = false;
};

// A button's text without its accelerator mark, which Qt sets on some runs and not others.
QString Plain(const QAbstractButton* button) {
    return button == nullptr ? QStringLiteral("(no button)") : button->text().remove(QLatin1Char('&'));
}

QString ButtonText(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box == nullptr ? QStringLiteral("(no buttons)") : Plain(box->button(which));
}

// Goes to a folder in a Save dialog, types a name and presses Save, as a user does.
// (QFileDialog::selectFile would leave the name box alone whenever it has the focus,
// which depends on when the window manager activated the dialog.)
void TypeAndSave(QFileDialog* dialog, const QString& folder, const QString& name) {
    dialog->setDirectory(folder);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(edit != nullptr && box != nullptr) << "not Qt's own file dialog";
    edit->setText(name);
    QPushButton* save = box->button(QDialogButtonBox::Save);
    ASSERT_TRUE(save != nullptr && save->isEnabled()) << "Save cannot be pressed for " << name.toStdString();
    save->click();
}

// What the user reads on Qt's own dialogs, as the window runs them.
struct QtDialogTexts {
    QString openAccept, openCancel, saveAccept, replaceQuestion, replaceYes, replaceNo, colorCancel, askYes,
        askNo;
    bool replaceNoKeepsDialog = false;
    bool askDefaultIsNo = false;
    bool askAnsweredNoOnEnter = false;
    friend bool operator==(const QtDialogTexts&, const QtDialogTexts&) = default;
};

void PrintTo(const QtDialogTexts& t, std::ostream* out) {
    for (const QString& text : {t.openAccept, t.openCancel, t.saveAccept, t.replaceQuestion, t.replaceYes,
                                t.replaceNo, t.colorCancel, t.askYes, t.askNo})
        *out << '"' << text.toStdString() << "\" ";
    *out << t.replaceNoKeepsDialog << ' ' << t.askDefaultIsNo << ' ' << t.askAnsweredNoOnEnter;
}

QtDialogTexts ReadQtDialogs(QWidget* window, const QString& folder, const QString& existingName) {
    app::QtUserDialogs qt(window);
    QtDialogTexts texts;
    {
        NextModal<QFileDialog> open([&](QFileDialog* dialog) {
            texts.openAccept = ButtonText(dialog, QDialogButtonBox::Open);
            texts.openCancel = ButtonText(dialog, QDialogButtonBox::Cancel);
            dialog->reject();
        });
        EXPECT_EQ(qt.OpenFile(QStringLiteral("OpenDialog1"), QStringLiteral("All files|*.*")), std::nullopt);
    }
    // Saving onto an existing file: the dialog asks before it replaces it; No keeps it open.
    {
        NextModal<QFileDialog> save([&](QFileDialog* dialog) {
            texts.saveAccept = ButtonText(dialog, QDialogButtonBox::Save);
            {
                NextModal<QMessageBox> replace([&](QMessageBox* question) {
                    texts.replaceQuestion = question->text();
                    texts.replaceYes = Plain(question->button(QMessageBox::Yes));
                    texts.replaceNo = Plain(question->button(QMessageBox::No));
                    question->button(QMessageBox::No)->click();
                });
                TypeAndSave(dialog, folder, existingName);
            }
            texts.replaceNoKeepsDialog = dialog->isVisible() && dialog->result() != QDialog::Accepted;
            dialog->reject();
        });
        EXPECT_EQ(qt.SaveFile(QStringLiteral("SaveDialog1"), QStringLiteral("All files|*.*"),
                              QStringLiteral("*.kstpal")),
                  std::nullopt);
    }
    {
        NextModal<QColorDialog> color([&](QColorDialog* dialog) {
            texts.colorCancel = ButtonText(dialog, QDialogButtonBox::Cancel);
            dialog->reject();
        });
        EXPECT_EQ(qt.ChooseColor(Qt::red), std::nullopt);
    }
    {
        NextModal<QMessageBox> ask([&](QMessageBox* box) {
            texts.askYes = Plain(box->button(QMessageBox::Yes));
            texts.askNo = Plain(box->button(QMessageBox::No));
            texts.askDefaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        });
        texts.askAnsweredNoOnEnter = !qt.Ask(QStringLiteral("Add a second intro?"));
    }
    return texts;
}

TEST_F(QtUserDialogsInWindow, QtDialogsSpeakTheWindowsLanguage) {
    WriteFile("old.kstpal", Bytes(64, 0));
    const QString name = QStringLiteral("old.kstpal");
    const QtDialogTexts english = {QStringLiteral("Open"),
                                   QStringLiteral("Cancel"),
                                   QStringLiteral("Save"),
                                   name + QStringLiteral(" already exists.\nDo you want to replace it?"),
                                   QStringLiteral("Yes"),
                                   QStringLiteral("No"),
                                   QStringLiteral("Cancel"),
                                   QStringLiteral("Yes"),
                                   QStringLiteral("No"),
                                   true,
                                   true,
                                   true};
    const QtDialogTexts russian = {QStringLiteral("Открыть"),
                                   QStringLiteral("Отмена"),
                                   QStringLiteral("Сохранить"),
                                   name + QStringLiteral(" уже существует.\nЗаменить его?"),
                                   QStringLiteral("Да"),
                                   QStringLiteral("Нет"),
                                   QStringLiteral("Отмена"),
                                   QStringLiteral("Да"),
                                   QStringLiteral("Нет"),
                                   true,
                                   true,
                                   true};
    EXPECT_EQ(ReadQtDialogs(form.get(), tempDir.path(), name), english);
    Click("BitBtn5");
    EXPECT_EQ(ReadQtDialogs(form.get(), tempDir.path(), name), russian);
    Click("BitBtn6");
    EXPECT_EQ(ReadQtDialogs(form.get(), tempDir.path(), name), english);
    // A window that goes away takes Qt's Russian with it.
    Click("BitBtn5");
    MakeForm();
    EXPECT_EQ(ReadQtDialogs(form.get(), tempDir.path(), name), english);
}

// The window relies on the Save dialog to ask before a file is replaced: whatever way
// the name is typed, an existing file is named only after Yes.
TEST_F(QtUserDialogsInWindow, QtSaveDialogAsksBeforeReplacingAFile) {
    WriteFile("old.kstpal", Bytes(64, 0));
    const QString folder = tempDir.path();
    struct Case {
        const char* typed;
        bool yes;  // the answer if the dialog asks
        bool asks;
        std::optional<QString> chosen;
    };
    const std::vector<Case> cases = {
        {"old.kstpal", true, true, QPathOf("old.kstpal")},
        {"old", true, true, QPathOf("old.kstpal")},  // the default suffix is added before the check
        {"new", true, false, QPathOf("new.kstpal")},
        {"old.kstpal", false, true, std::nullopt},  // No, then Cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app::QtUserDialogs qt(form.get());
        bool asked = false;
        NextModal<QFileDialog> save([&](QFileDialog* dialog) {
            {
                NextModal<QMessageBox> replace(
                    [&](QMessageBox* question) {
                        asked = true;
                        question->button(c.yes ? QMessageBox::Yes : QMessageBox::No)->click();
                    },
                    false);
                TypeAndSave(dialog, folder, QString::fromLatin1(c.typed));
            }
            if (dialog->isVisible()) dialog->reject();
        });
        EXPECT_EQ(qt.SaveFile(QStringLiteral("SaveDialog1"), QStringLiteral("All files|*.*"),
                              QStringLiteral("*.kstpal")),
                  c.chosen);
        EXPECT_EQ(asked, c.asks);
    }
    EXPECT_EQ(ReadFile(PathOf("old.kstpal")), Bytes(64, 0));
}

}  // namespace
}  // namespace kestrane::test
