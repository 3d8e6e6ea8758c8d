#include "app/session_end_ui.h"

#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "app/main_window_ui.h"
#include "settings/settings_commands_ui.h"

namespace {

// The signal handler only writes a byte into this pipe; the event loop reads it (the only
// async-signal-safe way from a handler to the window).
int signal_pipe[2] = {-1, -1};

extern "C" void NoteEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
  errno = saved;
}

// Stops what a running command waits for: a question or dialog is cancelled, a progress
// dialog's "Abbrechen" pressed, an open menu closed.
void StopWaiting() {
  while (QWidget* popup = QApplication::activePopupWidget()) {
    if (!popup->close()) break;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
    progress->cancel();
  } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else if (modal != nullptr) {
    modal->close();
  }
}

// The session manager's end of the session reaches Qt as its "die" message, which Qt hands
// to the application as a Quit event; left alone, Qt would close the windows one by one, and
// the main window's close request asks. A Quit while the main window is shown comes from
// outside (the program's own end closes the window first, and the Quit that follows the last
// window passes). The session manager's request to save (commitDataRequest) is not the end:
// it comes at a mere checkpoint of the session too.
class SessionEndFilter : public QObject {
 public:
  explicit SessionEndFilter(TForm1& form) : QObject(&form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Quit || watched != qApp || !form_.isVisible()) return false;
    form_.EndWithoutQuestion();
    return true;
  }

 private:
  TForm1& form_;
};

}  // namespace

void EndWithoutQuestionOnSignals(TForm1& form) {
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
      char bytes[16];
      while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
      }
      form.EndWithoutQuestion();
    });
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      struct sigaction old_action {};
      if (::sigaction(signal, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = NoteEndSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      ::sigaction(signal, &action, nullptr);
    }
  }
}

void EndWithoutQuestionAtSessionEnd(TForm1& form) {
  qApp->installEventFilter(new SessionEndFilter(form));
}

void TForm1::EndWithoutQuestion() {
  if (session_end_ != SessionEnd::kNone) return;
  session_end_ = SessionEnd::kPending;
  // Runs after what is already queued, so that the start-up restore has read the profile
  // before it is written again. A running command is stopped in what it waits for, again and
  // again until it has returned; its end (in Run) then finishes.
  QTimer::singleShot(0, this, [this] {
    if (commands_running_ == 0) FinishEndWithoutQuestion();
  });
  auto* stopper = new QTimer(this);
  connect(stopper, &QTimer::timeout, this, [] { StopWaiting(); });
  stopper->start(20);
  StopWaiting();
}

void TForm1::FinishEndWithoutQuestion() {
  if (session_end_ == SessionEnd::kDone) return;
  session_end_ = SessionEnd::kDone;
  // Card entry is given up: nothing is saved. The profile is written as "&Beenden" writes it.
  try {
    settings_->WriteProfileOfRun();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "musik: %s\n", e.what());
  }
  // The lock and the spare are released when the card file goes with the window after the
  // event loop.
  QCoreApplication::exit(0);
}
