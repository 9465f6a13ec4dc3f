// The Qt side of the dialogs: filters in the window's "Name|*.ext" form become Qt's, and
// Qt's own texts follow the window's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "GuiFixture.h"
#include "app/PathText.h"
#include "app/QtUserDialogs.h"

namespace kestrane::test {
namespace {

// Checks the text conversions against tables, then drives real modal dialogs through
// app::QtUserDialogs. A modal call blocks in an event loop of its own, so ReadQtDialogs first arms
// OnNextModal, whose timer fires inside that loop, collects the button texts and closes the
// dialog; only then does the blocked call return its result. The texts gathered in one
// QtDialogTexts are compared as a whole with an English and a Russian set, as the window's
// language is switched back and forth.
TEST(QtUserDialogs, NameBarPatternFiltersBecomeQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList qt;
    };
    // A pattern already in the name is not added twice: "Genesis (*.gen)|*.gen" stays "Genesis
    // (*.gen)", while "KSTpal|*.kstpal" gains " (*.kstpal)". "*.*" becomes "*", and the ";"
    // between patterns becomes a space.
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
    // Each "\r\n" pair counts as one break, so the two pairs here give one blank line and not
    // three.
    EXPECT_EQ(app::MessageBoxText(QStringLiteral("Work is complete!\r\n\r\nNow insert intro pointer!")),
              QStringLiteral("Work is complete!\n\nNow insert intro pointer!"));
    // A "\r" with no "\n" behind it is a break too.
    EXPECT_EQ(app::MessageBoxText(QStringLiteral("Errors: \rCannot read")),
              QStringLiteral("Errors: \nCannot read"));
}

// Runs inspect on the next modal dialog of the given kind as soon as it shows; inspect
// closes it.
template <typename Dialog>
void OnNextModal(std::function<void(Dialog*)> inspect) {
    // The timer has no parent and frees itself only once it has met its dialog; until then it
    // polls every 5 ms.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        // The cast gives null both when no modal widget is up and when the one on top is of
        // another kind, so an inspection armed for a message box waits while the file dialog is
        // still in front.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // Stopped before inspect runs: inspect may open a nested event loop, as the save dialog's
        // does, and a live timer would tick in it and run inspect a second time. The deletion is
        // deferred because this lambda belongs to the timer's connection and is still running.
        timer->stop();
        timer->deleteLater();
        inspect(dialog);
    });
    timer->start();
}

// A button's text without its accelerator mark, which Qt sets on some runs and not others.
QString Plain(const QAbstractButton* button) {
    // A missing button gives a readable text, so the comparison fails with a message instead of a
    // crash on null.
    return button == nullptr ? QStringLiteral("(no button)") : button->text().remove(QLatin1Char('&'));
}

QString ButtonText(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box == nullptr ? QStringLiteral("(no buttons)") : Plain(box->button(which));
}

// What the user reads on Qt's own dialogs, as the window runs them.
struct QtDialogTexts {
    QString openAccept, openCancel, saveAccept, replaceQuestion, replaceYes, replaceNo, colorCancel, askYes,
        askNo;
    bool askDefaultIsNo = false;
    bool askAnsweredNoOnEnter = false;
    // The defaulted comparison takes in a newly added field by itself; PrintTo has to be extended
    // by hand.
    friend bool operator==(const QtDialogTexts&, const QtDialogTexts&) = default;
};

// GoogleTest finds this by argument-dependent lookup and prints the values with it when a
// comparison fails.
void PrintTo(const QtDialogTexts& t, std::ostream* out) {
    for (const QString& text : {t.openAccept, t.openCancel, t.saveAccept, t.replaceQuestion, t.replaceYes,
                                t.replaceNo, t.colorCancel, t.askYes, t.askNo})
        *out << '"' << text.toStdString() << "\" ";
    *out << t.askDefaultIsNo << ' ' << t.askAnsweredNoOnEnter;
}

QtDialogTexts ReadQtDialogs(QWidget* window, const QString& existingFile) {
    app::QtUserDialogs qt(window);
    QtDialogTexts texts;
    // Armed before OpenFile, which does not return until the dialog closes. The lambdas may
    // capture texts by reference because they run while this function is still waiting in the
    // call.
    OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
        texts.openAccept = ButtonText(dialog, QDialogButtonBox::Open);
        texts.openCancel = ButtonText(dialog, QDialogButtonBox::Cancel);
        dialog->reject();
    });
    EXPECT_EQ(qt.OpenFile(QStringLiteral("OpenDialog1"), QStringLiteral("All files|*.*")), std::nullopt);

    // Saving onto an existing file: the dialog asks before it replaces it; No keeps it open.
    OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
        texts.saveAccept = ButtonText(dialog, QDialogButtonBox::Save);
        // The question about replacing appears inside accept() below, which blocks on it, so its
        // inspection must be armed first.
        OnNextModal<QMessageBox>([&](QMessageBox* replace) {
            texts.replaceQuestion = replace->text();
            texts.replaceYes = Plain(replace->button(QMessageBox::Yes));
            texts.replaceNo = Plain(replace->button(QMessageBox::No));
            replace->button(QMessageBox::No)->click();
        });
        dialog->selectFile(existingFile);
        // QFileDialog declares accept protected; the call through QDialog still reaches its
        // override.
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which asks first
        // After No the file dialog is still open, and SaveFile would wait on without this.
        dialog->reject();
    });
    EXPECT_EQ(qt.SaveFile(QStringLiteral("SaveDialog1"), QStringLiteral("All files|*.*"), QStringLiteral("*.kstpal")),
              std::nullopt);

    OnNextModal<QColorDialog>([&](QColorDialog* dialog) {
        texts.colorCancel = ButtonText(dialog, QDialogButtonBox::Cancel);
        dialog->reject();
    });
    EXPECT_EQ(qt.ChooseColor(Qt::red), std::nullopt);

    OnNextModal<QMessageBox>([&](QMessageBox* box) {
        texts.askYes = Plain(box->button(QMessageBox::Yes));
        texts.askNo = Plain(box->button(QMessageBox::No));
        texts.askDefaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        // Sent to the box itself and not to a button, so the key acts on the default button. It
        // also closes the box, which lets Ask return.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
    });
    texts.askAnsweredNoOnEnter = !qt.Ask(QStringLiteral("Add a second intro?"));
    return texts;
}

TEST_F(GuiTest, QtDialogsSpeakTheWindowsLanguage) {
    const auto existing = WriteFile("old.kstpal", Bytes(64, 0));
    // The question shows the bare file name although the dialog is given the full path.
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
                                   true};
    EXPECT_EQ(ReadQtDialogs(form.get(), app::FromPath(existing)), english);
    Click("BitBtn5");
    EXPECT_EQ(ReadQtDialogs(form.get(), app::FromPath(existing)), russian);
    Click("BitBtn6");
    EXPECT_EQ(ReadQtDialogs(form.get(), app::FromPath(existing)), english);
    // A window that goes away takes Qt's Russian with it.
    Click("BitBtn5");
    // The old window is replaced while Russian is still on, so English texts afterwards show that
    // its translation did not outlive it.
    MakeForm();
    EXPECT_EQ(ReadQtDialogs(form.get(), app::FromPath(existing)), english);
}

}  // namespace
}  // namespace kestrane::test
