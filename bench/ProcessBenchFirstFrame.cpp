// Start to first shown frame, for bench/process-compare.sh: builds the main window (or, with
// "minimal", a plain Qt window with one label), shows it, and quits as soon as its first
// paint event arrives. The script times the whole process.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>
#include <memory>

#include "app/QtUserDialogs.h"
#include "app/TForm1.h"
#include "imageio/ImageDecoders.h"

namespace {

class QuitOnFirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool minimal = argc > 1 && std::strcmp(argv[1], "minimal") == 0;
    QuitOnFirstPaint quit;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<kestrane::app::QtUserDialogs> dialogs;
    if (minimal) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLabel("Kestrane"));
        window->resize(640, 480);
    } else {
        dialogs = std::make_unique<kestrane::app::QtUserDialogs>(nullptr);
        kestrane::app::TForm1Options options;
        options.Dialogs = dialogs.get();
        options.Pictures = kestrane::FilePictureLoader();
        window = std::make_unique<kestrane::app::TForm1>(options);
    }
    window->installEventFilter(&quit);
    window->show();
    return application.exec();
}
