#include <QApplication>

#include "app/QtUserDialogs.h"
#include "app/SingleInstance.h"
#include "app/TForm1.h"
#include "i18n/Texts.h"
#include "imageio/ImageDecoders.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The application title: message box captions and the single-instance key.
    QApplication::setApplicationName(QString::fromUtf8(
        kestrane::i18n::Text(kestrane::i18n::TextId::ApplicationTitle, kestrane::i18n::Language::English)));

    kestrane::app::SingleInstance instance;
    kestrane::app::QtUserDialogs dialogs(nullptr);
    kestrane::app::TForm1Options options;
    options.Dialogs = &dialogs;
    options.Pictures = kestrane::FilePictureLoader();
    options.AnotherCopyRunning = [&instance] { return !instance.Acquire(); };
    kestrane::app::TForm1 form(options);
    if (form.StartRefused()) return 0;
    dialogs.SetParent(&form);
    form.show();
    return application.exec();
}
