// The CD insert printed through the Qt back end and read back from the PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QPrinter>
#include <filesystem>

#include "window/help_viewer_ui.h"
#include "print/cd_insert.h"
#include "print/print_commands_ui.h"
#include "print/printer_ui.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "support/pdf_words_ui.h"

namespace musik::testing {
namespace {

constexpr double kMargin = 15 / 25.4 * 72;  // 15 mm in points
constexpr double kPointsPerUnit = 72.0 / 300;
// Where the pieces lie on an A4 page, in points (DrawCdInsert centres them across 180 mm).
constexpr double kFrontLeft = kMargin + (2126 - kCdFrontSize) / 2 * kPointsPerUnit;
constexpr double kFrontTop = kMargin + kCdMarkReach * kPointsPerUnit;
constexpr double kFrontSide = kCdFrontSize * kPointsPerUnit;
constexpr double kTrayLeft = kMargin + (2126 - kCdTrayWidth) / 2 * kPointsPerUnit;
constexpr double kTrayTop = kFrontTop + (kCdFrontSize + 2 * kCdMarkReach) * kPointsPerUnit;
constexpr double kTrayWidth = kCdTrayWidth * kPointsPerUnit;
constexpr double kTrayHeight = kCdTrayHeight * kPointsPerUnit;
constexpr double kSpine = kCdSpineWidth * kPointsPerUnit;

bool Inside(const Word& w, double left, double top, double width, double height) {
  return w.x0 >= left && w.x1 <= left + width && w.y0 >= top && w.y1 <= top + height;
}
bool Upright(const Word& w) { return w.y1 - w.y0 > w.x1 - w.x0; }

class CdInsertPdfTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    pdf = Path("einleger.pdf");
    printer.printer().setOutputFileName(QString::fromStdString(pdf));
  }

  // A filled card "Adagio" by "Tonhaus" with the tracks "Stueck1" ... of the count given.
  CardDatabase Adagio(int count) {
    std::vector<Track> tracks;
    for (int i = 1; i <= count; ++i) tracks.push_back({"Stueck" + std::to_string(i), "", "3:" + std::to_string(10 + i % 50)});
    const CardDatabase db = BuildDatabase(Path("m.MUS"), {{"Adagio", 0, tracks}});
    WriteCard(db, 0, FilledCard("Adagio"), false);
    return db;
  }

  QtPrinter printer;
  std::string pdf;
};

TEST_F(CdInsertPdfTest, TheTitleOnTheFrontTheSpinesAndEveryTrackTitle) {
  ASSERT_TRUE(PrintCdInsert(Adagio(100), 0, printer.Canvas()));
  EXPECT_EQ(printer.TakeOutcome().saved_file, QString::fromStdString(pdf));
  const std::vector<Word> words = PdfWords(pdf);
  ASSERT_FALSE(words.empty());

  // Titel and Herausgeber: on the front across, in the tray's heading across, and on both
  // spines read from bottom to top.
  for (const QString& text : {QStringLiteral("Adagio"), QStringLiteral("Tonhaus")}) {
    SCOPED_TRACE(text.toStdString());
    int front = 0, heading = 0, left_spine = 0, right_spine = 0;
    for (const Word& w : words) {
      if (w.text != text) continue;
      EXPECT_EQ(w.page, 1);
      if (Inside(w, kFrontLeft, kFrontTop, kFrontSide, kFrontSide) && !Upright(w)) ++front;
      if (Inside(w, kTrayLeft + kSpine, kTrayTop, kTrayWidth - 2 * kSpine, kTrayHeight) && !Upright(w)) ++heading;
      if (Inside(w, kTrayLeft, kTrayTop, kSpine, kTrayHeight) && Upright(w)) ++left_spine;
      if (Inside(w, kTrayLeft + kTrayWidth - kSpine, kTrayTop, kSpine, kTrayHeight) && Upright(w)) ++right_spine;
    }
    EXPECT_EQ(front, 1);
    EXPECT_EQ(heading, 1);
    EXPECT_EQ(left_spine, 1);
    EXPECT_EQ(right_spine, 1);
  }
  // The Titel is the largest text of the front.
  const Word* titel = Find(words, QStringLiteral("Adagio"));
  const Word* jahr = Find(words, QStringLiteral("1990"));
  ASSERT_TRUE(titel != nullptr && jahr != nullptr);
  EXPECT_GT(titel->y1 - titel->y0, 2 * (jahr->y1 - jahr->y0));

  // Every track title, once, between the folds of the tray card.
  for (int r = 1; r <= 100; ++r) {
    const QString title = QStringLiteral("Stueck%1").arg(r);
    const Word* w = Find(words, title);
    ASSERT_NE(w, nullptr) << r;
    EXPECT_EQ(Find(words, title, static_cast<std::size_t>(w - words.data()) + 1), nullptr) << r;
    EXPECT_TRUE(Inside(*w, kTrayLeft + kSpine, kTrayTop, kTrayWidth - 2 * kSpine, kTrayHeight)) << r;
  }
  EXPECT_NE(Find(words, QStringLiteral("45:00")), nullptr);  // the Gesamtdauer
}

// The two commands through the printer of the window, here the PDF fallback: the insert of
// the current card in a file of its own, and a notice when no card is marked.
TEST_F(CdInsertPdfTest, TheCommandsWriteAPdfOrSayThatThereIsNothing) {
  auto shared = std::make_shared<QtPrinter>();
  shared->UsePdfFolder(QString::fromStdString(Path("Dokumente")));
  form->printing().CurrentPrinter = shared;
  BuildDatabase(Path("m.MUS"), {{"Adagio", 0}, {"Blues", 1}});
  Open(Path("m.MUS"));
  Trigger("CDEinlegerdermarkiertenKarten1");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{QStringLiteral("Es gibt nichts zu drucken.")}));
  EXPECT_FALSE(std::filesystem::exists(Path("Dokumente")) && !std::filesystem::is_empty(Path("Dokumente")));

  platform.Clear();
  Trigger("CDEinleger1");
  ASSERT_EQ(platform.Notices().size(), 1u);
  const QString notice = platform.Notices()[0];
  ASSERT_TRUE(notice.startsWith(QStringLiteral("Ausdruck gespeichert: ")));
  const std::string file = notice.mid(22).toStdString();
  EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(Path("Dokumente")));
  EXPECT_NE(Find(PdfWords(file), QStringLiteral("Adagio")), nullptr);
}

TEST_F(CdInsertPdfTest, TheHelpPageOfTheInserts) {
  EXPECT_EQ(HelpTopicUrl(610), QUrl(QStringLiteral("qrc:/help/610.html")));
  for (const char* item : {"CDEinleger1", "CDEinlegerdermarkiertenKarten1"}) {
    EXPECT_EQ(form->findChild<QAction*>(QString::fromUtf8(item))->property("helpContext").toInt(), 610) << item;
  }
}

}  // namespace
}  // namespace musik::testing
