// Window tests of card file maintenance: deleting a card with its safety copy and restoring it.
#include "maintenance/maintenance_fixture_ui.h"

#include <filesystem>
#include <ostream>

namespace musik::testing {
namespace {

namespace fs = std::filesystem;

// ---- Delete ----

struct DeleteCase {
  const char* trigger;  // menu item or tool-bar button
  // The index position shown when the deletion starts, counted from 0. It is not the record
  // number, which the cards in the test set differently on purpose.
  int32_t position;
  // One less than `position`, or 0 when the first card goes, since there is no card before it.
  int32_t now_current;
  const char* shown;
  // Position and number of cards, counted from 1: index position 1 of two cards reads "2/2".
  const char* counter;
};

// A failing case names its trigger and position instead of the parameter's bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.trigger << " at position " << c.position; }

// The fixture already derives from FormTest, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second ::testing::Test base.
class DeleteTest : public MaintenanceTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, RemovesOnlyTheIndexEntryAndShowsTheCardBefore) {
  const DeleteCase& c = GetParam();
  // The record numbers 2, 0, 1 differ from the positions 0, 1, 2, so code that confuses the two
  // shows the wrong card.
  Start({{"Adagio", 2}, {"Blues", 0}, {"Chanson", 1}}, c.position);
  const auto mus = ReadBytes(db.mus);
  const auto dat = ReadBytes(db.dat);
  const auto idx_size = fs::file_size(db.idx);
  // Answers are used up in the order of the questions: yes to deleting, no to the safety copy.
  platform.answers = {true, false};
  if (std::string_view(c.trigger) == "BitBtn10") {
    Click("BitBtn10");
  } else {
    Trigger(c.trigger);
  }
  EXPECT_EQ(platform.Questions(), (std::vector<QString>{U(kReallyDelete), U(kSafetyCopy)}));
  EXPECT_TRUE(platform.Notices().empty());
  // This is the last valid position, not a count: three cards have 2, the two that remain have 1.
  EXPECT_EQ(ReadLastIndex(db), 1);
  // The index file does not shrink. The lower last position alone takes the final slot out of use,
  // and the card's record and track list stay in their files.
  EXPECT_EQ(fs::file_size(db.idx), idx_size);
  EXPECT_EQ(ReadBytes(db.mus), mus);
  EXPECT_EQ(ReadBytes(db.dat), dat);
  EXPECT_EQ(form->card_file().CurrentPosition, c.now_current);
  EXPECT_EQ(form->Edit1->text(), U(c.shown));
  EXPECT_EQ(Counter(), U(c.counter));
  EXPECT_FALSE(fs::exists(Path("sicher.mu$")));
}

// Position 2 removes "Chanson" and steps back to "Blues" at 1. Position 0 stays at 0, where
// "Blues" has moved up. The button case takes the middle card, so "Adagio" before it is shown.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest,
                         ::testing::Values(DeleteCase{"Lschen2", 0, 0, "Blues", "1/2"},
                                           DeleteCase{"Lschen2", 2, 1, "Blues", "2/2"},
                                           DeleteCase{"BitBtn10", 1, 0, "Adagio", "1/2"}),
                         [](const auto& info) {
                           // GoogleTest wants unique names of letters, digits and underscores. The
                           // position keeps the two "Lschen2" cases apart, as in "Lschen2At0".
                           return std::string(info.param.trigger) + "At" + std::to_string(info.param.position);
                         });

TEST_F(MaintenanceTest, DeletionLeavesTheEntriesInOrderAndTheStaleLastSlot) {
  Start({{"Adagio", 2}, {"Blues", 0}, {"Chanson", 1}}, 0);
  Delete(true, false);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Blues", "Chanson"}));
  // Slot 1 held "Blues" with record 0 before. The 1 shows that the entry moved down whole, key and
  // record number together.
  EXPECT_EQ(ReadIndexEntry(db, 1).record_number, 1);
  // The slot after the new last position keeps a copy of the former last entry.
  EXPECT_EQ(ReadIndexEntry(db, 2), (IndexEntry{"Chanson", 1}));
}

TEST_F(MaintenanceTest, NeinToTheFirstQuestionChangesNothing) {
  Start({{"Adagio", 0}, {"Blues", 1}}, 1);
  const auto idx = ReadBytes(db.idx);
  // With the first answer no, the helper queues no second one, so its second argument has no
  // effect here.
  Delete(false, false);
  EXPECT_EQ(ReadBytes(db.idx), idx);
  // The last position is kept in the tag file, outside the index bytes compared above, so it needs
  // its own check.
  EXPECT_EQ(ReadLastIndex(db), 1);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  EXPECT_FALSE(fs::exists(Path("sicher.mu$")));
  EXPECT_FALSE(fs::exists(Path("sicher.id$")));
}

TEST_F(MaintenanceTest, SafetyCopyHoldsTheEntryCardAndTrackList) {
  // "Blues" sits at position 1 but has record number 3, so the checks below can tell which of the
  // two the safety copy follows.
  Start({{"Adagio", 0}, {"Blues", 3, {{"Eins", "Anna", "1:00"}}, 1, "Tonhaus"}, {"Chanson", 1}}, 1);
  Delete(true, true);
  ASSERT_TRUE(SafetyFilesPresent());
  // The members go in the order card file, index, tag, tracks, which is not the order of
  // kSafetyFiles.
  const CardDatabase safety{Path("sicher.mu$"), Path("sicher.id$"), Path("sicher.ta$"), Path("sicher.da$")};
  // The saved entry keeps the original record number 3, although the card and its track list lie
  // at record 0 of the safety files.
  EXPECT_EQ(ReadIndexEntry(safety, 0), (IndexEntry{"Blues", 3}));
  EXPECT_EQ(ReadLastIndex(safety), 0);
  // Comparing with the open database after the deletion works because record 3 is still there; the
  // deletion took just its index entry.
  EXPECT_EQ(ReadCard(safety, 0), ReadCard(db, 3));
  EXPECT_EQ(ReadTrackList(safety, 0), ReadTrackList(db, 3));
  // Each of the four files holds exactly one element.
  EXPECT_EQ(fs::file_size(Path("sicher.id$")), IndexEntry::kSize);
  EXPECT_EQ(fs::file_size(Path("sicher.ta$")), kLastIndexSize);
  EXPECT_EQ(fs::file_size(Path("sicher.mu$")), CardRecord::kSize);
  EXPECT_EQ(fs::file_size(Path("sicher.da$")), TrackListRecord::kSize);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Chanson"}));
}

// The safety copy lies in the working directory, wherever the database is.
TEST_F(MaintenanceTest, SafetyCopyGoesToTheWorkingDirectory) {
  // The folder has to exist before the database is built in it.
  fs::create_directory(Path("daten"));
  Start({{"Adagio", 0}, {"Blues", 1}}, 0, "daten/jazz.MUS");
  Delete(true, true);
  EXPECT_TRUE(SafetyFilesPresent());
  EXPECT_FALSE(fs::exists(Path("daten/sicher.mu$")));
  // The files were looked for under the test's folder. That says something about the working
  // directory because the two are the same.
  EXPECT_EQ(fs::current_path(), dir());
}

TEST_F(MaintenanceTest, NeinToTheSafetyCopyKeepsTheOlderOne) {
  Start({{"Adagio", 0}, {"Blues", 1}, {"Chanson", 2}}, 0);
  // The current position stays 0, where "Blues" has moved up, so the next call deletes that card.
  Delete(true, true);  // Adagio saved
  Delete(true, false);  // Blues deleted without a copy
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Chanson"}));
  // Getting "Adagio" back, not "Blues", proves that the second deletion neither replaced nor
  // removed the earlier copy.
  Trigger("Wiederherstellen1");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Chanson"}));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));
}

// The refusal comes before anything is written: the safety copy of the card deleted before
// stays, and a restore brings that card back.
TEST_F(MaintenanceTest, OneCardIsNeverDeletedAndTheEarlierSafetyCopyStays) {
  Start({{"Adagio", 0}, {"Solo", 1, {{"Eins", "Anna", "1:00"}}}});
  Delete(true, true);  // Adagio saved
  ASSERT_EQ(Keys(), std::vector<std::string>{"Solo"});
  std::vector<std::vector<uint8_t>> safety;
  for (const std::string& f : kSafetyFiles) safety.push_back(ReadBytes(Path(f)));
  const auto idx = ReadBytes(db.idx);
  const auto tag = ReadBytes(db.tag);
  // Drops the questions and notices of the first deletion, so the comparison below sees those of
  // the refused one alone.
  platform.Clear();
  Delete(true, true);
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kLastCard)});
  // The refusal leaves the operation early and must still reset the busy state.
  EXPECT_FALSE(platform.busy);
  EXPECT_EQ(ReadBytes(db.idx), idx);
  // The tag file holds the last position; if it were lowered here, the card would be lost even
  // with the index untouched.
  EXPECT_EQ(ReadBytes(db.tag), tag);
  for (std::size_t i = 0; i < kSafetyFiles.size(); ++i) {
    EXPECT_EQ(ReadBytes(Path(kSafetyFiles[i])), safety[i]) << kSafetyFiles[i];
  }
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Solo"));
  platform.Clear();
  Trigger("Wiederherstellen1");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Solo"}));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));
  EXPECT_EQ(Counter(), QStringLiteral("1/2"));
}

// Without an earlier safety copy the refused deletion leaves none either.
TEST_F(MaintenanceTest, OneCardIsNeverDeletedAndNoSafetyCopyIsWritten) {
  Start({{"Solo", 0, {{"Eins", "Anna", "1:00"}}}});
  const auto idx = ReadBytes(db.idx);
  // Both answers are yes, so the absence of the safety files below comes from the refusal and not
  // from a no.
  Delete(true, true);
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kLastCard)});
  EXPECT_EQ(ReadBytes(db.idx), idx);
  EXPECT_EQ(ReadLastIndex(db), 0);
  for (const std::string& f : kSafetyFiles) EXPECT_FALSE(fs::exists(Path(f))) << f;
  platform.Clear();
  Trigger("Wiederherstellen1");
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kNoSafetyCopy)});
  EXPECT_EQ(Keys(), std::vector<std::string>{"Solo"});
}

TEST_F(MaintenanceTest, OnTheTrackPageBothControlsDeleteTheTrack) {
  for (const char* control : {"Lschen2", "BitBtn10"}) {
    // Built anew for each control, because every round removes a track and the second one needs
    // both again.
    Start({{"Adagio", 0, {{"Eins", "Anna", "1:00"}, {"Zwei", "Bert", "2:00"}}}, {"Blues", 1}});
    form->TabbedNotebook1->setCurrentIndex(1);
    form->StringGrid1->setCurrentCell(0, 0);
    platform.Clear();
    // A track has no safety copy, so one answer is enough.
    platform.answers = {true};
    if (control[0] == 'B') {
      Click(control);
    } else {
      Trigger(control);
    }
    EXPECT_EQ(platform.Questions(), std::vector<QString>{U("Aktuellen Titel löschen?")}) << control;
    // Both cards must survive: last position 1 means two entries, while the track list shrinks
    // from two rows to one.
    EXPECT_EQ(ReadLastIndex(db), 1) << control;
    EXPECT_EQ(ReadTrackList(db, 0).row_count, 1) << control;
  }
}

TEST_F(MaintenanceTest, F8DeletesTheCardOrOnTheTrackPageTheTrack) {
  Start({{"Adagio", 0, {{"Eins", "Anna", "1:00"}}}, {"Blues", 1}});
  form->show();
  form->activateWindow();
  // Qt matches window shortcuts in the active window, so the key must not be sent before
  // activation is complete.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->TabbedNotebook1->setCurrentIndex(1);
  platform.answers = {true};
  QTest::keyClick(form.get(), Qt::Key_F8);
  EXPECT_EQ(platform.Questions(), std::vector<QString>{U("Aktuellen Titel löschen?")});
  // The list may become empty, unlike the card file, which keeps at least one card.
  EXPECT_EQ(ReadTrackList(db, 0).row_count, 0);
  // The same key now acts on the card, so it asks two questions and needs two answers.
  form->TabbedNotebook1->setCurrentIndex(0);
  platform.Clear();
  platform.answers = {true, false};
  QTest::keyClick(form.get(), Qt::Key_F8);
  EXPECT_EQ(platform.Questions(), (std::vector<QString>{U(kReallyDelete), U(kSafetyCopy)}));
  EXPECT_EQ(Keys(), std::vector<std::string>{"Blues"});
}

// ---- Restore ----

struct RestoreCase {
  const char* deleted;  // the key of the safety copy
  std::vector<std::string> keys_after;
  // Where the restored entry lands in the index, which is also the card shown afterwards.
  int32_t position;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << "safety copy of " << c.deleted; }

class RestoreTest : public MaintenanceTest, public ::testing::WithParamInterface<RestoreCase> {};

// The safety copy comes from another database, so the key may sort anywhere in the open one.
TEST_P(RestoreTest, InsertsAfterEqualKeysUnderANewRecordNumber) {
  const RestoreCase& c = GetParam();
  // "Zzz" is there because the last card of a file cannot be deleted; without it no safety copy
  // would arise.
  Start({{c.deleted, 0, {{"Eins", "Anna", "1:00"}}, 1, "Tonhaus"}, {"Zzz", 1}}, 0, "alt.MUS");
  // Read while the card is still in its own database, since `db` refers to another one after the
  // second Start.
  const CardRecord saved = ReadCard(db, 0);
  Delete(true, true);
  // The highest record number is 7, not the number of cards, so the restored card must get 7 + 1 =
  // 8. The two equal keys have different record numbers, 4 and 1.
  Start({{"Blues", 4}, {"Blues", 1}, {"Chanson", 7}});
  platform.Clear();
  Trigger("Wiederherstellen1");
  EXPECT_EQ(Keys(), c.keys_after);
  EXPECT_EQ(ReadIndexEntry(db, c.position).record_number, 8);
  EXPECT_EQ(ReadCard(db, 8), saved);
  EXPECT_EQ(ReadTrackList(db, 8).row(1), (Track{"Eins", "Anna", "1:00"}));
  EXPECT_EQ(fs::file_size(db.idx), 4 * IndexEntry::kSize);
  EXPECT_EQ(form->card_file().CurrentPosition, c.position);
  EXPECT_EQ(form->Edit1->text(), QString::fromStdString(c.deleted));
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kRestored)});
  // A successful restore uses up the safety copy, so the second attempt below finds nothing and
  // cannot insert the card twice.
  for (const std::string& f : kSafetyFiles) EXPECT_FALSE(fs::exists(Path(f))) << f;
  platform.Clear();
  Trigger("Wiederherstellen1");
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kNoSafetyCopy)});
}

// "Zebra" sorts behind everything and lands at 3. "Blues" goes behind both equal keys at 0 and 1,
// to 2. "Adagio" goes to the front at 0.
INSTANTIATE_TEST_SUITE_P(Cases, RestoreTest,
                         ::testing::Values(RestoreCase{"Zebra", {"Blues", "Blues", "Chanson", "Zebra"}, 3},
                                           RestoreCase{"Blues", {"Blues", "Blues", "Blues", "Chanson"}, 2},
                                           RestoreCase{"Adagio", {"Adagio", "Blues", "Blues", "Chanson"}, 0}),
                         [](const auto& info) { return std::string(info.param.deleted); });

TEST_F(MaintenanceTest, RestoreDropsStaleSlotsOfEarlierDeletions) {
  Start({{"Adagio", 0}, {"Blues", 1}, {"Chanson", 2}}, 2);
  Delete(true, true);
  // Two entries are valid, but the file still has three slots; the next deletion leaves one valid
  // entry and two stale slots.
  EXPECT_EQ(fs::file_size(db.idx), 3 * IndexEntry::kSize);
  Delete(true, false);
  Trigger("Wiederherstellen1");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Chanson"}));
  // The restore writes the index back with its two valid entries alone, so the file loses the
  // stale slot.
  EXPECT_EQ(fs::file_size(db.idx), 2 * IndexEntry::kSize);
  // The highest record number left in the index is 0, so the restored card reuses record 1.
  EXPECT_EQ(ReadIndexEntry(db, 1).record_number, 1);
}

TEST_F(MaintenanceTest, RestoreWithoutSafetyCopyTellsSo) {
  Start({{"Adagio", 0}, {"Blues", 1}});
  const auto idx = ReadBytes(db.idx);
  Trigger("Wiederherstellen1");
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kNoSafetyCopy)});
  EXPECT_EQ(ReadBytes(db.idx), idx);
}

TEST_F(MaintenanceTest, RestoreWithAMissingPartWritesNothing) {
  for (const char* missing : {"sicher.id$", "sicher.da$"}) {
    // Each round starts from a fresh database, and its deletion writes a full safety copy again,
    // including the part removed in the round before.
    Start({{"Adagio", 0}, {"Blues", 1}, {"Chanson", 2}}, 1);
    Delete(true, true);
    fs::remove(Path(missing));
    const auto mus = ReadBytes(db.mus);
    const auto idx = ReadBytes(db.idx);
    platform.Clear();
    Trigger("Wiederherstellen1");
    // An incomplete copy is reported as an error, not with the notice for no copy at all.
    EXPECT_EQ(platform.Errors(), std::vector<QString>{U("Datei nicht gefunden")}) << missing;
    // Unchanged bytes show that the missing part is noticed before the card or its entry is
    // written, whichever part it is.
    EXPECT_EQ(ReadBytes(db.mus), mus) << missing;
    EXPECT_EQ(ReadBytes(db.idx), idx) << missing;
    EXPECT_EQ(ReadLastIndex(db), 1) << missing;
    // A failed restore keeps the remaining parts, whereas a successful one removes them.
    EXPECT_TRUE(fs::exists(Path("sicher.mu$"))) << missing;
  }
}

// ---- Duplicate ----

}  // namespace
}  // namespace musik::testing
