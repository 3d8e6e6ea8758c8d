#include "print/cd_insert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "store/io_error.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/recording_printer.h"
#include "support/temp_dir.h"

namespace musik::testing {
namespace {

using Steps = std::vector<std::string>;

// A drawn text: "text" or "up" (read from bottom to top), its position and the text.
struct DrawnText {
  std::string kind;
  int x = 0, y = 0;
  std::string text;
  int points = 0;  // the font it was drawn in
};

std::vector<DrawnText> Texts(const Steps& steps) {
  std::vector<DrawnText> texts;
  int points = 0;
  for (const std::string& step : steps) {
    std::istringstream in(step);
    std::string kind;
    in >> kind;
    if (kind == "font") {
      std::string name;
      in >> name >> points;
    } else if (kind == "text" || kind == "up") {
      DrawnText t;
      t.kind = kind;
      char comma;
      in >> t.x >> comma >> t.y;
      in.get();
      std::getline(in, t.text);
      t.points = points;
      texts.push_back(t);
    }
  }
  return texts;
}

const DrawnText* Find(const std::vector<DrawnText>& texts, const std::string& text) {
  auto it = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == text; });
  return it == texts.end() ? nullptr : &*it;
}

bool Has(const Steps& steps, const std::string& step) { return std::find(steps.begin(), steps.end(), step) != steps.end(); }

std::string LineStep(int x1, int y1, int x2, int y2) {
  return "line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," + std::to_string(y2);
}

// The four edges of a box, in the order the outline draws them.
Steps Outline(int x, int y, int w, int h) {
  return {LineStep(x, y, x + w, y), LineStep(x, y, x, y + h), LineStep(x + w, y, x + w, y + h),
          LineStep(x, y + h, x + w, y + h)};
}

// Whether the steps hold `part` one after the other.
bool HasInOrder(const Steps& steps, const Steps& part) {
  return std::search(steps.begin(), steps.end(), part.begin(), part.end()) != steps.end();
}

// On the A4 area of the recording canvas (2126 × 3154 units): the front centred at the top,
// the tray card centred below it.
constexpr int kFrontX = (2126 - kCdFrontSize) / 2;
constexpr int kFrontY = kCdMarkReach;
constexpr int kTrayX = (2126 - kCdTrayWidth) / 2;
constexpr int kTrayY = kFrontY + kCdFrontSize + 2 * kCdMarkReach;

std::string TimeOf(int r) {
  const std::string seconds = std::to_string(r % 60);
  return std::to_string(r / 60) + ":" + (seconds.size() == 1 ? "0" : "") + seconds;
}

class CdInsertTest : public TempDirTest {
 protected:
  // One filled card ("Tonhaus", "1990", "CD", "45:00") with `count` tracks "Titel 1" ...
  // whose times are "0:01" ... (row r lasts r seconds).
  CardDatabase OneCard(const std::string& titel, int count) {
    std::vector<Track> tracks;
    for (int i = 1; i <= count; ++i) tracks.push_back({"Titel " + std::to_string(i), "", TimeOf(i)});
    const CardDatabase db = BuildDatabase(Path("m.MUS"), {{titel, 0, tracks}});
    WriteCard(db, 0, FilledCard(titel), false);
    return db;
  }

  Steps Print(const CardDatabase& db) {
    EXPECT_TRUE(PrintCdInsert(db, 0, canvas));
    return canvas.steps;
  }

  RecordingCanvas canvas;
};

TEST_F(CdInsertTest, FrontAndTrayAtTheirSizesOnOnePageWithCutMarks) {
  const Steps steps = Print(OneCard("Adagio", 3));
  EXPECT_EQ(steps.front(), "begin");
  EXPECT_EQ(steps.back(), "end");
  EXPECT_FALSE(Has(steps, "page"));
  EXPECT_TRUE(HasInOrder(steps, Outline(kFrontX, kFrontY, 1417, 1417)));  // 120 mm
  EXPECT_TRUE(HasInOrder(steps, Outline(kTrayX, kTrayY, 1783, 1394)));    // 151 × 118 mm
  // The fold lines 6.5 mm in from both sides, and their marks above and below the card.
  EXPECT_TRUE(Has(steps, LineStep(kTrayX + 77, kTrayY, kTrayX + 77, kTrayY + 1394)));
  EXPECT_TRUE(Has(steps, LineStep(kTrayX + 1783 - 77, kTrayY, kTrayX + 1783 - 77, kTrayY + 1394)));
  EXPECT_TRUE(Has(steps, LineStep(kTrayX + 77, kTrayY - 12, kTrayX + 77, kTrayY - 59)));
  // Cut marks at a corner: short lines out along both edges, 1 mm off the corner.
  EXPECT_TRUE(Has(steps, LineStep(kFrontX - 12, kFrontY, kFrontX - 59, kFrontY)));
  EXPECT_TRUE(Has(steps, LineStep(kFrontX, kFrontY - 12, kFrontX, kFrontY - 59)));
  EXPECT_TRUE(Has(steps, LineStep(kTrayX + 1783 + 12, kTrayY + 1394, kTrayX + 1783 + 59, kTrayY + 1394)));
  // Nothing reaches past the printable area.
  for (const std::string& step : steps) {
    std::istringstream in(step);
    std::string kind;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    char comma;
    in >> kind;
    if (kind != "line") continue;
    in >> x1 >> comma >> y1 >> x2 >> comma >> y2;
    for (int x : {x1, x2}) EXPECT_TRUE(x >= 0 && x <= canvas.area.width) << step;
    for (int y : {y1, y2}) EXPECT_TRUE(y >= 0 && y <= canvas.area.height) << step;
  }
  // The printer keeps "Arial" at 8 points, as after the cassette inlay.
  EXPECT_EQ(steps[steps.size() - 2], "font Arial 8");
}

TEST_F(CdInsertTest, TheFrontShowsTitelLargeHerausgeberJahrAndArt) {
  const std::vector<DrawnText> texts = Texts(Print(OneCard("Adagio", 0)));
  const DrawnText* titel = Find(texts, "Adagio");
  const DrawnText* herausgeber = Find(texts, "Tonhaus");
  const DrawnText* foot = Find(texts, "1990 \xB7 CD");
  ASSERT_TRUE(titel != nullptr && herausgeber != nullptr && foot != nullptr);
  EXPECT_EQ(titel->kind, "text");
  EXPECT_EQ(titel->points, 28);
  EXPECT_LT(herausgeber->points, titel->points);
  EXPECT_LT(titel->y, herausgeber->y);
  EXPECT_LT(herausgeber->y, foot->y);
  for (const DrawnText* t : {titel, herausgeber, foot}) {
    EXPECT_GT(t->x, kFrontX) << t->text;
    EXPECT_LT(t->y, kFrontY + kCdFrontSize) << t->text;
  }
  // Centred across the front.
  canvas.points = titel->points;
  EXPECT_NEAR(titel->x - kFrontX, kFrontX + kCdFrontSize - (titel->x + canvas.TextWidth("Adagio")), 1);
}

TEST_F(CdInsertTest, BothSpinesCarryTitelAndHerausgeberReadFromBottomToTop) {
  const std::vector<DrawnText> texts = Texts(Print(OneCard("Adagio", 2)));
  std::vector<DrawnText> up;
  for (const DrawnText& t : texts) {
    if (t.kind == "up") up.push_back(t);
  }
  ASSERT_EQ(up.size(), 4u);
  for (int spine = 0; spine < 2; ++spine) {
    const int left = spine == 0 ? kTrayX : kTrayX + kCdTrayWidth - kCdSpineWidth;
    const DrawnText& titel = up[2 * spine];
    const DrawnText& herausgeber = up[2 * spine + 1];
    EXPECT_EQ(titel.text, "Adagio");
    EXPECT_EQ(herausgeber.text, "Tonhaus");
    for (const DrawnText* t : {&titel, &herausgeber}) {
      // The turned text's height lies inside the spine.
      EXPECT_GT(t->x, left);
      EXPECT_LT(t->x + t->points * 300 / 72, left + kCdSpineWidth);
    }
    // The Titel starts at the lower end, the Herausgeber ends at the upper end.
    EXPECT_EQ(titel.y, kTrayY + kCdTrayHeight - 47);
    canvas.points = herausgeber.points;
    EXPECT_EQ(herausgeber.y - canvas.TextWidth("Tonhaus"), kTrayY + 47);
  }
}

// The track rows in one column up to 20 rows, in two from 21; 100 rows fit by smaller type.
TEST_F(CdInsertTest, TheTrackRowsFitTheTrayInColumns) {
  struct Case {
    int rows;
    int columns;
  };
  for (const Case c : {Case{1, 1}, Case{20, 1}, Case{21, 2}, Case{100, 2}}) {
    SCOPED_TRACE(c.rows);
    canvas.steps.clear();
    const std::vector<DrawnText> texts = Texts(Print(OneCard("Adagio", c.rows)));
    const DrawnText* total = Find(texts, "Gesamtdauer: 45:00");
    ASSERT_NE(total, nullptr);
    std::vector<int> column_x;
    for (int r = 1; r <= c.rows; ++r) {
      const DrawnText* title = Find(texts, "Titel " + std::to_string(r));
      const DrawnText* number = Find(texts, std::to_string(r) + ".");
      const DrawnText* time = Find(texts, TimeOf(r));
      ASSERT_TRUE(title != nullptr && number != nullptr && time != nullptr)
          << r << (title != nullptr) << (number != nullptr) << (time != nullptr);
      EXPECT_EQ(title->y, number->y);
      EXPECT_EQ(title->y, time->y);
      EXPECT_LT(number->x, title->x);
      canvas.points = title->points;
      EXPECT_LT(title->x + canvas.TextWidth(title->text), time->x);
      // Between the fold lines, below the heading and above the Gesamtdauer.
      EXPECT_GT(number->x, kTrayX + kCdSpineWidth);
      EXPECT_LT(time->x, kTrayX + kCdTrayWidth - kCdSpineWidth);
      EXPECT_GT(title->y, kTrayY + 50);
      EXPECT_LE(title->y + title->points * 300 / 72 * 11 / 10, total->y);
      EXPECT_GE(title->points, 5);
      if (std::find(column_x.begin(), column_x.end(), title->x) == column_x.end()) column_x.push_back(title->x);
    }
    EXPECT_EQ(static_cast<int>(column_x.size()), c.columns);
    if (c.rows == 100) {
      // Rows 1 to 50 in the left column, 51 to 100 in the right one, side by side.
      EXPECT_EQ(Find(texts, "Titel 51")->y, Find(texts, "Titel 1")->y);
      EXPECT_GT(Find(texts, "Titel 51")->x, Find(texts, "Titel 50")->x);
    }
  }
}

TEST_F(CdInsertTest, AShortPageTakesTheTrayCardOnANewPage) {
  canvas.area = {2000, 2800};  // less than both pieces with their marks
  const Steps steps = Print(OneCard("Adagio", 3));
  const auto page = std::find(steps.begin(), steps.end(), "page");
  ASSERT_NE(page, steps.end());
  const int front_x = (2000 - kCdFrontSize) / 2;
  const int tray_x = (2000 - kCdTrayWidth) / 2;
  EXPECT_TRUE(HasInOrder(Steps(steps.begin(), page), Outline(front_x, kCdMarkReach, 1417, 1417)));
  EXPECT_TRUE(HasInOrder(Steps(page, steps.end()), Outline(tray_x, kCdMarkReach, 1783, 1394)));
}

TEST_F(CdInsertTest, LongTextsAreCutToTheirPlace) {
  const std::string long_titel(50, 'W');
  const CardDatabase db = BuildDatabase(Path("m.MUS"), {{long_titel, 0, {{std::string(50, 'M'), "", "3:00"}}}});
  CardRecord card = FilledCard(long_titel);
  card[CardField::Herausgeber] = std::string(50, 'H');
  WriteCard(db, 0, card, false);
  std::vector<DrawnText> up;
  for (const DrawnText& t : Texts(Print(db))) {
    canvas.points = t.points;
    const int width = canvas.TextWidth(t.text);
    if (t.kind == "up") {
      EXPECT_GE(t.y - width, kTrayY) << t.text;  // within the spine's length
      up.push_back(t);
    } else if (t.y < kTrayY) {
      EXPECT_LE(t.x + width, kFrontX + kCdFrontSize) << t.text;
    } else {
      EXPECT_LE(t.x + width, kTrayX + kCdTrayWidth - kCdSpineWidth) << t.text;
    }
  }
  // On each spine the Titel ends below the Herausgeber.
  ASSERT_EQ(up.size(), 4u);
  for (std::size_t i = 0; i < 4; i += 2) {
    canvas.points = up[i].points;
    EXPECT_GT(up[i].y - canvas.TextWidth(up[i].text), up[i + 1].y);
    EXPECT_LT(up[i].points, 8);  // smaller than for short texts
  }
  canvas.Font("Arial", 10);
  EXPECT_EQ(FitText(canvas, "Adagio", 1000), "Adagio");
  EXPECT_EQ(FitText(canvas, "Adagio in G", canvas.TextWidth("Adagio in")), "Adagio i\x85");
  EXPECT_EQ(FitText(canvas, "Adagio in G", canvas.TextWidth("Adagio ")), "Adagio\x85");
  EXPECT_EQ(FitText(canvas, "Adagio", 0), "");
}

TEST_F(CdInsertTest, TheMarkedCardsEachFromANewPage) {
  const CardDatabase db = BuildDatabase(Path("m.MUS"), {{"Adagio", 2, {}, 1}, {"Blues", 0}, {"Zugabe", 1, {}, 1}});
  ASSERT_TRUE(PrintMarkedCdInserts(db, canvas));
  const std::vector<DrawnText> texts = Texts(canvas.steps);
  EXPECT_NE(Find(texts, "Adagio"), nullptr);
  EXPECT_NE(Find(texts, "Zugabe"), nullptr);
  EXPECT_EQ(Find(texts, "Blues"), nullptr);
  EXPECT_EQ(std::count(canvas.steps.begin(), canvas.steps.end(), "page"), 1);
  EXPECT_EQ(canvas.steps.front(), "begin");
  EXPECT_EQ(canvas.steps.back(), "end");

  // Nothing marked: a job without a stroke. A canvas that cannot begin: nothing at all.
  const CardDatabase none = BuildDatabase(Path("n.MUS"), {{"Adagio", 0}, {"Blues", 1}});
  RecordingCanvas empty;
  ASSERT_TRUE(PrintMarkedCdInserts(none, empty));
  EXPECT_EQ(empty.steps, (Steps{"begin", "end"}));
  RecordingCanvas refusing;
  refusing.fails_to_begin = true;
  EXPECT_FALSE(PrintMarkedCdInserts(db, refusing));
  EXPECT_FALSE(PrintCdInsert(db, 0, refusing));
  EXPECT_EQ(refusing.steps, (Steps{"begin failed", "begin failed"}));

  // A record number past the end of the card file: the job is aborted, the error passed on.
  WriteIndexEntry(db, 2, {"Zugabe", 9}, false);
  RecordingCanvas broken;
  EXPECT_THROW(PrintMarkedCdInserts(db, broken), IoError);
  EXPECT_EQ(broken.steps.back(), "abort");
}

}  // namespace
}  // namespace musik::testing
