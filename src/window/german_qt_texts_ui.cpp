/*
 * Loads the German qtbase catalogue and gives the translator to the application object, which must
 * therefore exist before the call.
 */
#include "window/german_qt_texts_ui.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool LoadGermanQtTexts() {
  // Set only after success, so a failed call is tried again next time.
  static bool loaded = false;
  if (loaded) return true;
  const QLocale german(QLocale::German, QLocale::Germany);
  QLocale::setDefault(german);
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  loaded = true;
  return true;
}
