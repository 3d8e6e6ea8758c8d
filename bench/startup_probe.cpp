// The start-up probe: starts the main window as the program does, on the database given, and
// ends the process as soon as the first card has been painted; with --minimal, a bare Qt
// window with a menu bar instead, for comparison. Timed from outside as a whole process
// (bench/startup), so the loading of the libraries and the connection to the X server count.
//   startup_probe --make FILE.MUS CARDS   writes a collection to start on
//   startup_probe FILE.MUS                the program's window
//   startup_probe --minimal               the bare window
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/application_ui.h"
#include "app/main_window_ui.h"
#include "window/platform_ui.h"
#include "collection.h"
#include "settings/settings_commands_ui.h"

namespace {

// Ends the process after the paint of `watched` that `ready` accepts, once the event loop has
// passed it on to the window system.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* watched, std::function<bool()> ready) : watched_(watched), ready_(std::move(ready)) {
    watched_->installEventFilter(this);
  }

  bool eventFilter(QObject* object, QEvent* e) override {
    if (object == watched_ && e->type() == QEvent::Paint && ready_()) {
      QTimer::singleShot(0, [] {
        std::fflush(stdout);
        _exit(0);
      });
    }
    return false;
  }

 private:
  QWidget* watched_;
  std::function<bool()> ready_;
};

int Minimal(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Musik"));
  QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Datei"));
  menu->addAction(QStringLiteral("&Neu..."));
  menu->addAction(QStringLiteral("&Öffnen..."));
  window.menuBar()->addMenu(QStringLiteral("&Bearbeiten"))->addAction(QStringLiteral("&Kopieren"));
  auto* title = new QLineEdit(QStringLiteral("Titel"), &window);
  window.setCentralWidget(title);
  window.resize(640, 480);
  FirstPaint probe(title, [] { return true; });
  window.show();
  return QApplication::exec();
}

int Program(int argc, char** argv, const std::string& mus) {
  // The same steps as the program's main().
  QApplication app(argc, argv);
  SetUpApplication();
  QtPlatform platform;
  TForm1 form(platform);
  form.settings().SetStartDatabase(mus);
  auto* title = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
  FirstPaint probe(title, [title] { return !title->text().isEmpty(); });
  form.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
    musik::bench::WriteCollection(argv[2], std::atoi(argv[3]));
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--minimal") == 0) return Minimal(argc, argv);
  if (argc == 2) return Program(argc, argv, argv[1]);
  std::fprintf(stderr, "usage: startup_probe --make FILE.MUS CARDS | FILE.MUS | --minimal\n");
  return 2;
}
