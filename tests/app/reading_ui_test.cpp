// Window tests of what the user reads: Qt's texts in German, labels that fit their texts, the
// shown fields from their start, and the texts a screen reader gets.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "window/german_qt_texts_ui.h"
#include "window/platform_ui.h"
#include "store/record_file.h"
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
      // Access-key marks aside: Qt sets them differently on the first and later dialogs.
      for (QLabel* l : modal->findChildren<QLabel*>()) seen.labels << QString(l->text()).remove(QChar('&'));
      for (QPushButton* b : modal->findChildren<QPushButton*>()) seen.buttons << QString(b->text()).remove(QChar('&'));
      modal->close();
    });
  };
  QtPlatform qt;
  Seen open;
  look(open);
  EXPECT_EQ(qt.GetOpenFileName(form.get(), QStringLiteral("Musikdatenbanken (*.MUS *.mus)")), std::nullopt);
  EXPECT_EQ(open.title, QString::fromUtf8("Öffnen"));
  EXPECT_TRUE(open.labels.contains(QStringLiteral("Suchen in:"))) << open.labels.join('|').toStdString();
  EXPECT_TRUE(open.labels.contains(QStringLiteral("Dateiname:")));
  EXPECT_TRUE(open.buttons.contains(QString::fromUtf8("Öffnen")));
  EXPECT_TRUE(open.buttons.contains(QStringLiteral("Abbrechen")));
  Seen save;
  look(save);
  EXPECT_EQ(qt.GetSaveFileName(form.get(), QStringLiteral("Musik-Dateien (*.MUS)")), std::nullopt);
  EXPECT_EQ(save.title, QStringLiteral("Speichern unter"));
  EXPECT_TRUE(save.buttons.contains(QStringLiteral("Speichern"))) << save.buttons.join('|').toStdString();
}

// Three cards; the first with a Bemerkung of many short lines, a 50-character Titel and a
// 25-character Bewertung, all longer than their fields show.
CardDatabase BuildLongFields(const std::string& mus) {
  const CardDatabase db = BuildDatabase(mus, {{"A", 0}, {"B", 1}, {"C", 2}});
  CardRecord card = ReadCard(db, 0);
  card[CardField::Titel] = "Anfang" + std::string(44, 'W');
  card[CardField::Bewertung] = "Anfang" + std::string(19, 'W');
  std::string bemerkung;
  for (int i = 1; bemerkung.size() < 190; ++i) bemerkung += "Zeile " + std::to_string(i) + "\r\n";
  card[CardField::Bemerkung] = bemerkung.substr(0, 200);
  WriteCard(db, 0, card, false);
  CardRecord second = ReadCard(db, 1);
  second[CardField::Bemerkung] = bemerkung.substr(0, 200);
  WriteCard(db, 1, second, false);
  return db;
}

TEST_F(ReadingTest, ShownFieldsStartAtTheirFirstCharacterAndTheMemoAtItsTop) {
  BuildLongFields(Path("a.MUS"));
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  auto check = [this](const char* when) {
    SCOPED_TRACE(when);
    QApplication::processEvents();
    for (QLineEdit* e : {form->Edit1, form->ComboBox2->lineEdit()}) {
      EXPECT_EQ(e->cursorPosition(), 0) << e->parentWidget()->objectName().toStdString();
      EXPECT_LT(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8) << "the first character is at the left edge";
    }
    QScrollBar* bar = form->Memo1->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << "the Bemerkung is longer than the memo";
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(form->Memo1->cursorForPosition(QPoint(4, 4)).block().text(), QStringLiteral("Zeile 1"));
  };
  Open(Path("a.MUS"));
  check("opened");
  // Scrolled down in the memo, then shown again by paging back from the next card.
  form->Memo1->verticalScrollBar()->setValue(form->Memo1->verticalScrollBar()->maximum());
  Click("BitBtn13");
  QApplication::processEvents();
  EXPECT_EQ(form->Memo1->verticalScrollBar()->value(), 0) << "second card";
  Click("BitBtn12");
  check("paged back");
  // Shown while the page "Titelverz." is in front, the memo is laid out only when its page
  // comes back.
  Trigger("Bemerkung1");
  Click("BitBtn13");
  Click("BitBtn12");
  Trigger("Titelverzeichnis1");
  check("page switched back");
  // Editing starts with the same view; after typing at the end of the Bemerkung and OK or
  // Abbruch the card is shown from its start again.
  for (const char* end : {"BitBtn1", "BitBtn2"}) {
    Trigger("Editierungsichern1");
    check("edit");
    form->Memo1->setFocus();
    form->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Memo1, QStringLiteral("x"));
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_End);
    Click(end);
    check(end);
  }
}

QString Accessible(QWidget* w, QAccessible::Text which) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a == nullptr ? QStringLiteral("<none>") : a->text(which);
}

TEST_F(ReadingTest, ScreenReaderHearsTheShownTextOfEveryLabel) {
  BuildDatabase(Path("a.MUS"), {{"A", 0}, {"B", 1}, {"C", 2}});
  Open(Path("a.MUS"));
  Click("BitBtn13");
  EXPECT_EQ(Accessible(form->Label10, QAccessible::Name), QStringLiteral("2/3"));
  EXPECT_EQ(Accessible(form->Label10, QAccessible::Description), QStringLiteral("Datensatzanzeige"));
  QStatusTipEvent tip(form->BitBtn4->statusTip());
  QCoreApplication::sendEvent(form->BitBtn4, &tip);
  EXPECT_EQ(Accessible(form->Label9, QAccessible::Name), QString::fromUtf8("Öffnet eine Musikdatenbank."));
  EXPECT_EQ(Accessible(form->Label9, QAccessible::Description), QStringLiteral("Statuszeile"));

  // Every label of the window and its dialogs is read as the text it shows.
  BuildEveryDialog();
  std::vector<QWidget*> windows = {form.get()};
  for (QDialog* d : form->findChildren<QDialog*>()) windows.push_back(d);
  int labels = 0;
  for (QWidget* window : windows) {
    for (QLabel* l : window->findChildren<QLabel*>()) {
      if (l->text().isEmpty() || l->window() != window) continue;
      ++labels;
      EXPECT_EQ(Accessible(l, QAccessible::Name), QString(l->text()).remove(QChar('&')))
          << window->objectName().toStdString() << " " << l->objectName().toStdString();
    }
  }
  EXPECT_GE(labels, 16);
}

TEST_F(ReadingTest, EveryLabelFitsItsText) {
  BuildEveryDialog();
  std::vector<QWidget*> windows = {form.get()};
  for (QDialog* d : form->findChildren<QDialog*>()) windows.push_back(d);
  for (QWidget* window : windows) {
    // Shown as the user sees it: labels take their size when their window is first shown.
    window->show();
    for (QLabel* l : window->findChildren<QLabel*>()) {
      if (l->text().isEmpty() || l->window() != window) continue;
      SCOPED_TRACE(window->objectName().toStdString() + " " + l->objectName().toStdString());
      const QFontMetrics metrics(l->font());
      const int needed = metrics.horizontalAdvance(QString(l->text()).remove(QChar('&')));
      EXPECT_GE(l->contentsRect().width(), needed) << "the label is narrower than its text";
      // Inside the window, and inside the frame that holds it.
      const QRect in_window(l->mapTo(window, QPoint()), l->size());
      EXPECT_TRUE(window->rect().contains(in_window)) << in_window.right() << " > " << window->rect().right();
      const auto* frame = window->findChild<QFrame*>(QStringLiteral("Bevel1"), Qt::FindDirectChildrenOnly);
      if (frame != nullptr && frame->geometry().intersects(in_window)) {
        const QRect inner = frame->geometry().adjusted(frame->frameWidth(), 0, -frame->frameWidth(), 0);
        EXPECT_LE(l->x() + needed, inner.right()) << "the text runs past the frame";
      }
    }
    if (window != form.get()) window->hide();
  }
}

}  // namespace
}  // namespace musik::testing
