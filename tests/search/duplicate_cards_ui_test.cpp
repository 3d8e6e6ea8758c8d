#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <string>

#include "store/card_database.h"
#include "store/index.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

class DuplicateCardsUiTest : public FormTest {
 protected:
  // Three pairs and a triple among twelve cards in title order, record numbers against it;
  // "Zugabe" is marked.
  CardDatabase BuildDuplicates() {
    const std::vector<std::pair<std::string, std::string>> cards = {
        {" Thriller", "Michael Jackson"}, {"Abbey Road", "The Beatles"}, {"Blue Train", "John Coltrane"},
        {"Blue Train", "John  Coltrane "}, {"KIND OF BLUE", "MILES DAVIS"}, {"Kind of Blue", "Miles Davis"},
        {"Kind of Blue", "Miles Davis"},   {"Thriller", "Michael Jackson"}, {"Thriller", "Quincy Jones"},
        {"Zugabe", "Tonhaus"},             {"abbey road", "the beatles"},   {"\xC4rger", "x"}};
    std::vector<TestCard> stored;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      stored.push_back({.titel = cards[i].first,
                        .record_number = static_cast<int32_t>(cards.size() - 1 - i),
                        .marked = static_cast<int16_t>(cards[i].first == "Zugabe" ? 1 : 0),
                        .herausgeber = cards[i].second});
    }
    return BuildDatabase(Path("d.MUS"), stored);
  }
  std::vector<int16_t> Flags(const CardDatabase& db) {
    std::vector<int16_t> flags;
    for (int32_t p = 0; p <= ReadLastIndex(db); ++p) flags.push_back(ReadCard(db, ReadIndexEntry(db, p).record_number).marked);
    return flags;
  }
  void PageTo(int32_t position) {
    form->card_file().CurrentPosition = position;
    form->ShowCurrentCard();
  }
};

const std::vector<int16_t> kMarkedDuplicates = {0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0};

TEST_F(DuplicateCardsUiTest, OnWhileADatabaseWithCardsIsOpenAndNoCardIsEntered) {
  EXPECT_FALSE(ActionEnabled("DoppelteKartenmarkieren1"));
  BuildDatabase(Path("leer.MUS"), {});
  Open(Path("leer.MUS"));
  EXPECT_FALSE(ActionEnabled("DoppelteKartenmarkieren1"));
  Open(BuildDuplicates().mus);
  EXPECT_TRUE(ActionEnabled("DoppelteKartenmarkieren1"));
  Click("BitBtn9");  // a new card
  EXPECT_FALSE(ActionEnabled("DoppelteKartenmarkieren1"));
  Click("BitBtn2");
  EXPECT_TRUE(ActionEnabled("DoppelteKartenmarkieren1"));
  QAction* item = form->Action(QStringLiteral("DoppelteKartenmarkieren1"));
  EXPECT_EQ(item->text(), QStringLiteral("D&oppelte Karten markieren"));
  EXPECT_EQ(item->statusTip(),
            QString::fromUtf8("Markiert jede Karte, deren Titel und Herausgeber schon auf einer früheren Karte stehen."));
  // No other item of the menu takes its access key.
  QStringList keys;
  for (const QAction* action : form->findChild<QMenu*>(QStringLiteral("Markieren1"))->actions()) {
    const qsizetype at = action->text().indexOf(QChar('&'));
    if (at >= 0) keys << action->text().mid(at + 1, 1).toUpper();
  }
  EXPECT_EQ(keys.count(QStringLiteral("O")), 1) << keys.join(QChar(' ')).toStdString();
}

// Alt+M and O mark the duplicates: every card of a group but the first, the marks set before
// stay; the notice gives the count, and the shown card's check box its new flag. Deleting the
// marked cards then keeps one card of each group.
TEST_F(DuplicateCardsUiTest, AltMAndOMarkTheDuplicatesAndSayHowMany) {
  const CardDatabase db = BuildDuplicates();
  Open(db.mus);
  PageTo(3);
  EXPECT_FALSE(form->CheckBox1->isChecked());
  const std::vector<uint8_t> idx = ReadBytes(db.idx);
  const std::vector<uint8_t> dat = ReadBytes(db.dat);
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_M, Qt::AltModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("Markieren1"));
  QTest::keyClick(menu, Qt::Key_O);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Hinweis: 5 doppelte Karten markiert.")});
  EXPECT_EQ(Flags(db), kMarkedDuplicates);
  EXPECT_EQ(ReadBytes(db.idx), idx);
  EXPECT_EQ(ReadBytes(db.dat), dat);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blue Train"));
  EXPECT_EQ(Counter(), QStringLiteral("4/12"));
  EXPECT_FALSE(platform.busy);

  // "Zugabe" is no duplicate: unmarked, the deletion leaves one card of each group.
  PageTo(9);
  Trigger("Kartenichtmarkieren1");
  platform.Clear();
  platform.answers = {true};
  Trigger("Lsche1");
  EXPECT_EQ(ReadLastIndex(db), 6);
  platform.Clear();
  Trigger("DoppelteKartenmarkieren1");
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Hinweis: Keine doppelten Karten gefunden.")});
  EXPECT_EQ(Flags(db), std::vector<int16_t>(7, 0));
}

TEST_F(DuplicateCardsUiTest, WithoutDuplicatesNothingIsWritten) {
  const CardDatabase db = BuildDatabase(Path("e.MUS"), {{.titel = "Adagio", .record_number = 1, .herausgeber = "A"},
                                                        {.titel = "Adagio", .record_number = 0, .herausgeber = "B"},
                                                        {.titel = "Blues", .record_number = 2, .marked = 1}});
  Open(db.mus);
  const std::vector<uint8_t> files[] = {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag), ReadBytes(db.dat)};
  Trigger("DoppelteKartenmarkieren1");
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Hinweis: Keine doppelten Karten gefunden.")});
  const std::vector<uint8_t> after[] = {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag), ReadBytes(db.dat)};
  EXPECT_TRUE(std::equal(std::begin(files), std::end(files), std::begin(after)));
  EXPECT_FALSE(platform.busy);
}

// "Abbrechen" in the progress: stopped while the cards are read nothing is written; stopped
// between two runs of flags the first run stays (1024 of 1100 duplicates), and nothing more is
// said.
TEST_F(DuplicateCardsUiTest, ACancelledRunKeepsTheFlagsWrittenSoFar) {
  // 1100 pairs: the first cards of the pairs are records 0..1099, the second ones 1100..2199.
  std::vector<TestCard> cards;
  for (int32_t i = 0; i < 1100; ++i) {
    const std::string titel = "Karte" + std::to_string(10000 + i);
    cards.push_back({.titel = titel, .record_number = i, .herausgeber = "Tonhaus"});
    cards.push_back({.titel = titel, .record_number = 1100 + i, .herausgeber = "TONHAUS"});
  }
  const CardDatabase db = BuildDatabase(Path("a.MUS"), cards);
  Open(db.mus);
  const std::vector<uint8_t> mus = ReadBytes(db.mus);
  // 18 steps read the cards (every 128 of 2200), then each run of flags is one.
  platform.cancel_at_step = 5;
  Trigger("DoppelteKartenmarkieren1");
  EXPECT_EQ(ReadBytes(db.mus), mus);
  platform.cancel_at_step = 20;
  Trigger("DoppelteKartenmarkieren1");
  ASSERT_EQ(platform.progress.size(), 2u);
  EXPECT_EQ(platform.progress[1].caption, QStringLiteral("Markieren"));
  EXPECT_TRUE(platform.progress[1].can_cancel);
  ASSERT_EQ(platform.progress[1].steps.size(), 20u);
  EXPECT_EQ(platform.progress[1].steps.back().first, 1100 + 1024);
  const std::vector<int16_t> flags = Flags(db);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), int16_t{1}), 1024);
  for (std::size_t p = 0; p < flags.size(); p += 2) ASSERT_EQ(flags[p], 0) << p;  // the first of each pair
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_FALSE(platform.busy);

  platform.cancel_at_step = 0;
  Trigger("DoppelteKartenmarkieren1");
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Hinweis: 1100 doppelte Karten markiert.")});
  const std::vector<int16_t> all = Flags(db);
  EXPECT_EQ(std::count(all.begin(), all.end(), int16_t{1}), 1100);
}

}  // namespace
}  // namespace musik::testing
