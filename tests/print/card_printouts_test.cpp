/*
 * Checks the exact lines of the card printouts: blocks of one card, runs over many cards, one-line
 * lists and the search for a term. Databases are built in a temporary directory and printed to a
 * device that records its lines and calls instead of using a printer. The first tests pin down a
 * single block, and the later ones put the expected runs together from the same pieces. The last
 * ones cover failures before and during a job, where the order of reading the database and opening
 * the device matters.
 */
#include "print/card_printouts.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "store/io_error.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/recording_printer.h"
#include "support/temp_dir.h"

namespace musik::testing {
namespace {

using Lines = std::vector<std::string>;

// The rule inside a card block is 112 characters wide; the lists use one of 109.
const std::string kSep(112, '-');

// The fourteen lines every block starts with, for FilledCard(titel).
Lines Head(const std::string& titel, const std::string& mark = "", const std::string& remark = "verliehen") {
  // The mark is always element 1, which the mark test reads by its index, and the remark is the
  // last element.
  return {"", mark, "Titel\t\t: " + titel, kSep, "Herausgeber\t: Tonhaus", "",
          "Klassifizierung\t: Jazz\tBewertung\t: gut", "", "Jahr\t\t: 1990\tArt\t: CD",
          "Preis\t\t: 29,90\tGesamtdauer\t: 45:00", "", kSep, "Bemerkung:", remark};
}

// Lines is a type of the standard library, so argument-dependent lookup does not find this
// operator; it is found because the tests stand in the same namespace.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Stored {
  CardRecord card;
  std::vector<Track> tracks;
};

class CardPrintoutsTest : public TempDirTest {
 protected:
  // The cards at positions 0.. in the order given, with record numbers in reverse order.
  CardDatabase Build(const std::vector<Stored>& cards) {
    std::vector<TestCard> index;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      // Three cards get the record numbers 2, 1, 0, so a printout that read records by position
      // would come out in the wrong order.
      index.push_back({cards[i].card[CardField::Titel], static_cast<int32_t>(cards.size() - 1 - i), cards[i].tracks});
    }
    const CardDatabase db = BuildDatabase(Path("m.MUS"), index);
    // Replaces the card the builder made with the full one, at the record number its index entry
    // points to.
    for (std::size_t i = 0; i < cards.size(); ++i) WriteCard(db, index[i].record_number, cards[i].card, false);
    return db;
  }

  // The block of one stored card through the views, as the single-card command prints it.
  Lines Block(const Stored& s, bool with_tracks, BlockForm form) {
    // The views read encoded bytes, not the structs, so the card and the list are encoded first.
    // Both arrays must live until the block is written.
    std::array<uint8_t, CardRecord::kSize> card_bytes;
    EncodeCard(s.card, card_bytes);
    TrackListRecord list;
    // The count is set apart from the rows, as only it tells how many of the list's rows are in
    // use.
    list.row_count = static_cast<int16_t>(s.tracks.size());
    std::copy(s.tracks.begin(), s.tracks.end(), list.rows.begin());
    std::array<uint8_t, TrackListRecord::kSize> list_bytes;
    EncodeTrackList(list, list_bytes);
    const TrackListView tracks(list_bytes.data());
    RecordingTextDevice device;
    // A null pointer means no track list at all, which prints differently from a list with no
    // rows.
    WriteCardBlock(device, CardView(card_bytes.data()), with_tracks ? &tracks : nullptr, form);
    // No job is opened or closed here, so the lines are still pending and not yet printed.
    return device.pending;
  }

  // Every run in these tests gets a device not used before, so its lines, calls and job count
  // belong to that run alone.
  RecordingTextDevice device;
};

// The second track has no time, so its line must end with the separator.
const std::vector<Track> kTwoTracks = {{"Eins", "Anna", "3:10"}, {"Zwei", "Ben", ""}};

TEST_F(CardPrintoutsTest, BlockFormsWithAndWithoutTrackList) {
  const Stored card{FilledCard("Adagio"), kTwoTracks};
  const Lines rows = {"Eins  /  Anna  /  3:10", "Zwei  /  Ben  /  "};
  EXPECT_EQ(Block(card, false, BlockForm::kSingle), Head("Adagio"));
  EXPECT_EQ(Block(card, true, BlockForm::kSingle), Head("Adagio") + Lines{kSep} + rows);
  // Run form: a card with a one-line remark and no track list takes 17 lines.
  EXPECT_EQ(Block(card, false, BlockForm::kRun), (Head("Adagio") + Lines{"", "", ""}));
  EXPECT_EQ(Block(card, false, BlockForm::kRun).size(), 17u);
  // Run form adds an empty line before the rule and three after the rows: 14 + 2 + 2 + 3 = 21
  // lines.
  EXPECT_EQ(Block(card, true, BlockForm::kRun), (Head("Adagio") + Lines{"", kSep} + rows + Lines{"", "", ""}));
  // A track list of no rows: the separator alone, and in run form the empty line after it.
  const Stored no_tracks{FilledCard("Adagio"), {}};
  EXPECT_EQ(Block(no_tracks, true, BlockForm::kSingle), Head("Adagio") + Lines{kSep});
  EXPECT_EQ(Block(no_tracks, true, BlockForm::kRun), (Head("Adagio") + Lines{"", kSep, "", "", ""}));
}

TEST_F(CardPrintoutsTest, MarkEmptyFieldsAndRemarkLines) {
  EXPECT_EQ(Block({FilledCard("A", 1), {}}, false, BlockForm::kSingle)[1], "*");
  EXPECT_EQ(Block({FilledCard("A", 2), {}}, false, BlockForm::kSingle)[1], "");  // only 1 is marked
  // Empty fields keep their labels, and the empty remark keeps its line, so the block still has
  // fourteen lines.
  CardRecord empty;
  const Lines lines = Block({empty, {}}, false, BlockForm::kSingle);
  EXPECT_EQ(lines, (Lines{"", "", "Titel\t\t: ", kSep, "Herausgeber\t: ", "", "Klassifizierung\t: \tBewertung\t: ", "",
                          "Jahr\t\t: \tArt\t: ", "Preis\t\t: \tGesamtdauer\t: ", "", kSep, "Bemerkung:", ""}));
  // The remark goes to the device with its CR LF: the device breaks the line there.
  CardRecord two_lines = FilledCard("A");
  two_lines[CardField::Bemerkung] = "erste\r\nzweite";
  EXPECT_EQ(Block({two_lines, {}}, false, BlockForm::kSingle).back(), "erste\r\nzweite");
}

TEST_F(CardPrintoutsTest, AllAndMarkedCardsInTitleOrder) {
  const CardDatabase db = Build({{FilledCard("Adagio", 1), kTwoTracks}, {FilledCard("Blues"), {}}, {FilledCard("Cello", 1), {}}});
  ASSERT_TRUE(PrintCards(db, CardFilter::kAll, false, device));
  const Lines end = {"", "", ""};
  EXPECT_EQ(device.printed, Head("Adagio", "*") + end + Head("Blues") + end + Head("Cello", "*") + end);

  RecordingTextDevice marked;
  ASSERT_TRUE(PrintCards(db, CardFilter::kMarked, true, marked));
  const Lines adagio_tracks = {"", kSep, "Eins  /  Anna  /  3:10", "Zwei  /  Ben  /  ", "", "", ""};
  // Cello has no tracks, but track lists were asked for, so it still gets the rule and the empty
  // line after it.
  const Lines cello_tracks = {"", kSep, "", "", ""};
  EXPECT_EQ(marked.printed, Head("Adagio", "*") + adagio_tracks + Head("Cello", "*") + cello_tracks);
  // The whole run is one job, not one per card.
  EXPECT_EQ(marked.jobs, 1);
}

// Finding no card is not a failure: the job is opened and closed, and the call returns true.
TEST_F(CardPrintoutsTest, NoMarkedCardIsAJobWithoutLines) {
  const CardDatabase db = Build({{FilledCard("Adagio"), {}}, {FilledCard("Blues"), {}}});
  ASSERT_TRUE(PrintCards(db, CardFilter::kMarked, true, device));
  EXPECT_EQ(device.calls, (Lines{"open", "close"}));
}

TEST_F(CardPrintoutsTest, ListLinesFollowTheLayout) {
  CardRecord no_year = FilledCard("Adagio", 1);
  // Only layout 3 prints the year, so the empty field shows up there alone.
  no_year[CardField::Jahr] = "";
  const CardDatabase db = Build({{no_year, {}}, {FilledCard("Blues"), {}}});
  const std::string list_sep(109, '-');
  const struct {
    int layout;
    Lines cards;
  } cases[] = {
      {1, {"Adagio / Tonhaus / CD", "Blues / Tonhaus / CD"}},
      {2, {"Adagio / CD / Jazz", "Blues / CD / Jazz"}},
      {3, {"Adagio / CD / ", "Blues / CD / 1990"}},  // an empty Jahr leaves the line ending in " / "
  };
  for (const auto& c : cases) {
    RecordingTextDevice d;
    ASSERT_TRUE(PrintCardList(db, CardFilter::kAll, "Liste aller Karten", c.layout, d));
    EXPECT_EQ(d.printed, (Lines{"Liste aller Karten", list_sep} + c.cards)) << "layout " << c.layout;
  }
  ASSERT_TRUE(PrintCardList(db, CardFilter::kMarked, "Liste aller markierten Karten", 3, device));
  EXPECT_EQ(device.printed, (Lines{"Liste aller markierten Karten", list_sep, "Adagio / CD / "}));
}

// A list prints its heading and rule even without cards, while a run of blocks has no heading and
// stays empty.
TEST_F(CardPrintoutsTest, AnEmptyDatabasePrintsTheListHeadingsOnly) {
  const CardDatabase db = Build({});
  ASSERT_TRUE(PrintCardList(db, CardFilter::kAll, "Liste aller Karten", 1, device));
  EXPECT_EQ(device.printed, (Lines{"Liste aller Karten", std::string(109, '-')}));
  RecordingTextDevice terms;
  ASSERT_TRUE(PrintCardsWithTerm(db, "a", false, terms));
  EXPECT_EQ(terms.calls, (Lines{"open", "close"}));
}

TEST_F(CardPrintoutsTest, TermPrintoutFindsTheTermInTheNineFields) {
  CardRecord umlaut = FilledCard("Blues");
  // The literal is split because "f" is a hex digit and would otherwise be read as part of the
  // escape.
  umlaut[CardField::Bemerkung] = "gr\xe4" "fin";  // "gräfin" in code page 1252
  CardRecord capitals = FilledCard("Cello");
  capitals[CardField::Gesamtdauer] = "LIVE";
  const CardDatabase db = Build({{FilledCard("Adagio"), {{"live", "", ""}}}, {umlaut, {}}, {capitals, {}}});
  const struct {
    std::string term;
    Lines titles;
  } cases[] = {
      {"live", {"Cello"}},         // small letters find capitals; a track title is not searched
      {"Tonhaus", {"Adagio", "Blues", "Cello"}},
      {"GR\xc4", {}},               // a capital umlaut does not find the small one
      {"gr\xe4", {"Blues"}},
      {"", {}},                     // an empty term finds nothing
  };
  for (const auto& c : cases) {
    RecordingTextDevice d;
    ASSERT_TRUE(PrintCardsWithTerm(db, c.term, false, d));
    Lines titles;
    for (const std::string& line : d.printed) {
      // The label is nine characters long: five letters, two tabs, the colon and a space.
      if (line.starts_with("Titel\t\t: ")) titles.push_back(line.substr(9));
    }
    EXPECT_EQ(titles, c.titles) << c.term;
    // Without track lists a card with a one-line remark takes 17 lines, so three finds give 51 and
    // none gives 0.
    EXPECT_EQ(d.printed.size(), 17 * c.titles.size()) << c.term;
    EXPECT_EQ(d.jobs, 1);
  }
  ASSERT_TRUE(PrintCardsWithTerm(db, "adagio", true, device));
  // The empty artist stands between two separators, which leaves four spaces between the slashes.
  EXPECT_EQ(device.printed, (Head("Adagio") + Lines{"", kSep, "live  /    /  ", "", "", ""}));
}

TEST_F(CardPrintoutsTest, ADatabaseErrorDuringARunAbortsTheJob) {
  const CardDatabase db = Build({{FilledCard("Adagio"), {}}, {FilledCard("Blues"), {}}});
  WriteIndexEntry(db, 1, {"Blues", 7}, false);  // a record number past the end of the .MUS file
  EXPECT_EQ(IoCodeOf([&] { PrintCards(db, CardFilter::kAll, false, device); }), kReadPastEof);
  EXPECT_EQ(device.calls.front(), "open");
  EXPECT_EQ(device.calls.back(), "abort");
  // Adagio can still be read before the entry of Blues fails, but the aborted job must not print
  // even that card.
  EXPECT_TRUE(device.printed.empty());
  EXPECT_EQ(device.jobs, 0);
}

// The database files are needed before the device is opened, so a missing one leaves no call on
// the device, not even an abort.
TEST_F(CardPrintoutsTest, AMissingFileEndsTheRunBeforeTheJobBegins) {
  const CardDatabase db = Build({{FilledCard("Adagio"), {}}});
  std::filesystem::remove(db.tag);
  EXPECT_EQ(IoCodeOf([&] { PrintCardList(db, CardFilter::kAll, "Liste aller Karten", 1, device); }), kFileNotFound);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(CardPrintoutsTest, APrinterThatCannotBeOpenedPrintsNothing) {
  const CardDatabase db = Build({{FilledCard("Adagio"), {}}});
  device.fails_to_open = true;
  EXPECT_FALSE(PrintCards(db, CardFilter::kAll, false, device));
  // A device that fails to open makes the call return false without an exception, and it is
  // neither closed nor aborted afterwards.
  EXPECT_EQ(device.calls, (Lines{"open failed"}));
}

}  // namespace
}  // namespace musik::testing
