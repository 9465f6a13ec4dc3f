#include "app/QtUserDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "i18n/Texts.h"

namespace kestrane::app {
namespace {

QString ApplicationTitle() {
    return QString::fromUtf8(i18n::Text(i18n::TextId::ApplicationTitle, i18n::Language::English));
}

}  // namespace

QStringList QtNameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns == QLatin1String("*.*")) patterns = QStringLiteral("*");
        // A name that already shows its pattern keeps it: Qt reads the last bracket group.
        if (!name.endsWith(QLatin1Char(')')) || patterns == QLatin1String("*")) {
            if (name.endsWith(QLatin1Char(')')))
                name = name.left(name.lastIndexOf(QLatin1Char('('))).trimmed();
            name += QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
        filters << name;
    }
    return filters;
}

QString QtDefaultSuffix(const QString& suffix) {
    QString s = suffix;
    if (s.startsWith(QLatin1String("*."))) s = s.mid(2);
    if (s.startsWith(QLatin1Char('.'))) s = s.mid(1);
    return s;
}

QString MessageBoxText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

std::optional<QString> QtUserDialogs::RunFileDialog(bool save, const QString& dialogName,
                                                    const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(parent_);
    dialog.setObjectName(dialogName);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open dialogs take any typed name: a missing file fails later with a clear message.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!save) dialog.setLabelText(QFileDialog::Accept, QFileDialog::tr("&Open"));
    dialog.setNameFilters(QtNameFilters(filter));
    if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(QtDefaultSuffix(defaultSuffix));
    if (folders_.contains(dialogName)) dialog.setDirectory(folders_.value(dialogName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    folders_.insert(dialogName, QFileInfo(chosen).absolutePath());
    return chosen;
}

std::optional<QString> QtUserDialogs::OpenFile(const QString& dialogName, const QString& filter) {
    return RunFileDialog(false, dialogName, filter, QString());
}

std::optional<QString> QtUserDialogs::SaveFile(const QString& dialogName, const QString& filter,
                                               const QString& defaultSuffix) {
    return RunFileDialog(true, dialogName, filter, defaultSuffix);
}

std::optional<QColor> QtUserDialogs::ChooseColor(const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent_);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

void QtUserDialogs::Message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), MessageBoxText(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool QtUserDialogs::Ask(const QString& text) {
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), MessageBoxText(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtUserDialogs::Error(const QString& text) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), MessageBoxText(text), QMessageBox::Ok,
                    parent_);
    box.exec();
}

void QtUserDialogs::Beep() {
    QApplication::beep();
}

}  // namespace kestrane::app
