/*
 * Prints through the real Qt printer into PDF files and reads them back as words with their places
 * in points, or as pixels for the frame of the inlay. Some tests write straight to the fixture's
 * own printer, which is bound to one file that each job replaces, so words needed later are read
 * before the next job. Others trigger commands of the window and first give the form a printer of
 * its own, since it does not use the fixture's. Besides the layout they check which file a job
 * leaves behind when it is finished, aborted, cancelled, empty or refused.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "print/card_printouts.h"
#include "print/cassette_inlay.h"
#include "print/print_commands_ui.h"
#include "print/printer_ui.h"
#include "store/io_error.h"
#include "support/db_builder.h"
#include "support/fifo_reader.h"
#include "support/form_fixture_ui.h"
#include "support/modal_ui.h"
#include "support/pdf_words_ui.h"

namespace musik::testing {
namespace {

// The x of the first ":" right of the label, on the label's line.
double ColonAfter(const std::vector<Word>& words, const QString& label) {
  const Word* at = Find(words, label);
  double x = -1;
  for (const Word& w : words) {
    // Words count as being on one line when their tops differ by less than a point. The smallest x
    // wins, so the order of the words does not matter. An unknown label leaves -1, which fails the
    // check below but lets the test go on.
    if (at != nullptr && w.text == QStringLiteral(":") && w.page == at->page && std::abs(w.y0 - at->y0) < 1 &&
        w.x0 > at->x1 && (x < 0 || w.x0 < x)) {
      x = w.x0;
    }
  }
  EXPECT_GE(x, 0) << "no colon after " << label.toStdString();
  return x;
}

// About 42.5 points. Places in the PDF count from the edge of the paper, those of the print code
// from the printable area, so the margin is added to each expected place.
constexpr double kMargin = 15 / 25.4 * 72;  // 15 mm in points
// The canvas has 300 units to the inch and the PDF 72 points, so a unit is 0.24 points and 50
// units are 12.
constexpr double kPointsPerUnit = 72.0 / 300;

class QtPrinterTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    pdf = Path("ausdruck.pdf");
    // A set file name sends the output to that file even on a machine that has a printer.
    printer.printer().setOutputFileName(QString::fromStdString(pdf));
  }

  // A filled card whose remark has two lines.
  static CardRecord Card(const std::string& titel) {
    CardRecord c = FilledCard(titel);
    c[CardField::Bemerkung] = "erste\r\nzweite";
    return c;
  }

  // The window prints through a printer of its own whose PDF files go to "Dokumente".
  void PrintToFallbackFolder() {
    auto shared = std::make_shared<QtPrinter>();
    shared->UsePdfFolder(QString::fromStdString(Path("Dokumente")));
    // The form keeps the printer alive through the shared pointer after this function returns.
    form->printing().CurrentPrinter = shared;
  }
  // The files in "Dokumente", sorted by name.
  std::vector<std::filesystem::path> FallbackFiles() {
    std::vector<std::filesystem::path> files;
    // The iterator gives the files in no fixed order, hence the sort. It throws if the folder does
    // not exist.
    for (const auto& entry : std::filesystem::directory_iterator(Path("Dokumente"))) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  QtPrinter printer;
  std::string pdf;
};

TEST_F(QtPrinterTest, CardBlockColonsInOneColumnLongTitleWrappedRemarkOnTwoLines) {
  // One word without a space, so there is no place inside it where the line could break between
  // words.
  const std::string long_title(50, 'W');
  ASSERT_TRUE(PrintCard(Card(long_title), nullptr, printer.TextDevice()));
  EXPECT_EQ(printer.TakeOutcome().saved_file, QString::fromStdString(pdf));
  const std::vector<Word> words = PdfWords(pdf);

  const double colon = ColonAfter(words, QStringLiteral("Titel"));
  for (const char* label : {"Herausgeber", "Klassifizierung", "Jahr", "Preis"}) {
    // The labels differ in width, so equal places for the colons mean that the tabs after them
    // lead to a common stop.
    EXPECT_NEAR(ColonAfter(words, QString::fromUtf8(label)), colon, 0.5) << label;
  }
  // The text starts at the top left corner of the printable area.
  const Word* titel = Find(words, QStringLiteral("Titel"));
  ASSERT_NE(titel, nullptr);
  EXPECT_NEAR(titel->x0, kMargin, 1);

  // The title is wider than the rest of its line: it goes on in the next line, from the left edge.
  const Word* title = Find(words, QString::fromStdString(long_title));
  ASSERT_NE(title, nullptr);
  // More than 5 points lower means another line and not just a small difference in height within
  // the same one.
  EXPECT_GT(title->y0, titel->y0 + 5);
  EXPECT_NEAR(title->x0, kMargin, 1);

  const Word* first = Find(words, QStringLiteral("erste"));
  const Word* second = Find(words, QStringLiteral("zweite"));
  ASSERT_TRUE(first != nullptr && second != nullptr);
  // The second line of the remark is set under the first one, not under the label.
  EXPECT_NEAR(first->x0, second->x0, 0.5);
  EXPECT_GT(second->y0, first->y0 + 5);
}

TEST_F(QtPrinterTest, ALongRunBreaksIntoPages) {
  std::vector<TestCard> cards;
  for (int i = 0; i < 12; ++i) cards.push_back({"Karte" + std::to_string(10 + i), i});
  const CardDatabase db = BuildDatabase(Path("m.MUS"), cards);
  ASSERT_TRUE(PrintCards(db, CardFilter::kAll, false, printer.TextDevice()));
  const std::vector<Word> words = PdfWords(pdf);
  ASSERT_FALSE(words.empty());
  // The words come page by page, so the last one tells the number of pages. 204 lines need at
  // least three.
  EXPECT_GE(words.back().page, 3);  // 12 × 17 lines
  const double page_height = 841.89;
  int cards_seen = 0;
  for (const Word& w : words) {
    // An A4 page is 841.89 points high, so text has to end above 841.89 - 42.52 + 1, about 800.4.
    // A line that ran into the bottom margin would show here.
    EXPECT_LT(w.y1, page_height - kMargin + 1) << w.text.toStdString() << " on page " << w.page;
    EXPECT_GT(w.y0, kMargin - 1);
    if (w.text.startsWith(QStringLiteral("Karte"))) ++cards_seen;
  }
  // Each title is a single word, so a card lost at a page break, or printed on both sides of it,
  // would change the count.
  EXPECT_EQ(cards_seen, 12);
}

TEST_F(QtPrinterTest, InlayAtThreeHundredUnitsPerInchAndArialEightAfterIt) {
  ASSERT_TRUE(PrintCard(Card("Vorher"), nullptr, printer.TextDevice()));
  // Read now, because the inlay goes to the same file and replaces this printout.
  const std::vector<Word> before = PdfWords(pdf);

  std::vector<Track> tracks;
  // One track more than the inlay takes: the 35th has to be there and the 36th not.
  for (int i = 1; i <= 36; ++i) tracks.push_back({"Stueck" + std::to_string(i), "", "3:0" + std::to_string(i % 10)});
  const CardDatabase db = BuildDatabase(Path("m.MUS"), {{"Adagio", 0, tracks, 0, "Tonhaus"}});
  ASSERT_TRUE(PrintCassetteInlay(db, 0, printer.Canvas()));
  const std::vector<Word> inlay = PdfWords(pdf);
  const Word* titel = Find(inlay, QStringLiteral("Adagio"));
  const Word* last = Find(inlay, QStringLiteral("Stueck35"));
  // Tracks 5, 15, 25 and 35 all have the time 3:05. This finds one of them, which is enough for
  // the left edge of the column but not for the height.
  const Word* last_time = Find(inlay, QStringLiteral("3:05"));
  ASSERT_TRUE(titel != nullptr && last != nullptr && last_time != nullptr);
  EXPECT_EQ(Find(inlay, QStringLiteral("Stueck36")), nullptr);
  EXPECT_NEAR(titel->x0, kMargin + 50 * kPointsPerUnit, 1.5);
  EXPECT_NEAR(last->x0, kMargin + 50 * kPointsPerUnit, 1.5);
  EXPECT_NEAR(last_time->x0, kMargin + 570 * kPointsPerUnit, 1.5);
  // From the title at 220 to track 35 at 1430 are 1210 units, or 290.4 points. A wrong scale would
  // add up over this distance.
  EXPECT_NEAR(last->y0 - titel->y0, (1430 - 220) * kPointsPerUnit, 3);

  // The frame, rendered at 300 dots per inch, is 1190 × 1850 pixels.
  QProcess render;
  // At 300 dots per inch one pixel is one canvas unit, so the frame can be measured without
  // conversion. This needs pdftoppm on the path; without it waitForFinished() returns false and
  // the test stops.
  render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                            QStringLiteral("-singlefile"), QString::fromStdString(pdf),
                                            QString::fromStdString(Path("inlay"))});
  ASSERT_TRUE(render.waitForFinished(60000));
  QFile pgm(QString::fromStdString(Path("inlay.pgm")));
  ASSERT_TRUE(pgm.open(QIODevice::ReadOnly));
  const QByteArray data = pgm.readAll();
  const QList<QByteArray> head = data.left(64).split('\n');
  const QList<QByteArray> size = head[1].split(' ');
  const int width = size[0].toInt();
  const int height = size[1].toInt();
  // The header is three lines, format, size and highest grey value. Their lengths and the three
  // line ends give the place of the first pixel.
  const qsizetype offset = head[0].size() + head[1].size() + head[2].size() + 3;
  int min_x = width, max_x = -1, min_y = height, max_y = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Without the cast a white pixel, 255, would be negative where char is signed, and would
      // count as dark.
      if (static_cast<uint8_t>(data[offset + static_cast<qsizetype>(y) * width + x]) < 128) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
    }
  }
  EXPECT_NEAR(max_x - min_x, 1190, 3);
  EXPECT_NEAR(max_y - min_y, 1850, 3);
  // The margin is about 177 pixels and the frame begins 10 units further in, so its left edge lies
  // near 187.
  EXPECT_NEAR(min_x, kMargin / 72 * 300 + 10, 3);

  // The printer keeps "Arial" at 8 points for the text printouts that follow.
  ASSERT_TRUE(PrintCard(Card("Nachher"), nullptr, printer.TextDevice()));
  const std::vector<Word> after = PdfWords(pdf);
  const Word* label_before = Find(before, QStringLiteral("Herausgeber"));
  const Word* label_after = Find(after, QStringLiteral("Herausgeber"));
  ASSERT_TRUE(label_before != nullptr && label_after != nullptr);
  // The same label shrinks to 8/10 of its width, so the text before the inlay was set at 10
  // points. Comparing widths shows the size used on the page, which the font of the printer below
  // does not prove by itself.
  EXPECT_NEAR((label_after->x1 - label_after->x0) / (label_before->x1 - label_before->x0), 0.8, 0.02);
  EXPECT_EQ(printer.font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(printer.font().pointSize(), 8);
}

TEST_F(QtPrinterTest, AnAbortedJobLeavesTheFileAsItWas) {
  WriteFileText(pdf, "vorher");
  ASSERT_TRUE(printer.TextDevice().Open());
  printer.TextDevice().WriteLine("halb gedruckt");
  printer.TextDevice().Abort();
  // The old content is still there after lines were written, so a job may not touch the file
  // before it is closed.
  EXPECT_EQ(ReadFileText(pdf), "vorher");
  EXPECT_TRUE(printer.TakeOutcome().saved_file.isEmpty());
  int files = 0;
  // Adds 1 for each file ending in ".part": an aborted job has to take its unfinished output with
  // it.
  for (const auto& entry : std::filesystem::directory_iterator(dir())) files += entry.path().extension() == ".part";
  EXPECT_EQ(files, 0);
}

TEST_F(QtPrinterTest, TestPrinterFailsWhenTheFileCannotBeWritten) {
  printer.printer().setOutputFileName(QString::fromStdString(Path("fehlt/ausdruck.pdf")));
  auto shared = std::make_shared<QtPrinter>();
  shared->printer().setOutputFileName(QString::fromStdString(Path("fehlt/ausdruck.pdf")));
  // The command prints through the printer of the form, so the bad path has to be set on that one.
  form->printing().CurrentPrinter = shared;
  BuildDatabase(Path("m.MUS"), {{"Adagio", 0}});
  Open(Path("m.MUS"));
  Trigger("Cassetteneinlage1");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{QStringLiteral(
                                    "Druckerfehler!\nBitte kontrollieren Sie Ihren Drucker und starten Sie die "
                                    "Funktion dann erneut.")}));
  // The folder is not created to make the path work; the printer test fails instead.
  EXPECT_FALSE(std::filesystem::exists(Path("fehlt")));
}

// A PDF file named through a link is written where the link points and the link stays; a
// write-protected PDF file (root too) is refused before anything is printed and stays as it was.
TEST_F(QtPrinterTest, ThePdfFileFollowsALinkAndAWriteProtectedOneIsKept) {
  WriteFileText(Path("echt.pdf"), "vorher");
  // The target is relative and is resolved from the folder of the link, where "echt.pdf" lies.
  std::filesystem::create_symlink("echt.pdf", pdf);
  ASSERT_TRUE(printer.TextDevice().Open());
  printer.TextDevice().WriteLine("Adagio");
  printer.TextDevice().Close();
  EXPECT_TRUE(std::filesystem::is_symlink(pdf));
  // rfind() with position 0 looks at the start alone, so this asks whether the file begins with
  // the PDF mark.
  EXPECT_EQ(ReadFileText(Path("echt.pdf")).rfind("%PDF", 0), 0u);

  auto shared = std::make_shared<QtPrinter>();
  shared->printer().setOutputFileName(QString::fromStdString(pdf));
  form->printing().CurrentPrinter = shared;
  BuildDatabase(Path("m.MUS"), {{"Adagio", 0}});
  Open(Path("m.MUS"));
  // The file is named once directly and once through the link, as the protection to be honoured is
  // that of the target in both cases.
  for (const std::string& name : {Path("echt.pdf"), pdf}) {
    shared->printer().setOutputFileName(QString::fromStdString(name));
    WriteFileText(Path("echt.pdf"), "vorher");
    // This leaves no write permission for anyone. Root could still open the file for writing, so
    // trying to open it would not be enough to notice the protection.
    std::filesystem::permissions(Path("echt.pdf"), std::filesystem::perms::owner_read);
    Trigger("Cassetteneinlage1");
    // The protected file is reported as an access error and not as the general printer error that
    // an unwritable folder gives.
    EXPECT_EQ(platform.Errors(), std::vector<QString>{QString::fromUtf8(IoErrorMessage(kAccessDenied).c_str())})
        << name;
    platform.Clear();
    EXPECT_EQ(ReadFileText(Path("echt.pdf")), "vorher") << name;
    EXPECT_TRUE(std::filesystem::is_symlink(pdf));
    int parts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir())) parts += entry.path().extension() == ".part";
    EXPECT_EQ(parts, 0) << name;
    // The next round writes "vorher" into the file again, which needs the write permission back.
    std::filesystem::permissions(Path("echt.pdf"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
}

// A PDF file named as a FIFO is written into it when the job is done: the reader gets the
// PDF, and the FIFO stays a FIFO.
TEST_F(QtPrinterTest, APdfJobIntoAFifoIsWrittenIntoIt) {
  const std::string fifo = Path("leitung.pdf");
  // The reader is there before the job, because a FIFO cannot be written without someone reading
  // at the other end.
  testing::FifoReader reader(fifo);
  ASSERT_TRUE(reader.ready());
  printer.printer().setOutputFileName(QString::fromStdString(fifo));
  ASSERT_TRUE(printer.TextDevice().Open());
  printer.TextDevice().WriteLine("Adagio");
  printer.TextDevice().Close();
  // Collected after Close(), since the PDF goes into the FIFO when the job is done.
  const std::string got = reader.Finish();
  EXPECT_EQ(got.rfind("%PDF", 0), 0u);
  // Replacing the name with a finished file, as would do for an ordinary PDF, would leave a
  // regular file here.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(QtPrinterTest, APrinterThatIsNotThereCannotBeOpened) {
  printer.printer().setOutputFileName(QString());
  // With the file name empty the output goes to the printer named in the settings. If there is
  // one, Open() could succeed and print, so the test is skipped.
  if (!QPrinterInfo::printerInfo(printer.printer().printerName()).isNull()) GTEST_SKIP() << "a printer is there";
  EXPECT_FALSE(printer.TextDevice().Open());
  EXPECT_FALSE(printer.Canvas().Begin());
}

TEST_F(QtPrinterTest, SetupShowsThePrintDialogOverTheCurrentPrinter) {
  auto shared = std::make_shared<QtPrinter>();
  form->printing().CurrentPrinter = shared;
  const QString before = shared->printer().outputFileName();
  platform.dialogs.push_back([&](QDialog& d) {
    auto& dialog = dynamic_cast<QPrintDialog&>(d);
    // The dialog works on the very printer of the form and not on a copy, so a choice made in it
    // takes effect there.
    EXPECT_EQ(dialog.printer(), &shared->printer());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("PrinterSetupDialog1"));
    return static_cast<int>(QDialog::Rejected);
  });
  Trigger("Druckereinstellen1");
  // Rejecting the dialog leaves the output file as it was.
  EXPECT_EQ(shared->printer().outputFileName(), before);
}

// The real dialog, run by Qt: it is captioned for choosing the printer, not for printing.
TEST_F(QtPrinterTest, SetupDialogIsCaptionedDruckerEinrichten) {
  QtPlatform qt_platform;
  QString caption;
  // Arranged before Setup(), which does not return until the dialog is closed. The caption is
  // copied because the dialog is looked at only while it is open.
  WhenModal([&](QWidget* modal) {
    caption = modal->windowTitle();
    EXPECT_EQ(modal->objectName(), QStringLiteral("PrinterSetupDialog1"));
    modal->close();
  });
  printer.Setup(nullptr, qt_platform);
  EXPECT_EQ(caption, QStringLiteral("Drucker einrichten"));
}

// Each job to the PDF fallback gets a file of its own, named by the time it was finished, and
// the notice names it; an earlier file is never replaced.
TEST_F(QtPrinterTest, EachJobToTheFallbackWritesAFileOfItsOwn) {
  PrintToFallbackFolder();
  BuildDatabase(Path("m.MUS"), {{"Adagio", 0}, {"Blues", 1}});
  Open(Path("m.MUS"));
  Trigger("ListeallerKarten2");
  Trigger("Listedermarkierten1");
  const std::vector<std::filesystem::path> files = FallbackFiles();
  ASSERT_EQ(files.size(), 2u);
  // Date, then the time as six digits, then "-2" if that name was already taken.
  const QRegularExpression pattern(QStringLiteral(R"(^musik-ausdruck-\d{4}-\d\d-\d\d-\d{6}(-2)?\.pdf$)"));
  std::vector<QString> notices;
  for (const auto& file : files) {
    EXPECT_TRUE(pattern.match(QString::fromStdString(file.filename().string())).hasMatch()) << file;
    // Built in the sorted order of the files, so the notices only have to be sorted the same way
    // to be compared.
    notices.push_back(QStringLiteral("Ausdruck gespeichert: ") + QString::fromStdString(file.string()));
  }
  // Both jobs may end in one second: the second file is then the one with "-2".
  std::vector<QString> shown = platform.Notices();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, notices);
  std::vector<std::string> headings;
  // The third word tells the lists apart: "Liste aller Karten" gives "Karten", "Liste aller
  // markierten Karten" gives "markierten". They are sorted because "-2.pdf" comes before ".pdf",
  // so two jobs in one second stand in reverse order.
  for (const auto& file : files) headings.push_back(PdfWords(file.string()).at(2).text.toStdString());
  std::sort(headings.begin(), headings.end());
  EXPECT_EQ(headings, (std::vector<std::string>{"Karten", "markierten"}));
  // The plain name is that of the default path; with a folder set, the jobs use names with a time
  // instead.
  EXPECT_FALSE(std::filesystem::exists(Path("Dokumente/musik-ausdruck.pdf")));
}

// The marked printout with nothing marked is a job without a line: no file, and a notice.
TEST_F(QtPrinterTest, AJobWithoutALineWritesNoFile) {
  PrintToFallbackFolder();
  BuildDatabase(Path("m.MUS"), {{"Adagio", 0}, {"Blues", 0}});
  Open(Path("m.MUS"));
  // The question about the track lists comes even though no card is marked, so it needs its
  // answer.
  platform.answers = {false};
  Trigger("alleMarkiertendrucken1");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{QStringLiteral("Es gibt nichts zu drucken.")}));
  EXPECT_TRUE(FallbackFiles().empty());
}

// "Abbrechen" in the progress of a print run ends the job without output: the earlier
// printout stays as it was and no new file comes, not even a part of one.
TEST_F(QtPrinterTest, ACancelledRunLeavesTheEarlierPdfAndWritesNoNewOne) {
  PrintToFallbackFolder();
  std::vector<TestCard> cards;
  // Starting at 1000 gives all the numbers four digits, so the order of the titles is that of the
  // records.
  for (int i = 0; i < 300; ++i) cards.push_back({"Karte" + std::to_string(1000 + i), i});
  BuildDatabase(Path("m.MUS"), cards);
  Open(Path("m.MUS"));
  Trigger("ListeallerKarten2");
  ASSERT_EQ(FallbackFiles().size(), 1u);
  const std::filesystem::path earlier = FallbackFiles()[0];
  const std::string earlier_bytes = ReadFileText(earlier.string());
  platform.Clear();
  platform.answers = {false};
  // The second report of progress is the one that cancels. Reports come at 0 and at 128 of the 300
  // cards, so there is printed output to throw away.
  platform.cancel_at_step = 2;  // after 128 cards have been printed
  Trigger("AlleKartendrucken1");
  ASSERT_EQ(platform.progress.size(), 2u);
  EXPECT_EQ(platform.progress[1].caption, QStringLiteral("Ausdrucken"));
  EXPECT_TRUE(platform.progress[1].can_cancel);
  EXPECT_EQ(platform.progress[1].steps,
            (std::vector<std::pair<int64_t, int64_t>>{{0, 300}, {128, 300}}));
  // Same list, same bytes: the cancelled job neither added a file nor wrote into the earlier one.
  EXPECT_EQ(FallbackFiles(), std::vector<std::filesystem::path>{earlier});
  EXPECT_EQ(ReadFileText(earlier.string()), earlier_bytes);
  // Nothing was shown but the question, so cancelling brings no notice about a saved file or an
  // empty job.
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Frage: Wollen Sie das Titlelverzeichnis mit ausdrucken lassen?")});
  EXPECT_TRUE(platform.Errors().empty());
}

TEST_F(QtPrinterTest, WithoutAPrinterTheJobsGoToAPdfInTheDocumentsFolder) {
  // Qt takes an existing printer as the default, so the fallback to a PDF can be seen only on a
  // machine without one.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  const QtPrinter fresh;
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(QtPrinter::DefaultPdfPath(), QDir(docs).filePath(QStringLiteral("musik-ausdruck.pdf")));
  EXPECT_EQ(const_cast<QtPrinter&>(fresh).printer().outputFileName(), QtPrinter::DefaultPdfPath());
  EXPECT_EQ(const_cast<QtPrinter&>(fresh).printer().outputFormat(), QPrinter::PdfFormat);
}

}  // namespace
}  // namespace musik::testing
