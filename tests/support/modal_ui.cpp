/*
 * Checks from a repeating timer, so that the steps can run inside the event loop of the modal
 * dialog while the test itself is blocked in it.
 */
#include "support/modal_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace musik::testing {

void WhenModal(std::function<void(QWidget* modal)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* focus = QApplication::focusWidget();
    const bool ready = modal != nullptr && focus != nullptr && (focus == modal || modal->isAncestorOf(focus));
    if (!ready && ++*tries <= 200) return;
    // Stopped before act runs, because act may start a nested event loop in which the timer would
    // fire again.
    timer->stop();
    timer->deleteLater();
    if (ready) {
      act(modal);
    } else {
      ADD_FAILURE() << "no modal window came up";
      if (modal != nullptr) modal->close();
    }
  });
  timer->start(10);
}

}  // namespace musik::testing
