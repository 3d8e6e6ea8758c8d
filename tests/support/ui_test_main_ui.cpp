// The main of the window tests: a QApplication on the offscreen platform around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "window/german_qt_texts_ui.h"

int main(int argc, char** argv) {
  // Test discovery runs this binary without the CTest environment, so set the platform here.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // As in the program: Qt's own texts in German and German the default locale.
  LoadGermanQtTexts();
  return RUN_ALL_TESTS();
}
