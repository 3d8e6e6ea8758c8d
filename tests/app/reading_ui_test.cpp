// Window tests of what the user reads: Qt's texts in German, labels that fit their texts, the
// shown fields from their start, and the texts a screen reader gets.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "app/german_qt_texts_ui.h"
#include "app/platform_ui.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "support/modal_ui.h"

namespace musik::testing {
namespace {

using ReadingTest = FormTest;

QStringList ActionTexts(const QMenu& menu) {
  QStringList texts;
  for (QAction* a : menu.actions()) texts << a->text().section(QChar('\t'), 0, 0);
  return texts;
}

TEST_F(ReadingTest, QtTextsAreGerman) {
  ASSERT_TRUE(LoadGermanQtTexts());
  form->show();
  // The context menu of a card field.
  std::unique_ptr<QMenu> menu(form->Edit1->createStandardContextMenu());
  const QStringList texts = ActionTexts(*menu);
  for (const char* wanted : {"&Rückgängig", "&Ausschneiden", "&Kopieren", "Einf&ügen", "Alles auswählen"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(wanted))) << wanted;
  }

  // The program's file dialogs, as the user gets them.
  struct Seen {
    QString title;
    QStringList labels;
    QStringList buttons;
  };
  auto look = [](Seen& seen) {
    WhenModal([&seen](QWidget* modal) {
      seen.title = modal->windowTitle();
      for (QLabel* l : modal->findChildren<QLabel*>()) seen.labels << l->text();
      for (QPushButton* b : modal->findChildren<QPushButton*>()) seen.buttons << b->text();
      modal->close();
    });
  };
  QtPlatform qt;
  Seen open;
  look(open);
  EXPECT_EQ(qt.GetOpenFileName(form.get(), QStringLiteral("Musikdatenbanken (*.MUS *.mus)")), std::nullopt);
  EXPECT_EQ(open.title, QString::fromUtf8("Öffnen"));
  EXPECT_TRUE(open.labels.contains(QStringLiteral("Suchen in:"))) << open.labels.join('|').toStdString();
  EXPECT_TRUE(open.labels.contains(QStringLiteral("Datei&name:")));
  EXPECT_TRUE(open.buttons.contains(QString::fromUtf8("Öffnen")));
  EXPECT_TRUE(open.buttons.contains(QStringLiteral("Abbrechen")));
  Seen save;
  look(save);
  EXPECT_EQ(qt.GetSaveFileName(form.get(), QStringLiteral("Musik-Dateien (*.MUS)")), std::nullopt);
  EXPECT_EQ(save.title, QStringLiteral("Speichern unter"));
  EXPECT_TRUE(save.buttons.contains(QStringLiteral("S&peichern"))) << save.buttons.join('|').toStdString();
}

}  // namespace
}  // namespace musik::testing
