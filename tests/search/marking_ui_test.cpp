/*
 * Runs the card form's marking actions against real database files: a test builds a small
 * database, opens it in the form, triggers a menu action by object name and compares the flags and
 * index entries read back from disk with what the form shows. Answers, file names and dialog
 * handlers are queued on the shared platform object, so they must be in place before the action
 * that uses them. Messages and progress are collected there too and checked afterwards. Flag lists
 * are written in title order, not in record order.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "search/search_dialogs_ui.h"
#include "store/card_database.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

// The helpers read flags from the store instead of asking the form, so an action that changed the
// view and forgot the files would fail here.
class MarkingUiTest : public FormTest {
 protected:
  // Five cards in title order, record numbers against it; "Blues" and "Dur" are marked.
  CardDatabase BuildFive() {
    // After title and record number come the tracks, the flag and the publisher. Because the two
    // orders run against each other, code that takes a position for a record number hits the wrong
    // card: position 0 is Adagio, record 0 is Etüde. Position 2 is the exception, since Chor is
    // also record 2.
    return BuildDatabase(Path("a.MUS"), {{"Adagio", 4, {{"Rock", "Anna", "3:00"}}},
                                         {"Blues", 3, {}, 1},
                                         {"Chor", 2, {}, 0, "Tonhaus"},
                                         {"Dur", 1, {}, 1},
                                         {"Etüde", 0}});
  }
  // A position has to go through the index first, as cards are stored by record number: position 1
  // leads to record 3 and so to the flag of Blues.
  int16_t StoredFlag(const CardDatabase& db, int32_t position) {
    return ReadCard(db, ReadIndexEntry(db, position).record_number).marked;
  }
  std::vector<int16_t> Flags(const CardDatabase& db) {
    std::vector<int16_t> flags;
    // ReadLastIndex() gives the last position, not a count, hence <=. Five cards give 4 and five
    // passes; an empty database gives -1 and an empty vector.
    for (int32_t p = 0; p <= ReadLastIndex(db); ++p) flags.push_back(StoredFlag(db, p));
    return flags;
  }
  // Positions count from 0 and the form's counter from 1, so PageTo(4) shows "5/5". The range is
  // not checked here; callers pass a position that exists in their database.
  void PageTo(int32_t position) {
    form->card_file().CurrentPosition = position;
    form->ShowCurrentCard();
  }
  void QueueTerms(const QString& caption, const QString& term1, const QString& link, const QString& term2) {
    // The handler runs later, while Trigger() has the dialog open, so it captures the strings by
    // copy; references to the parameters would dangle by then.
    platform.dialogs.push_back([=](QDialog& d) {
      // A cast to a reference throws std::bad_cast if the menu item opened another kind of dialog,
      // so the test fails at once instead of filling in the wrong fields.
      auto& dialog = dynamic_cast<TBtnBottomDlg1&>(d);
      EXPECT_EQ(dialog.windowTitle(), caption);
      dialog.Edit1->setText(term1);
      dialog.ComboBox1->setEditText(link);
      dialog.Edit2->setText(term2);
      return static_cast<int>(QDialog::Accepted);
    });
  }
  // Counterpart of QueueTerms() for the dialog with a single term, which the search in the track
  // list uses. Queuing the wrong one of the two makes the cast fail.
  void QueueTerm(const QString& caption, const QString& term) {
    platform.dialogs.push_back([=](QDialog& d) {
      auto& dialog = dynamic_cast<TBtnBottomDlg4&>(d);
      EXPECT_EQ(dialog.windowTitle(), caption);
      dialog.Edit1->setText(term);
      return static_cast<int>(QDialog::Accepted);
    });
  }
};

// Paging forwards and paging backwards end with this same text.
const QString kNoMarked = QStringLiteral("Keine (weitere) markierte Karte gefunden!");

TEST_F(MarkingUiTest, TheMarkingMenuInItsOrder) {
  struct Item {
    const char* name;
    const char* text;  // nullptr: separator
    const char* hint;
    // Default for the entries below; the item for duplicate cards overrides it with 510.
    int help_context = 500;
  };
  const Item items[] = {
      {"MarkiereKarte1", "&Markiere Karte\tStrg+M", "Markiert die aktuelle Karte."},
      {"Kartenichtmarkieren1", "&Karte nicht markieren\tStrg+K", "Die aktuelle Markierung wird entfernt."},
      {"N8", nullptr, nullptr},
      {"nach1", "nach &Titel markieren", "Markiert alle Karten mit Ihrem Suchwort im Titel."},
      {"nachAutormarkieren1", "nach &Herausgeber markieren", "Markiert alle Karten mit Ihrem Suchwort im Feld Autor."},
      {"nachJahrmarkieren1", "nach &Jahr markieren", "Markiert alle Datensätze eines Jahres."},
      {"nachArtmarkieren1", "nach &Art markieren", "Markiert alle Daten einer Art."},
      {"nachSachgebietmarkieren1", "nach &Klassifizierung markieren",
       "Markiert alle Karten mit Ihrem Suchwort im Sachgebiet."},
      {"nachBemerkungmarkieren1", "nach &Bemerkung markieren",
       "Markiert alle Karten mit Ihrem Suchwort in der Bemerkung."},
      {"nachTitelverzeichnismarkieren1", "nach &Titelverzeichnis markieren",
       "Markiert alle Karten mit einem bestimmten Titel."},
      {"DoppelteKartenmarkieren1", "D&oppelte Karten markieren",
       "Markiert jede Karte, deren Titel und Herausgeber schon auf einer früheren Karte stehen.", 510},
      {"N18", nullptr, nullptr},
      {"Alle1", "A&lle Markierungen aufheben...", "Hebt alle Markierungen der Kartei auf."},
      {"AlleKarten1", "Alle Ka&rten markieren...", "Alle Karten der Kartei werden markiert."},
      {"Markierungeninvertieren1", "Markier&ungen invertieren...",
       "Markierungen werden gelöscht, nicht markierte Karten markiert."},
      {"N9", nullptr, nullptr},
      {"Lsche1", "Lö&sche markierte Karten...", "Alle markierten Karten werden gelöscht."},
      {"MarkierteKarteninDatei1", "Markierte Karten in &Datei...",
       "Alle markierten Karten können in einer neuen Datei gesichert werden."},
  };
  QMenu* menu = form->findChild<QMenu*>(QStringLiteral("Markieren1"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->menuAction()->statusTip(), QString::fromUtf8("Menü mit Funktionen zur Markierung."));
  const QList<QAction*> actions = menu->actions();
  // Has to be an ASSERT: the loop indexes both lists with the same i, so a shorter menu would be
  // read past its end.
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
  for (std::size_t i = 0; i < std::size(items); ++i) {
    QAction* a = actions[static_cast<qsizetype>(i)];
    EXPECT_EQ(a->objectName(), QString::fromUtf8(items[i].name));
    EXPECT_EQ(a->isSeparator(), items[i].text == nullptr) << items[i].name;
    // Separators have null text and hint. Their name and position are checked above, then the
    // remaining comparisons are skipped.
    if (items[i].text == nullptr) continue;
    EXPECT_EQ(a->text(), QString::fromUtf8(items[i].text));
    EXPECT_EQ(a->statusTip(), QString::fromUtf8(items[i].hint));
    EXPECT_EQ(a->property("helpContext").toInt(), items[i].help_context) << items[i].name;
  }

  // Paging to marked cards closes the "&Suchen" menu.
  const QList<QAction*> search = form->findChild<QMenu*>(QStringLiteral("Suchen1"))->actions();
  // Guards the three subtractions below, which would give negative indexes on a shorter menu.
  ASSERT_GE(search.size(), 3);
  const QStringList last3 = {search[search.size() - 3]->objectName(), search[search.size() - 2]->objectName(),
                             search[search.size() - 1]->objectName()};
  EXPECT_EQ(last3, (QStringList{"LetzteKarte1", "Nchstemarkierte1", "Vorherigemarkierte1"}));
  EXPECT_EQ(search.back()->text(), QStringLiteral("V&orherige markierte"));
  EXPECT_EQ(search.back()->statusTip(), QString::fromUtf8("Blättert zur vorherigen markierten Karte."));
  EXPECT_EQ(search.back()->property("helpContext").toInt(), 300);
}

TEST_F(MarkingUiTest, StrgMAndStrgKMarkAndUnmarkTheShownCard) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  form->show();
  form->activateWindow();
  // Qt delivers shortcuts to the active window, so the key clicks below would do nothing if sent
  // before the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Chor lies unmarked between two marked cards, so a flag written to a neighbour would show in
  // the list.
  PageTo(2);
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  // The mark is kept in three places that have to agree: the check box, the card held in memory
  // and the stored record.
  EXPECT_EQ(form->card_file().HeldCard.marked, 1);
  EXPECT_EQ(Flags(db), (std::vector<int16_t>{0, 1, 1, 1, 0}));
  QTest::keyClick(form.get(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(form->CheckBox1->isChecked());
  EXPECT_EQ(Flags(db), (std::vector<int16_t>{0, 1, 0, 1, 0}));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Chor"));  // the card is not shown anew
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(MarkingUiTest, PagingToMarkedCardsStopsAtBothEnds) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  // Opening shows position 0, which is unmarked. The search starts behind the shown card and finds
  // Blues at position 1, then Dur at 3.
  Trigger("Nchstemarkierte1");
  EXPECT_EQ(Counter(), QStringLiteral("2/5"));
  EXPECT_TRUE(form->CheckBox1->isChecked());
  Trigger("Nchstemarkierte1");
  EXPECT_EQ(Counter(), QStringLiteral("4/5"));
  Trigger("Nchstemarkierte1");
  // Etüde, the one card left after Dur, is unmarked. The search neither wraps round to Blues nor
  // moves to the last card; it reports and stays on 4/5.
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{kNoMarked}));
  EXPECT_EQ(Counter(), QStringLiteral("4/5"));
  Trigger("Vorherigemarkierte1");
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  // Drops the notice of the forward search, so the next check proves that the backward search gave
  // its own.
  platform.Clear();
  Trigger("Vorherigemarkierte1");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{kNoMarked}));
  EXPECT_EQ(Counter(), QStringLiteral("2/5"));
  EXPECT_FALSE(platform.busy);
}

TEST_F(MarkingUiTest, MarkingByFieldOrTrackListRefreshesTheCheckBoxOfTheShownCard) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  PageTo(2);
  // The stored publisher is "Tonhaus", so the match ignores case. The empty second term adds no
  // condition although the link is "UND"; otherwise no card would be marked.
  QueueTerms(QStringLiteral("Nach Herausgeber markieren..."), QStringLiteral("TONHAUS"), QStringLiteral("UND"),
             QString());
  Trigger("nachAutormarkieren1");
  // Marking adds to the flags already set: Blues and Dur do not match and keep theirs.
  EXPECT_EQ(Flags(db), (std::vector<int16_t>{0, 1, 1, 1, 0}));
  EXPECT_TRUE(form->CheckBox1->isChecked());
  // The held card has to follow the stored flag, not just the check box.
  EXPECT_EQ(form->card_file().HeldCard.marked, 1);
  EXPECT_EQ(form->Label9->text(), QStringLiteral("1 Karten markiert."));

  PageTo(0);
  // "Anna" stands in the single track of Adagio. Paging there first makes the shown card the one
  // that changes, so the refresh of the check box is tested again.
  QueueTerm(QStringLiteral("im Titelverzeichnis suchen..."), QStringLiteral("anna"));
  Trigger("nachTitelverzeichnismarkieren1");
  EXPECT_EQ(Flags(db), (std::vector<int16_t>{1, 1, 1, 1, 0}));
  EXPECT_TRUE(form->CheckBox1->isChecked());

  // A cancelled dialog changes nothing.
  platform.dialogs.push_back([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  // The handler returns Rejected without touching a field. Flags, messages and busy state all have
  // to be as before.
  Trigger("nach1");
  EXPECT_EQ(Flags(db), (std::vector<int16_t>{1, 1, 1, 1, 0}));
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_FALSE(platform.busy);
}

// Marking by a field or the track list says in the status line how many cards it marked:
// every card that matched, also one marked before; none says 0.
TEST_F(MarkingUiTest, MarkingByAFieldOrTheTrackListShowsTheCountInTheStatusLine) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  struct Case {
    const char* item;
    const char* caption;
    QString term;
    const char* status;
  };
  const Case cases[] = {
      // Adagio, Dur (marked before) and Etüde
      {"nach1", "Nach Titel markieren...", QStringLiteral("D"), "3 Karten markiert."},
      {"nachBemerkungmarkieren1", "Nach Bemerkung markieren...", QStringLiteral("nirgends"), "0 Karten markiert."},
      {"nachTitelverzeichnismarkieren1", "im Titelverzeichnis suchen...", QStringLiteral("rock"), "1 Karten markiert."},
  };
  for (const Case& c : cases) {
    // Clears the text of the case before, so that an action that writes no status cannot pass on
    // an old one.
    form->ShowStatusText(QString());
    if (std::string_view(c.item) == "nachTitelverzeichnismarkieren1") {
      QueueTerm(QString::fromUtf8(c.caption), c.term);
    } else {
      // Of the cases listed, the track list item alone opens the dialog with one term; the others
      // need the form with two terms and a link.
      QueueTerms(QString::fromUtf8(c.caption), c.term, QStringLiteral("UND"), QString());
    }
    Trigger(c.item);
    EXPECT_EQ(form->Label9->text(), QString::fromUtf8(c.status)) << c.item;
    EXPECT_TRUE(platform.shown.empty()) << c.item;
  }
  // The three cases work on one database. "D" marks Adagio and Etüde and meets Dur again, giving 3
  // hits for 2 new marks; "rock" then counts Adagio although it is marked by now. Blues keeps its
  // first mark, Chor stays without one.
  EXPECT_EQ(Flags(db), (std::vector<int16_t>{1, 1, 0, 1, 1}));
}

TEST_F(MarkingUiTest, ClearSetAndInvertAskFirstAndShowTheNewState) {
  struct Case {
    const char* item;
    const char* question;
    const char* notice;
    // Expected flags after "yes", starting from 0, 1, 0, 1, 0.
    std::vector<int16_t> flags;
  };
  const Case cases[] = {
      {"Markierungeninvertieren1", "Alle Karten werden invertiert! Fortsetzen?", "Alle Markierungen wurden invertiert.",
       {1, 0, 1, 0, 1}},
      {"Alle1", "Alle Markierungen werden gelöscht! Fortsetzen?", "Markierungen wurden entfernt.", {0, 0, 0, 0, 0}},
      {"AlleKarten1", "Alle Karten werden markiert! Fortsetzen?", "Alle Karten wurden markiert.", {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Built anew under the same path for each case, so that the result of one action is not the
    // starting point of the next.
    const CardDatabase db = BuildFive();
    Open(db.mus);
    platform.Clear();
    // The refusal comes first: it has to leave the starting flags alone, which the confirmed run
    // below then relies on.
    platform.answers = {false};
    Trigger(c.item);
    EXPECT_EQ(Flags(db), (std::vector<int16_t>{0, 1, 0, 1, 0})) << c.item;
    EXPECT_EQ(platform.shown, (std::vector<QString>{QStringLiteral("Frage: ") + QString::fromUtf8(c.question)}));

    platform.Clear();
    platform.answers = {true};
    Trigger(c.item);
    EXPECT_EQ(Flags(db), c.flags) << c.item;
    EXPECT_EQ(platform.shown, (std::vector<QString>{QStringLiteral("Frage: ") + QString::fromUtf8(c.question),
                                                    QStringLiteral("Hinweis: ") + QString::fromUtf8(c.notice)}));
    // The first card is on show and starts unmarked. Inverting and marking everything must tick
    // the box, clearing must leave it empty.
    EXPECT_EQ(form->CheckBox1->isChecked(), c.flags[0] == 1) << c.item;
  }
}

TEST_F(MarkingUiTest, DeletingTheMarkedCardsShowsTheFirstCard) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  // Starts on the last card, whose position 4 no longer exists once two of the five cards are
  // gone.
  PageTo(4);
  platform.answers = {false};
  Trigger("Lsche1");
  EXPECT_EQ(Counter(), QStringLiteral("5/5"));
  platform.Clear();
  platform.answers = {true};
  Trigger("Lsche1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{QStringLiteral("Frage: Sollen die markierten Karten gelöscht werden?"),
                                                  QStringLiteral("Hinweis: Markierte Karten wurden gelöscht!")}));
  // Adagio, Chor and Etüde remain, and the form returns to the first of them instead of keeping
  // its old position.
  EXPECT_EQ(Counter(), QStringLiteral("1/3"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));
  // Chor moves up from position 2 to 1 but keeps record number 2: the deletion closes the gap in
  // the index and does not renumber this record.
  EXPECT_EQ(ReadIndexEntry(db, 1), (IndexEntry{"Chor", 2}));
}

// With no card marked, deleting or copying the marked cards says so at once, asks nothing and
// writes nothing; the shown card stays.
TEST_F(MarkingUiTest, DeletingOrCopyingWithNoCardMarkedSaysSoAndWritesNothing) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  platform.answers = {true};
  Trigger("Alle1");
  PageTo(3);
  // A stale slot after the last entry, which a rewritten index would not keep.
  std::vector<uint8_t> idx = ReadBytes(db.idx);
  idx.insert(idx.end(), idx.end() - IndexEntry::kSize, idx.end());
  WriteBytes(db.idx, idx);
  // Lists the names in the test directory, so that a file left behind by the copy would be noticed
  // as well as a changed one.
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir())) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order; without sorting, two equal listings could compare
    // as different.
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();
  const std::vector<uint8_t> tag = ReadBytes(db.tag);
  for (const char* item : {"Lsche1", "MarkierteKarteninDatei1"}) {
    platform.Clear();
    Trigger(item);  // no answer and no file name queued: none may be asked for
    // The list holds questions as well as notices, so a single notice also proves that no
    // confirmation was asked.
    EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Hinweis: Es sind keine Karten markiert.")}) << item;
    EXPECT_EQ(ReadBytes(db.idx), idx) << item;
    EXPECT_EQ(ReadBytes(db.tag), tag) << item;
    EXPECT_EQ(files(), before) << item;
    EXPECT_EQ(Counter(), QStringLiteral("4/5")) << item;
    EXPECT_FALSE(platform.busy) << item;
  }
}

TEST_F(MarkingUiTest, DeletingEveryCardLeavesAnEmptyDatabaseThatTakesANewCard) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  platform.answers = {true};
  Trigger("AlleKarten1");
  // Queued anew, since the deletion asks a question of its own.
  platform.answers = {true};
  Trigger("Lsche1");
  // -1 is the mark of an empty index, as 0 already stands for one card.
  EXPECT_EQ(ReadLastIndex(db), -1);
  EXPECT_EQ(Counter(), QStringLiteral("0/0"));
  EXPECT_TRUE(form->Edit1->text().isEmpty());
  EXPECT_FALSE(form->CheckBox1->isChecked());
  // With no card on show there is nothing to page to, so both the buttons and the matching menu
  // actions have to be off.
  for (const char* b : {"BitBtn11", "BitBtn12", "BitBtn13", "BitBtn14"}) EXPECT_FALSE(ButtonEnabled(b)) << b;
  for (const char* a : {"Vorwrtsblttern1", "Zurckblttern1", "ErsteKarte1", "LetzteKarte1"}) {
    EXPECT_FALSE(ActionEnabled(a)) << a;
  }

  // Opened again it shows the same; marking and paging to marked cards are off.
  platform.Clear();
  Open(db.mus);
  EXPECT_EQ(Counter(), QStringLiteral("0/0"));
  EXPECT_FALSE(ActionEnabled("MarkiereKarte1"));
  EXPECT_FALSE(ActionEnabled("Nchstemarkierte1"));
  EXPECT_TRUE(platform.shown.empty());

  // Adding a card has to work from the empty state too: the last index goes from -1 to 0 and the
  // counter from 0/0 to 1/1.
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Neu"));
  Click("BitBtn1");
  EXPECT_EQ(Counter(), QStringLiteral("1/1"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Neu"));
  EXPECT_EQ(ReadLastIndex(db), 0);
}

TEST_F(MarkingUiTest, CopyingTheMarkedCardsAsksForAName) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  PageTo(3);
  // One entry for each of the two triggers: no name at all, then an empty name. Both have to end
  // without a copy.
  platform.file_names = {std::nullopt, QString()};
  Trigger("MarkierteKarteninDatei1");
  Trigger("MarkierteKarteninDatei1");
  EXPECT_FALSE(std::filesystem::exists(Path("kopie.MUS")));

  // Given without an extension; the copy is then expected under "kopie.MUS".
  platform.file_names = {QString::fromStdString(Path("kopie"))};
  Trigger("MarkierteKarteninDatei1");
  EXPECT_EQ(platform.file_filters.back(), QStringLiteral("Musik-Dateien (*.MUS)"));
  const CardDatabase copy = DatabasePathsFor(Path("kopie.MUS"));
  EXPECT_EQ(ReadLastIndex(copy), 1);
  // Two cards were copied, so the last index is 1 and holds Dur, the second marked card in title
  // order.
  EXPECT_EQ(ReadIndexEntry(copy, 1), (IndexEntry{"Dur", 1}));
  // No message; the open database and the shown card stay.
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_EQ(Counter(), QStringLiteral("4/5"));
  // The copy must not become the open database, or later edits would go into the wrong file.
  EXPECT_EQ(form->card_file().Database, db);
}

TEST_F(MarkingUiTest, CopyingOntoAnExistingDatabaseAsksFirst) {
  const CardDatabase db = BuildFive();
  const CardDatabase other = BuildDatabase(Path("b.MUS"), {{"Alt", 0}, {"Mitte", 1}, {"Uralt", 2}});
  const std::vector<uint8_t> before = ReadBytes(other.mus);
  Open(db.mus);
  // The question has to be about "b.MUS", so the extension must be added before the check whether
  // the file exists.
  platform.file_names = {QString::fromStdString(Path("b"))};
  platform.answers = {false};
  Trigger("MarkierteKarteninDatei1");
  const QString exists = QString::fromUtf8("Die Datei existiert schon! Überschreiben?");
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Frage: ") + exists});
  EXPECT_EQ(ReadBytes(other.mus), before);
  EXPECT_EQ(ReadLastIndex(other), 2);

  // Ja replaces the three cards by the two marked ones; no message.
  platform.Clear();
  // This time the name carries its extension, which must not be added twice; otherwise the
  // existing file would not be found and no question asked.
  platform.file_names = {QString::fromStdString(Path("b.MUS"))};
  platform.answers = {true};
  Trigger("MarkierteKarteninDatei1");
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Frage: ") + exists});
  EXPECT_EQ(ReadLastIndex(other), 1);
  // Records are numbered afresh in the copy: Blues was record 3 in the source and becomes 0, Dur
  // follows as 1.
  EXPECT_EQ(ReadIndexEntry(other, 0), (IndexEntry{"Blues", 0}));
  EXPECT_EQ(ReadIndexEntry(other, 1), (IndexEntry{"Dur", 1}));
  EXPECT_EQ(Counter(), QStringLiteral("1/5"));
}

TEST_F(MarkingUiTest, CopyingOntoTheOpenDatabaseIsRefused) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  const std::vector<uint8_t> idx = ReadBytes(db.idx);
  // The save dialog's name is a base name; "./" reaches the same files.
  platform.file_names = {QString::fromStdString((dir() / "." / "a").string())};
  // The target has to be recognised as the open database although its path is spelt differently,
  // so comparing the two texts would not be enough.
  Trigger("MarkierteKarteninDatei1");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{QString::fromUtf8("Die aktuelle Datei kann nicht überschrieben werden!")}));
  // The refusal comes before the question about overwriting: no answer is queued, and none may be
  // needed.
  EXPECT_TRUE(platform.Questions().empty());
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_EQ(ReadLastIndex(db), 4);
  EXPECT_EQ(ReadBytes(db.idx), idx);
  EXPECT_FALSE(platform.busy);
}

TEST_F(MarkingUiTest, CopyingOntoADatabaseInUseShowsTheNotice) {
  const CardDatabase db = BuildFive();
  const CardDatabase other = BuildDatabase(Path("b.MUS"), {{"Zugabe", 0}});
  Open(db.mus);
  // Held until the end of the test, so the lock is in force while the copy tries to replace the
  // database.
  const DatabaseLock held_elsewhere(other);
  platform.file_names = {QString::fromStdString(Path("b"))};
  platform.answers = {true};
  Trigger("MarkierteKarteninDatei1");
  // The lock matters after the user has agreed: first the question, then the notice, and the
  // single card of the target stays.
  EXPECT_EQ(platform.shown, (std::vector<QString>{QString::fromUtf8("Frage: Die Datei existiert schon! Überschreiben?"),
                                                  QStringLiteral("Hinweis: ") + QString::fromUtf8(kDatabaseBusyNotice)}));
  EXPECT_EQ(ReadLastIndex(other), 0);
  EXPECT_FALSE(platform.busy);
}

// "Abbrechen" in the progress of "Alle Karten markieren": the runs of flags written until
// then stay (1024 of 1500 cards), and nothing more is said.
TEST_F(MarkingUiTest, ACancelledMarkingKeepsTheFlagsWrittenSoFar) {
  std::vector<TestCard> cards;
  // Starting at 10000 keeps the numbers at five digits, so title order equals number order and
  // card i has position i and record i.
  for (int i = 0; i < 1500; ++i) cards.push_back({"Karte" + std::to_string(10000 + i), i});
  const CardDatabase db = BuildDatabase(Path("a.MUS"), cards);
  Open(db.mus);
  platform.answers = {true};
  // 12 steps walk the index (every 128 cards), then the first run of 1024 flags is written
  // and the second is stopped before it.
  platform.cancel_at_step = 14;
  Trigger("AlleKarten1");
  // Both size checks are ASSERTs because the lines after them index the list and take its last
  // element.
  ASSERT_EQ(platform.progress.size(), 1u);
  EXPECT_EQ(platform.progress[0].caption, QStringLiteral("Markieren"));
  EXPECT_TRUE(platform.progress[0].can_cancel);
  ASSERT_EQ(platform.progress[0].steps.size(), 14u);
  // The progress already reports the 1024 flags written when the cancel takes effect, so the
  // remaining 476 cards are left untouched.
  EXPECT_EQ(platform.progress[0].steps.back(), (std::pair<int64_t, int64_t>{1024, 1500}));
  const std::vector<int16_t> flags = Flags(db);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), int16_t{1}), 1024);
  // The question stands alone: neither the notice of a finished marking nor one about the cancel
  // may follow.
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Frage: Alle Karten werden markiert! Fortsetzen?")});
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_FALSE(platform.busy);
}

// The deletion of the marked cards shows its progress but cannot be stopped half-way.
TEST_F(MarkingUiTest, DeletingTheMarkedCardsShowsProgressWithoutCancel) {
  const CardDatabase db = BuildFive();
  Open(db.mus);
  platform.answers = {true};
  platform.cancel_at_step = 1;  // a dialog with "Abbrechen" would stop here
  Trigger("Lsche1");
  ASSERT_EQ(platform.progress.size(), 1u);
  EXPECT_EQ(platform.progress[0].caption, QStringLiteral("Markierte Karten löschen"));
  EXPECT_FALSE(platform.progress[0].can_cancel);
  EXPECT_FALSE(platform.progress[0].steps.empty());
  EXPECT_EQ(platform.Notices(), std::vector<QString>{QStringLiteral("Markierte Karten wurden gelöscht!")});
  EXPECT_TRUE(platform.Errors().empty());
  // Blues and Dur are gone in spite of the requested cancel, which leaves three cards and 2 as the
  // last position.
  EXPECT_EQ(ReadLastIndex(db), 2);
}

}  // namespace
}  // namespace musik::testing
