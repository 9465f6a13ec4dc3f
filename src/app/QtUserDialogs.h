#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include "app/UserDialogs.h"

namespace kestrane::app {

// "Genesis (*.gen)|*.gen|All files|*.*" to Qt's name filters: "Genesis (*.gen)",
// "All files (*)". A trailing "|" is ignored; "*.*" means every file, as it does on Windows.
QStringList QtNameFilters(const QString& filter);
// "*.kstpal" to "kstpal".
QString QtDefaultSuffix(const QString& suffix);
// Carriage returns as the platform's message boxes expect line breaks.
QString MessageBoxText(const QString& text);

// The dialogs of the running program: Qt's file dialogs (each remembering its own
// folder), QColorDialog, QMessageBox titled with the application title, QApplication::beep.
class QtUserDialogs : public UserDialogs {
  public:
    explicit QtUserDialogs(QWidget* parent) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    std::optional<QString> OpenFile(const QString& dialogName, const QString& filter) override;
    std::optional<QString> SaveFile(const QString& dialogName, const QString& filter,
                                    const QString& defaultSuffix) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    void Message(const QString& text) override;
    bool Ask(const QString& text) override;
    void Error(const QString& text) override;
    void Beep() override;

  private:
    std::optional<QString> RunFileDialog(bool save, const QString& dialogName, const QString& filter,
                                         const QString& defaultSuffix);

    QWidget* parent_;
    QHash<QString, QString> folders_;  // the folder each dialog showed last
};

}  // namespace kestrane::app
