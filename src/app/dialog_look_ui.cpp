#include "app/dialog_look_ui.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

QFont DesignFont(int pixel_size, bool bold) {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("Arial")});
  f.setPixelSize(pixel_size);
  f.setBold(bold);
  return f;
}

void CentreOnScreen(QWidget* window) {
  const QScreen* s = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) return;
  window->move(s->availableGeometry().center() - QRect(QPoint(), window->frameGeometry().size()).center());
}
