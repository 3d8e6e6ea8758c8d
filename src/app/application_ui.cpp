#include "app/application_ui.h"

#include <QApplication>

#include "window/german_qt_texts_ui.h"

void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("Klangora Musik"));
  // The desktop entry installed with the program, so that the desktop shows its name and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("de.klangora.Musik"));
  // Qt's file dialogs, context menus and buttons speak German like the rest of the window.
  LoadGermanQtTexts();
}
