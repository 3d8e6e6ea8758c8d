#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "lists/list_db.h"
#include "lists/list_commands_ui.h"
#include "lists/list_dialog_ui.h"
#include "search/search_dialogs_ui.h"
#include "support/form_fixture_ui.h"
#include "support/grid_text_ui.h"
#include "support/modal_ui.h"

namespace musik::testing {
namespace {

// Adds to the form fixture two databases and the helpers that queue dialogs and read or move
// within the grid. Row numbers in these helpers count the heads as row 0, while the grid's model
// starts with the first card.
class ListsTest : public FormTest {
 protected:
  // Three cards in title order; the record numbers are not in title order.
  CardDatabase BuildThree() {
    return BuildListDatabase(Path("a.MUS"), {{"Adagio", 2, "Tonhaus", "CD", "Klassik", "1990"},
                                             {"Blues", 0, "", "MC", "Jazz", "1975"},
                                             {"Zugabe", 1, "Kl\xE4ngwerk", "LP", "Pop", "2001"}});
  }

  // Ten cards "Titel 0".."Titel 9"; the cards 2, 5 and 9 are of the publisher "Tonhaus".
  CardDatabase BuildTen() {
    std::vector<ListCard> cards;
    for (int i = 0; i < 10; ++i) {
      const bool hit = i == 2 || i == 5 || i == 9;
      // Publisher, classification and rating change together on the three hit cards, so lists on
      // different fields can be checked against the same positions. The record numbers run against
      // the title order.
      cards.push_back({"Titel " + std::to_string(i), 9 - i, hit ? "Tonhaus" : "Klangwerk", "CD", hit ? "Jazz" : "Pop",
                       "", hit ? "sehr gut" : "mittel"});
    }
    return BuildListDatabase(Path("t.MUS"), cards);
  }

  // Queues the list dialog: `act` looks at it and presses its buttons.
  void QueueList(std::function<void(TBtnBottomDlg5&)> act) {
    // The handler runs later, after QueueList has returned, so it keeps its own copy of `act`.
    platform.dialogs.push_back([act](QDialog& d) {
      // The cast to a reference throws if another dialog comes up, so a wrong order of dialogs
      // cannot pass unnoticed.
      auto& list = dynamic_cast<TBtnBottomDlg5&>(d);
      // The dialog is reused, so a result from an earlier showing could still be set. Starting
      // from Rejected means that only a button pressed in `act` can make it Accepted.
      list.setResult(QDialog::Rejected);
      act(list);
      return list.result();
    });
  }

  // Queues the dialog that asks for the term: it checks the caption, enters the term and accepts.
  // It has to be queued before the list that follows it, as the handlers are used in order.
  void QueueTerm(const QString& caption, const QString& term) {
    platform.dialogs.push_back([=](QDialog& d) {
      auto& dialog = dynamic_cast<TBtnBottomDlg4&>(d);
      EXPECT_EQ(dialog.windowTitle(), caption);
      dialog.Edit1->setText(term);
      return static_cast<int>(QDialog::Accepted);
    });
  }

  // The user moves to grid row `row` (row 1 is the first row under the heads).
  static void Select(TBtnBottomDlg5& list, int row, int column = 0) {
    // The model does not contain the heads, so grid row 3 is model row 2.
    list.StringGrid1->setCurrentIndex(list.StringGrid1->model()->index(row - 1, column));
  }

  static std::vector<QString> Row(const TBtnBottomDlg5& list, int row) {
    return {list.Cell(row, 0), list.Cell(row, 1), list.Cell(row, 2)};
  }
};

using Cells = std::vector<QString>;

TEST_F(ListsTest, DialogHasItsSizeControlsTextsAndHints) {
  // The dialog is examined without being shown, so the values are those from its construction.
  TBtnBottomDlg5& list = *form->lists().BtnBottomDlg5();
  EXPECT_EQ(list.objectName(), QStringLiteral("BtnBottomDlg5"));
  EXPECT_EQ(list.windowTitle(), QStringLiteral("Listenanzeige"));
  EXPECT_EQ(list.size(), QSize(564, 386));
  // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
  EXPECT_EQ(list.minimumSize(), list.maximumSize());
  EXPECT_EQ(list.font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(list.font().pixelSize(), 11);
  EXPECT_TRUE(list.font().bold());
  EXPECT_EQ(list.Bevel1->geometry(), QRect(8, 8, 545, 329));
  EXPECT_EQ(list.StringGrid1->geometry(), QRect(16, 16, 529, 313));
  EXPECT_EQ(list.StringGrid1->model()->columnCount(), 3);
  EXPECT_TRUE(list.StringGrid1->verticalHeader()->isHidden());
  EXPECT_FALSE(list.StringGrid1->horizontalHeader()->isHidden());
  // The cells are for reading only; the dialog changes no card.
  EXPECT_EQ(list.StringGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
  struct Case {
    QPushButton* button;
    QRect geometry;
    const char* text;
    const char* hint;
  };
  const Case cases[] = {
      {list.OKBtn, {304, 348, 77, 27}, "Gehe zu", "Wechselt in der Datenbank zum aktuellen Datensatz."},
      {list.CancelBtn, {388, 348, 77, 27}, "Fertig", "Beendet die Anzeige ohne Auswirkung."},
      {list.HelpBtn, {472, 348, 77, 27}, "&Hilfe", "Ruft die Hilfe auf."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.button->geometry(), c.geometry);
    EXPECT_EQ(c.button->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.hint));
    EXPECT_FALSE(c.button->icon().isNull());
  }
  // Enter in the grid therefore means "Fertig", although the dialog later opens with the focus on
  // "Gehe zu".
  EXPECT_TRUE(list.CancelBtn->isDefault());
  EXPECT_FALSE(list.OKBtn->isDefault());
  // 0 is the heading row, which means that no card row has been chosen yet.
  EXPECT_EQ(list.SelectedListRow, 0);
}

TEST_F(ListsTest, LayoutChangedBetweenTwoShowings) {
  BuildThree();
  Open(Path("a.MUS"));
  struct Case {
    const char* item;
    const char* caption;
    Cells heads;
    Cells first;
  };
  // The order of the menu items is layout 1, 3, 2, so heads left over from the showing before
  // would not match.
  const Case cases[] = {
      {"MatchCodeTitelUntertitel1", "Listenanzeige [Titel, Herausgeber, Art]", {"Titel", "Herausgeber", "Art"},
       {"Adagio", "Tonhaus", "CD"}},
      {"TitelAutorSachgebiet1", "Listenanzeige [Titel, Art, Jahr]", {"Titel", "Art", "Jahr"}, {"Adagio", "CD", "1990"}},
      {"TitelUntertitelAutor1", "Listenanzeige [Titel, Art, Klassifizierung]", {"Titel", "Art", "Klassifizierung"},
       {"Adagio", "CD", "Klassik"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Sets the layout only; the list itself is opened by the second trigger below.
    Trigger(c.item);
    QueueList([&](TBtnBottomDlg5& list) {
      EXPECT_EQ(list.windowTitle(), QString::fromUtf8(c.caption));
      // Three cards and the heading row.
      EXPECT_EQ(list.RowCount(), 4);
      EXPECT_EQ(Row(list, 0), c.heads);
      EXPECT_EQ(Row(list, 1), c.first);
      EXPECT_EQ(list.Cell(2, 0), QStringLiteral("Blues"));
      EXPECT_EQ(list.Cell(3, 0), QStringLiteral("Zugabe"));
      list.CancelBtn->click();
    });
    Trigger("ListeallerKarten1");
  }
  // A card entered with an empty Herausgeber shows an empty cell in layout 1; the stored
  // code page 1252 texts show with their umlauts.
  Trigger("MatchCodeTitelUntertitel1");
  // No button is pressed here, so the result stays Rejected, as with "Fertig".
  QueueList([](TBtnBottomDlg5& list) {
    EXPECT_EQ(Row(list, 2), (Cells{"Blues", "", "MC"}));
    EXPECT_EQ(Row(list, 3), (Cells{"Zugabe", QString::fromUtf8("Klängwerk"), "LP"}));
  });
  Trigger("ListeallerKarten1");
  EXPECT_TRUE(platform.shown.empty());
}

// All three columns lie inside the grid in every layout: the title column is the widest, Art
// and Jahr show their texts whole, and Strg+Ende does not scroll the titles away.
TEST_F(ListsTest, AllThreeColumnsLieInsideTheGridInEveryLayout) {
  // Wide letters at full length make the texts press against the column widths: titles and
  // publishers have 50 characters.
  const std::string long_text(50, 'W');
  std::vector<ListCard> cards;
  for (int i = 0; i < 40; ++i) {
    // 48 letters and a number from 10 to 49 give 50 characters; two digits throughout keep the
    // titles in order.
    cards.push_back({long_text.substr(0, 48) + std::to_string(10 + i), i, long_text, "Kassett", std::string(25, 'M'),
                     "1999"});
  }
  BuildListDatabase(Path("w.MUS"), cards);
  Open(Path("w.MUS"));
  struct Case {
    const char* item;
    std::vector<int> whole_columns;  // the columns of Art and Jahr
  };
  // Art is column 2 in layout 1, and column 1 in the others; Jahr appears only in layout 3.
  // Publisher and classification may be cut off and are not checked for whole texts.
  const Case cases[] = {{"MatchCodeTitelUntertitel1", {2}}, {"TitelUntertitelAutor1", {1}}, {"TitelAutorSachgebiet1", {1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Trigger(c.item);
    QueueList([&](TBtnBottomDlg5& list) {
      // Widths and scroll bars are settled only once the dialog is shown and its events have run.
      list.show();
      QApplication::processEvents();
      QTableView* grid = list.StringGrid1;
      const QHeaderView* heads = grid->horizontalHeader();
      const int viewport = grid->viewport()->width();
      // The vertical bar takes room from the viewport, so the columns must fit beside it. With 40
      // cards it is needed, and this makes sure the narrow case is measured.
      ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
      for (int column = 0; column < 3; ++column) {
        EXPECT_GE(heads->sectionViewportPosition(column), 0) << column;
        // Left edge plus width is the right edge, which must not pass the viewport.
        EXPECT_LE(heads->sectionViewportPosition(column) + heads->sectionSize(column), viewport) << column;
      }
      EXPECT_GT(heads->sectionSize(0), heads->sectionSize(1));
      EXPECT_GT(heads->sectionSize(0), heads->sectionSize(2));
      for (int column : c.whole_columns) {
        // The width must suffice for the head as well as for the text in the cell.
        EXPECT_GE(heads->sectionSize(column), heads->sectionSizeHint(column)) << column;
        EXPECT_TRUE(CellShowsWholeText(grid, grid->model()->index(0, column))) << list.Cell(1, column).toStdString();
      }
      QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
      EXPECT_EQ(grid->currentIndex().column(), 2);
      // A maximum of 0 leaves nothing to scroll sideways, so moving to the last column cannot push
      // the titles out of view.
      EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
      EXPECT_EQ(heads->sectionViewportPosition(0), 0);
      // The dialog is shown by hand here instead of by a modal run, so the handler hides it before
      // the command goes on.
      list.hide();
    });
    Trigger("ListeallerKarten1");
  }
  EXPECT_TRUE(platform.Errors().empty());
}

// The list dialog opens at one place every time, centred on the screen by its own size, also
// after the user dragged it away.
TEST_F(ListsTest, OpensAtTheSamePlaceEveryTime) {
  BuildThree();
  Open(Path("a.MUS"));
  std::vector<QRect> places;
  for (int i = 0; i < 3; ++i) {
    QueueList([&](TBtnBottomDlg5& list) {
      list.show();
      QApplication::processEvents();
      // Noted before the move, so this is the place where the dialog opened.
      places.push_back(list.geometry());
      // Drags the dialog away; the next round shows whether that shift is carried over.
      list.move(list.pos() + QPoint(40, 30));
      QApplication::processEvents();
      list.hide();
    });
    Trigger("ListeallerKarten1");
  }
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[1], places[0]);
  EXPECT_EQ(places[2], places[0]);
  const QPoint centre = form->lists().BtnBottomDlg5()->screen()->availableGeometry().center();
  // The sum of the distances across and down may be 1 pixel, which leaves room for rounding in the
  // halving.
  EXPECT_LE((places[0].center() - centre).manhattanLength(), 1);
  EXPECT_TRUE(platform.Errors().empty());
}

TEST_F(ListsTest, FertigAndTheCloseBoxLeaveTheCurrentCard) {
  BuildThree();
  Open(Path("a.MUS"));
  // Moves to the second card, so that a jump to either chosen row, 3 or 1, would show in the
  // counter.
  Click("BitBtn13");
  // Counted after the database is open, so a difference at the end comes from the two showings of
  // the list.
  const auto files_before = std::distance(std::filesystem::directory_iterator(dir()), {});
  QueueList([](TBtnBottomDlg5& list) {
    Select(list, 3);
    list.CancelBtn->click();
  });
  Trigger("ListeallerKarten1");
  QueueList([](TBtnBottomDlg5& list) {
    Select(list, 1);
    // Closing by the window gives no Accepted result, so the choice of row 1 has no effect either.
    list.close();  // the close box
  });
  Trigger("ListeallerKarten1");
  // The counter starts at 1, CurrentPosition at 0: both name "Blues".
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
  EXPECT_EQ(form->card_file().CurrentPosition, 1);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  EXPECT_FALSE(std::filesystem::exists(Path("nexa.ueb")));
  // Showing and leaving the list must not leave a file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), {}), files_before);
  EXPECT_TRUE(platform.shown.empty());
}

// The list opens on the row of the current card, whichever row was chosen before.
TEST_F(ListsTest, GeheZuShowsTheChosenCardAndTheListOpensOnTheCurrentCard) {
  BuildThree();
  Open(Path("a.MUS"));
  Click("BitBtn14");  // the last card
  QueueList([](TBtnBottomDlg5& list) {
    EXPECT_EQ(list.StringGrid1->currentIndex(), list.StringGrid1->model()->index(2, 0));
    EXPECT_EQ(list.SelectedListRow, 3);
    Select(list, 1, 2);
    list.OKBtn->click();
  });
  Trigger("ListeallerKarten1");
  EXPECT_EQ(Counter(), QStringLiteral("1/3"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));

  // Paged on to the second card: the list starts there, not on the row chosen before.
  Click("BitBtn13");
  QueueList([](TBtnBottomDlg5& list) {
    EXPECT_EQ(list.StringGrid1->currentIndex().row(), 1);
    EXPECT_EQ(list.SelectedListRow, 2);
    list.OKBtn->click();
  });
  Trigger("ListeallerKarten1");
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  EXPECT_FALSE(std::filesystem::exists(Path("nexa.ueb")));
  EXPECT_TRUE(platform.shown.empty());
}

// A list of one value opens on the current card's row when the card is one of its hits;
// otherwise on the row chosen before, if it names a card, else on the first row.
TEST_F(ListsTest, AListOfOneValueOpensOnTheCurrentCardWhenItIsListed) {
  BuildTen();
  Open(Path("t.MUS"));
  struct Case {
    int32_t current;  // position of the current card
    int row;          // the row current when the list opens
  };
  // Titel 5 is the second hit; Titel 3 is none, so the row chosen before (the second) stays;
  // then Titel 9, the third hit.
  for (const Case& c : {Case{5, 2}, Case{3, 2}, Case{9, 3}}) {
    form->card_file().CurrentPosition = c.current;
    form->ShowCurrentCard();
    QueueTerm(QStringLiteral("Liste eines Herausgebers anzeigen..."), QStringLiteral("Tonhaus"));
    QueueList([&](TBtnBottomDlg5& list) {
      EXPECT_EQ(list.StringGrid1->currentIndex().row() + 1, c.row) << c.current;
      EXPECT_EQ(list.SelectedListRow, c.row) << c.current;
      list.CancelBtn->click();
    });
    Trigger("ListeeinesHerausgebers1");
    EXPECT_EQ(form->card_file().CurrentPosition, c.current);
  }
}

TEST_F(ListsTest, DatabaseWithoutCardsShowsTheHeadingRowOnly) {
  const CardDatabase db = BuildThree();
  Open(db.mus);
  // Written after Open, so the form already shows a card while the list finds none in the file.
  WriteLastIndex(db, -1, false);
  QueueList([](TBtnBottomDlg5& list) {
    // Only the heads count here; the list of all cards has no empty closing row.
    EXPECT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Cell(0, 1), QStringLiteral("Herausgeber"));
    // With no card under the heads there is nothing to go to, so the button must be off before the
    // click below.
    EXPECT_FALSE(list.OKBtn->isEnabled());
    list.OKBtn->click();  // disabled: does nothing
    list.CancelBtn->click();
  });
  Trigger("ListeallerKarten1");
  EXPECT_EQ(form->card_file().CurrentPosition, 0);
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(ListsTest, MissingDatabaseFileEndsTheCommandBeforeTheDialog) {
  const CardDatabase db = BuildThree();
  Open(db.mus);
  // The file goes missing while the database is open, so the failure arises in reading the list
  // and not in opening.
  std::filesystem::remove(db.tag);
  Trigger("ListeallerKarten1");  // no dialog is queued: it must not show
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QStringLiteral("Datei nicht gefunden")}));
  // The busy state must also end when the command breaks off with an error.
  EXPECT_FALSE(platform.busy);
}

TEST_F(ListsTest, ListOfOneValueWithThreeHitsAmongTenAndGeheZuOnTheSecond) {
  BuildTen();
  Open(Path("t.MUS"));
  // The term dialog comes first and the list second, so they are queued in that order.
  QueueTerm(QStringLiteral("Liste eines Herausgebers anzeigen..."), QStringLiteral("TONHAUS"));
  QueueList([](TBtnBottomDlg5& list) {
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Listenanzeige [Titel, Herausgeber, Art]"));
    // One heading row, three hits and the empty closing row.
    EXPECT_EQ(list.RowCount(), 5);
    EXPECT_EQ(Row(list, 1), (Cells{"Titel 2", "Tonhaus", "CD"}));
    EXPECT_EQ(Row(list, 2), (Cells{"Titel 5", "Tonhaus", "CD"}));
    EXPECT_EQ(Row(list, 3), (Cells{"Titel 9", "Tonhaus", "CD"}));
    EXPECT_EQ(Row(list, 4), (Cells{"", "", ""}));
    // The button follows the selection: off on the row without a card, on again when the user
    // moves back to a hit.
    Select(list, 4);  // the empty row names no card
    EXPECT_FALSE(list.OKBtn->isEnabled());
    Select(list, 2);
    EXPECT_TRUE(list.OKBtn->isEnabled());
    list.OKBtn->click();
  });
  Trigger("ListeeinesHerausgebers1");
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Titel 5"));
  // The second hit is the card at position 5 of the whole database, hence 6 of 10; its row in the
  // list is only 2.
  EXPECT_EQ(Counter(), QStringLiteral("6/10"));
  EXPECT_FALSE(std::filesystem::exists(Path("nexa.ueb")));
}

TEST_F(ListsTest, EachListOfOneValueTestsItsOwnField) {
  BuildTen();
  Open(Path("t.MUS"));
  // Chooses layout 2 once; the captions below show that it holds for all the lists that follow.
  Trigger("TitelUntertitelAutor1");
  struct Case {
    const char* item;
    const char* caption;
    const char* term;
    int hits;
  };
  const Case cases[] = {
      {"ListeeinesHerausgebers1", "Liste eines Herausgebers anzeigen...", "klang", 7},
      {"ListeeinerKlassifizierung1", "Liste einer Klassifizierung anzeigen...", "JAZZ", 3},
      {"ListeeinerBewertung1", "Liste einer Bewertung anzeigen...", "gut", 3},  // the end of "sehr gut"
      {"ListeeinerArt1", "Liste einer Art anzeigen...", "cd", 10},
      {"ListeeinerArt1", "Liste einer Art anzeigen...", "", 0},  // an empty term lists nothing
      {"ListeeinerBewertung1", "Liste einer Bewertung anzeigen...", "Tonhaus", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.term);
    QueueTerm(QString::fromUtf8(c.caption), QString::fromUtf8(c.term));
    QueueList([&](TBtnBottomDlg5& list) {
      EXPECT_EQ(list.windowTitle(), QStringLiteral("Listenanzeige [Titel, Art, Klassifizierung]"));
      EXPECT_EQ(list.Cell(0, 2), QStringLiteral("Klassifizierung"));
      // Heads and closing row add two: 7 hits make 9 rows, no hits 2.
      EXPECT_EQ(list.RowCount(), c.hits + 2);
      // Without hits the dialog starts on the closing row, which has no card, so "Gehe zu" is off
      // from the beginning.
      EXPECT_EQ(list.OKBtn->isEnabled(), c.hits > 0);
      // The closing row stands right behind the hits; with 7 hits it is row 8.
      EXPECT_EQ(Row(list, c.hits + 1), (Cells{"", "", ""}));
      list.CancelBtn->click();
    });
    Trigger(c.item);
  }
  // A cancelled term dialog shows no list.
  platform.dialogs.push_back([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  // Only one handler is queued, for the term dialog; after its Rejected no list may ask for
  // another.
  Trigger("ListeeinerArt1");
  // Neither the lists left by "Fertig" nor the cancelled term has moved the form away from the
  // first card.
  EXPECT_EQ(Counter(), QStringLiteral("1/10"));
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(ListsTest, ShiftF1ToF5OpenTheListsAndTheirTermDialogs) {
  BuildThree();
  Open(Path("a.MUS"));
  form->show();
  form->activateWindow();
  // Key shortcuts work only in the active window, so the keys must wait for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  std::vector<QString> captions;
  for (int i = 0; i < 5; ++i) {
    // All five dialogs are turned down. For the four term dialogs this also keeps the list from
    // following, so one handler per key is enough.
    platform.dialogs.push_back([&](QDialog& d) {
      captions.push_back(d.windowTitle());
      return static_cast<int>(QDialog::Rejected);
    });
  }
  for (Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5}) {
    QTest::keyClick(form.get(), key, Qt::ShiftModifier);
  }
  // Comparing the whole vector checks which key opens which dialog and that no dialog came twice.
  EXPECT_EQ(captions, (std::vector<QString>{"Listenanzeige [Titel, Herausgeber, Art]",
                                            "Liste eines Herausgebers anzeigen...",
                                            "Liste einer Klassifizierung anzeigen...",
                                            "Liste einer Bewertung anzeigen...", "Liste einer Art anzeigen..."}));
}

// A real modal run from the menu item: the focus in the grid on the current card's row, the
// grid's keys, Enter in the grid as "Fertig" (no jump), Escape, and the help at the list topic.
TEST_F(ListsTest, RealModalRunFocusKeysAndHelp) {
  std::vector<ListCard> cards;
  for (int i = 0; i < 60; ++i) cards.push_back({"Karte " + std::to_string(100 + i), i, "Tonhaus", "CD"});
  BuildListDatabase(Path("k.MUS"), cards);
  Open(Path("k.MUS"));
  Click("BitBtn14");  // the last card
  form->show();
  TBtnBottomDlg5& list = *form->lists().BtnBottomDlg5();
  QTableView* grid = list.StringGrid1;
  const auto row_of = [grid] { return grid->currentIndex().row() + 1; };
  const auto column_of = [grid] { return grid->currentIndex().column(); };
  bool ran = false;
  platform.dialogs.push_back([&](QDialog& d) {
    WhenModal([&](QWidget* modal) {
      ran = true;
      EXPECT_EQ(modal, &list);
      ASSERT_EQ(QApplication::focusWidget(), grid);
      EXPECT_EQ(row_of(), 60);
      EXPECT_TRUE(grid->visualRect(grid->currentIndex()).intersects(grid->viewport()->rect()));
      // Centred on the screen.
      EXPECT_LE((list.frameGeometry().center() - list.screen()->availableGeometry().center()).manhattanLength(), 2);
      list.HelpBtn->click();
      grid->setFocus();
      QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
      EXPECT_EQ(row_of(), 60);
      EXPECT_EQ(column_of(), 2);
      QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
      EXPECT_EQ(row_of(), 1);
      EXPECT_EQ(column_of(), 0);
      QTest::keyClick(grid, Qt::Key_Down);
      QTest::keyClick(grid, Qt::Key_Down);
      EXPECT_EQ(row_of(), 3);
      QTest::keyClick(grid, Qt::Key_PageDown);
      const int paged = row_of();
      EXPECT_GT(paged, 10);
      QTest::keyClick(grid, Qt::Key_PageUp);
      EXPECT_EQ(row_of(), 3);
      QTest::keyClick(grid, Qt::Key_End);
      EXPECT_EQ(column_of(), 2);
      EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);  // the third column is in view with the titles
      QTest::keyClick(grid, Qt::Key_Home);
      EXPECT_EQ(column_of(), 0);
      QTest::keyClick(grid, Qt::Key_Up);
      EXPECT_EQ(list.SelectedListRow, 2);
      QTest::keyClick(grid, Qt::Key_Return);  // Enter is "Fertig", the default button
    });
    return d.exec();
  });
  Trigger("ListeallerKarten1");
  EXPECT_TRUE(ran);
  EXPECT_FALSE(list.isVisible());
  EXPECT_EQ(Counter(), QStringLiteral("60/60"));
  ASSERT_EQ(platform.help_calls.size(), 1u);
  EXPECT_EQ(platform.help_calls[0].second, 400);

  // Escape leaves like "Fertig"; the current card's row is current again.
  platform.dialogs.push_back([&](QDialog& d) {
    WhenModal([&](QWidget*) {
      EXPECT_EQ(row_of(), 60);
      QTest::keyClick(grid, Qt::Key_Up);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    return d.exec();
  });
  Trigger("ListeallerKarten1");
  EXPECT_EQ(Counter(), QStringLiteral("60/60"));
  // "Gehe zu" reached with Tab and taken with Enter goes to the chosen card.
  platform.dialogs.push_back([&](QDialog& d) {
    WhenModal([&](QWidget*) {
      QTest::keyClick(grid, Qt::Key_Up);
      QTest::keyClick(grid, Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), list.OKBtn);
      QTest::keyClick(list.OKBtn, Qt::Key_Return);
    });
    return d.exec();
  });
  Trigger("ListeallerKarten1");
  EXPECT_EQ(Counter(), QStringLiteral("59/60"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Karte 158"));
  // Opened and Enter at once: the list closes and the card stays.
  platform.dialogs.push_back([&](QDialog& d) {
    WhenModal([&](QWidget*) {
      EXPECT_EQ(row_of(), 59);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    return d.exec();
  });
  Trigger("ListeallerKarten1");
  EXPECT_FALSE(list.isVisible());
  EXPECT_EQ(Counter(), QStringLiteral("59/60"));
}

}  // namespace
}  // namespace musik::testing
