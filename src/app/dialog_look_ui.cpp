#include "app/dialog_look_ui.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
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

void HelpOnF1(QWidget* dialog, QAbstractButton* help_button) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
  QObject::connect(key, &QShortcut::activated, help_button, &QAbstractButton::click);
}
