/*
 * Drives the print commands of the window by their menu item names and checks what reaches a
 * printer that records. The fixture puts that printer into the form; a test then builds a
 * database, opens it, triggers an item and reads back the recorded calls, lines and canvas steps.
 * The answers to questions and dialogs have to be queued on the platform before the trigger,
 * because the command runs to its end inside it. A text printout leaves a printer test, "open" and
 * "abort", ahead of the "open" of the job itself. The records add up over several commands, so
 * tests clear them in between.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QPlainTextEdit>
#include <filesystem>

#include "print/print_commands_ui.h"
#include "print/printer_ui.h"
#include "search/search_dialogs_ui.h"
#include "store/io_error.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "support/recording_printer.h"

namespace musik::testing {
namespace {

using Lines = std::vector<std::string>;

// The current printer in tests: records what is printed and how often it was set up.
class RecordingPrinter : public Printer {
 public:
  // calls takes down each device step in order, written lines included; printed holds just the
  // lines; jobs counts the jobs that were closed, so an aborted one leaves it unchanged.
  RecordingTextDevice text;
  RecordingCanvas canvas;
  // What the next finished job reports. A test sets it before the trigger, since the command
  // collects it during the run.
  JobOutcome next_outcome;
  int setups = 0;

  musik::PrinterTextDevice& TextDevice() override { return text; }
  musik::PrinterCanvas& Canvas() override { return canvas; }
  void Setup(QWidget*, Platform&) override { ++setups; }
  // Hands the outcome over and puts an empty one in its place, so an outcome set for one command
  // cannot show up again in the next.
  JobOutcome TakeOutcome() override { return std::exchange(next_outcome, JobOutcome{}); }
};

const QString kPrinterError =
    QStringLiteral("Druckerfehler!\nBitte kontrollieren Sie Ihren Drucker und starten Sie die Funktion dann erneut.");
// The line between a card and its track list, 112 dashes. The lists of cards have a line of 109
// dashes under their heading, so the two cannot stand in for each other.
const std::string kSep(112, '-');

class PrintTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The form has to exist before it can be given a printer, so the base class sets up first.
    // Test and form share the object, which lets the test read the records after the command.
    form->printing().CurrentPrinter = printer;
  }

  // Three cards in title order, the middle one marked, the last one with two tracks.
  CardDatabase OpenThree() {
    // The second value is the number of the card's record, the fourth its mark. The records lie in
    // another order than the titles (Adagio in 2, Blues in 0, Zugabe in 1), so a command that took
    // the index position for the record number would print the wrong card.
    const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 2, {}, 0, "Tonhaus"},
                                                          {"Blues", 0, {}, 1, "Klangwerk"},
                                                          {"Zugabe", 1, {{"Eins", "Anna", "1:00"}, {"Zwei", "Ben", "2:00"}}, 0, "Tonhaus"}});
    Open(Path("a.MUS"));
    return db;
  }

  // The titles of the card blocks printed, in order.
  Lines PrintedTitles() const {
    Lines titles;
    for (const std::string& line : printer->text.printed) {
      // The label, two tabs, the colon and the space are 5 + 2 + 2 = 9 characters; what follows is
      // the title.
      if (line.starts_with("Titel\t\t: ")) titles.push_back(line.substr(9));
    }
    return titles;
  }

  void QueueTerm(const QString& term) {
    // The dialog opens later, inside the trigger, so the term is captured by value. The cast to a
    // reference throws if another dialog comes up, which fails the test.
    platform.dialogs.push_back([=](QDialog& d) {
      auto& dialog = dynamic_cast<TBtnBottomDlg4&>(d);
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Alle eines Suchbegriffs drucken..."));
      EXPECT_TRUE(dialog.Edit1->text().isEmpty());
      dialog.Edit1->setText(term);
      return static_cast<int>(QDialog::Accepted);
    });
  }

  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
};

TEST_F(PrintTest, TheCurrentCardAfterItsQuestionAndThePrinterTest) {
  const CardDatabase db = OpenThree();
  Click("BitBtn14");  // Zugabe
  // The card as stored is printed and becomes the held card; the display stays as it was.
  CardRecord changed = ReadCard(db, 1);
  // Zugabe stands at index position 2 but in record 1. The record is changed after the window has
  // read it, so the printout shows whether the command reads the file again.
  changed[CardField::Bemerkung] = "neu";
  WriteCard(db, 1, changed, false);
  platform.answers = {true};
  Trigger("Karteikarte1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{QStringLiteral("Frage: Titelverzeichnis mit ausdrucken?")}));
  // Three calls for the printer test and the opening of the job, 17 lines, one close.
  ASSERT_EQ(printer->text.calls.size(), 3u + 17 + 1);
  EXPECT_EQ(Lines(printer->text.calls.begin(), printer->text.calls.begin() + 3), (Lines{"open", "abort", "open"}));
  EXPECT_EQ(printer->text.calls.back(), "close");
  EXPECT_EQ(printer->text.printed.size(), 17u);  // 14 lines, the separator and two tracks
  EXPECT_EQ(printer->text.printed[13], "neu");
  EXPECT_EQ(printer->text.printed[14], kSep);
  EXPECT_EQ(printer->text.printed[16], "Zwei  /  Ben  /  2:00");
  // The command took over the record it read, while the empty Memo1 below shows that the remark
  // "neu" was not brought to the screen.
  EXPECT_EQ(form->card_file().HeldCard, changed);
  EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(platform.busy);

  printer->text.printed.clear();
  platform.answers = {false};
  Trigger("Karteikarte1");
  // Without the track list the separator goes too: 17 lines less one separator and two tracks.
  EXPECT_EQ(printer->text.printed.size(), 14u);
}

TEST_F(PrintTest, AllAndMarkedCardsAskTheirOwnQuestion) {
  OpenThree();
  // Moves to the second card, so that the counter below can tell whether a run over all cards
  // comes back to it.
  Click("BitBtn13");
  const struct {
    const char* item;
    QString question;
    Lines titles;
  } cases[] = {
      {"AlleKartendrucken1", QStringLiteral("Wollen Sie das Titlelverzeichnis mit ausdrucken lassen?"), {"Adagio", "Blues", "Zugabe"}},
      {"alleMarkiertendrucken1", QStringLiteral("Wollen Sie das Titelverzeichnis mit ausdrucken?"), {"Blues"}},
  };
  // Each case clears the lines and the platform but not the count of jobs, which is checked over
  // both runs at the end.
  for (const auto& c : cases) {
    printer->text.printed.clear();
    platform.Clear();
    platform.answers = {false};
    Trigger(c.item);
    EXPECT_EQ(platform.Questions(), (std::vector<QString>{c.question})) << c.item;
    EXPECT_EQ(PrintedTitles(), c.titles) << c.item;
    // In a run a card takes 17 lines even without its tracks, three more than the 14 of a card
    // printed alone: 51 lines for all three cards, 17 for the marked one.
    EXPECT_EQ(printer->text.printed.size(), 17 * c.titles.size()) << c.item;
    EXPECT_EQ(Counter(), QStringLiteral("2/3")) << c.item;  // the shown card is read again
  }
  // Two closed jobs. The two printer tests were aborted and do not count.
  EXPECT_EQ(printer->text.jobs, 2);
}

TEST_F(PrintTest, NoMarkedCardGivesAJobWithoutLines) {
  BuildDatabase(Path("a.MUS"), {{"Adagio", 0}, {"Blues", 1}});
  Open(Path("a.MUS"));
  platform.answers = {true};
  Trigger("alleMarkiertendrucken1");
  // The job is opened and closed although no card passes the filter; the recording printer keeps
  // such an empty job visible.
  EXPECT_EQ(printer->text.calls, (Lines{"open", "abort", "open", "close"}));
}

TEST_F(PrintTest, ListsUseTheLayoutCheckedAtPrintTime) {
  OpenThree();
  Trigger("TitelAutorSachgebiet1");
  Trigger("Listedermarkierten1");
  // With this layout both fields after the title are empty for Blues, yet their slashes stay.
  EXPECT_EQ(printer->text.printed, (Lines{"Liste aller markierten Karten", std::string(109, '-'), "Blues /  / "}));
  printer->text.printed.clear();
  Trigger("MatchCodeTitelUntertitel1");
  // The same menu state now gives another second field, so the layout is looked up when the list
  // is printed, not when the database is opened.
  Trigger("ListeallerKarten2");
  EXPECT_EQ(printer->text.printed, (Lines{"Liste aller Karten", std::string(109, '-'), "Adagio / Tonhaus / ",
                                          "Blues / Klangwerk / ", "Zugabe / Tonhaus / "}));
  // Unlike the card printouts, the lists ask nothing: no answer was queued and nothing was shown.
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(PrintTest, CardsWithATermAfterTheDialogAndTheQuestion) {
  OpenThree();
  QueueTerm(QStringLiteral("tonhaus"));
  platform.answers = {true};
  Trigger("Alleeines1");
  EXPECT_EQ(platform.Questions(),
            (std::vector<QString>{QStringLiteral("Wollen Sie das Titlelverzeichnis mit ausdrucken lassen?")}));
  // The term was typed in small letters and still finds "Tonhaus" in two cards. Blues, from
  // "Klangwerk", is left out.
  EXPECT_EQ(PrintedTitles(), (Lines{"Adagio", "Zugabe"}));
  // A track list adds two lines to the 17 of a card in a run, plus one for each track: 19 for
  // Adagio without tracks, 17 + 2 + 2 = 21 for Zugabe.
  EXPECT_EQ(printer->text.printed.size(), 19u + 21u);  // with their track lists

  // Cancelled: the printer test has run, nothing is printed and nothing is said.
  printer->text.calls.clear();
  platform.Clear();
  // No answer is queued here, as the question about the track lists comes after the dialog and
  // must not be reached.
  platform.dialogs.push_back([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  Trigger("Alleeines1");
  EXPECT_EQ(printer->text.calls, (Lines{"open", "abort"}));
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(PrintTest, TheInlayOfTheCurrentCardWithoutAHandOffFile) {
  OpenThree();
  Click("BitBtn14");
  Trigger("Cassetteneinlage1");
  const Lines& steps = printer->canvas.steps;
  // Sixteen steps. Positions 8 and 9 are the title and the publisher, 11 to 14 belong to the
  // tracks with two steps each, so the second track starts at 13, and 15 is the end.
  ASSERT_EQ(steps.size(), 1u + 6 + 1 + 2 + 1 + 4 + 1);
  EXPECT_EQ(steps[8], "text 50,220 Zugabe");
  EXPECT_EQ(steps[9], "text 50,300 Tonhaus");
  EXPECT_EQ(steps[13], "text 50,440 Zwei");
  EXPECT_EQ(steps.back(), "end");
  // The name is relative, so this looks in the working directory of the test.
  EXPECT_FALSE(std::filesystem::exists("nexa.ueb"));
  EXPECT_EQ(printer->text.calls, (Lines{"open", "abort"}));  // the printer test
}

// The texts drawn on the canvas ("text x,y Text" and "up x,y Text"), without their places.
Lines DrawnTexts(const Lines& steps) {
  Lines texts;
  for (const std::string& step : steps) {
    // The text begins after the second space, so spaces within it are kept: "text 50,220 Zugabe"
    // has them at 4 and 11 and gives the rest from 12 on.
    if (step.starts_with("text ") || step.starts_with("up ")) texts.push_back(step.substr(step.find(' ', step.find(' ') + 1) + 1));
  }
  return texts;
}

TEST_F(PrintTest, TheCdInsertsOfTheCurrentAndOfTheMarkedCards) {
  OpenThree();
  Click("BitBtn14");  // Zugabe
  Trigger("CDEinleger1");
  EXPECT_EQ(printer->text.calls, (Lines{"open", "abort"}));  // the printer test
  const Lines current = DrawnTexts(printer->canvas.steps);
  EXPECT_EQ(std::count(current.begin(), current.end(), "Zugabe"), 4);  // the front, the heading, two spines
  EXPECT_EQ(std::count(current.begin(), current.end(), "Zwei"), 1);
  EXPECT_EQ(printer->canvas.steps.back(), "end");
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_FALSE(platform.busy);

  printer->canvas.steps.clear();
  Trigger("CDEinlegerdermarkiertenKarten1");
  const Lines marked = DrawnTexts(printer->canvas.steps);
  EXPECT_EQ(std::count(marked.begin(), marked.end(), "Blues"), 4);
  EXPECT_EQ(std::count(marked.begin(), marked.end(), "Zugabe"), 0);
  // One progress display over both commands, as the platform was not cleared between them.
  ASSERT_EQ(platform.progress.size(), 1u);
  EXPECT_EQ(platform.progress[0].caption, QStringLiteral("Ausdrucken"));
  // The run over the marked cards printed Blues but left the window on the third card.
  EXPECT_EQ(Counter(), QStringLiteral("3/3"));
}

// In the menu "&Ausdrucken" the letters D and T choose the two inserts; no other item there has them.
TEST_F(PrintTest, TheInsertItemsHaveTheirCaptionsHintsAndAccessKeys) {
  const QAction* current = form->findChild<QAction*>(QStringLiteral("CDEinleger1"));
  const QAction* marked = form->findChild<QAction*>(QStringLiteral("CDEinlegerdermarkiertenKarten1"));
  ASSERT_TRUE(current != nullptr && marked != nullptr);
  EXPECT_EQ(current->text(), QStringLiteral("C&D-Einleger"));
  EXPECT_EQ(marked->text(), QStringLiteral("CD-Einleger der markier&ten Karten"));
  EXPECT_EQ(current->statusTip(),
            QStringLiteral("Druckt Einleger für eine CD-Hülle: Vorderseite und Rückseite mit Rücken."));
  QStringList keys;
  for (const QAction* item : form->findChild<QMenu*>(QStringLiteral("Ausdrucken1"))->actions()) {
    // The letter after "&" is the access key. Items without one, such as separators, give -1 and
    // are skipped.
    const qsizetype at = item->text().indexOf(QChar('&'));
    if (at >= 0) keys << item->text().mid(at + 1, 1).toUpper();
  }
  EXPECT_EQ(keys.count(QStringLiteral("D")), 1);
  EXPECT_EQ(keys.count(QStringLiteral("T")), 1);
  // removeDuplicates() returns how many entries it took out; 0 means that no letter is used twice
  // in this menu.
  EXPECT_EQ(keys.removeDuplicates(), 0) << keys.join(QChar(' ')).toStdString();

  // Alt+A opens the menu, D and T then print.
  OpenThree();
  form->show();
  form->activateWindow();
  // Key events with Alt reach the menu bar of an active window, so the test waits until the form
  // is one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  for (const Qt::Key key : {Qt::Key_D, Qt::Key_T}) {
    printer->canvas.steps.clear();
    QTest::keyClick(form.get(), Qt::Key_A, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("Ausdrucken1"));
    // An open menu takes the keys itself, so the letter goes to the menu and not to the form.
    QTest::keyClick(menu, key);
    const Lines texts = DrawnTexts(printer->canvas.steps);
    // D the current card (Adagio), T the marked one (Blues).
    EXPECT_EQ(std::count(texts.begin(), texts.end(), key == Qt::Key_D ? "Adagio" : "Blues"), 4) << key;
  }
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(PrintTest, APrinterThatCannotBeOpenedStopsEveryPrintCommand) {
  OpenThree();
  printer->text.fails_to_open = true;
  const struct {
    const char* item;
    bool asks_first;
  } cases[] = {{"Karteikarte1", true},       {"AlleKartendrucken1", true}, {"alleMarkiertendrucken1", true},
               {"ListeallerKarten2", false}, {"Listedermarkierten1", false}, {"Alleeines1", false},
               {"Cassetteneinlage1", false}, {"CDEinleger1", false}, {"CDEinlegerdermarkiertenKarten1", false}};
  for (const auto& c : cases) {
    platform.Clear();
    printer->text.calls.clear();
    // The card printouts ask about the track list before they try the printer, so these need an
    // answer. The others try the printer first and have to stop without any question.
    if (c.asks_first) platform.answers = {true};
    Trigger(c.item);  // no dialog is queued: the search dialog must not show
    EXPECT_EQ(platform.Notices(), (std::vector<QString>{kPrinterError})) << c.item;
    EXPECT_EQ(platform.Questions().size(), c.asks_first ? 1u : 0u) << c.item;
    // A failed open is neither aborted nor closed, and it is not tried a second time.
    EXPECT_EQ(printer->text.calls, (Lines{"open failed"})) << c.item;
  }
  EXPECT_TRUE(printer->canvas.steps.empty());
  EXPECT_TRUE(printer->text.printed.empty());
}

TEST_F(PrintTest, AJobToAFileIsNamedInANoticeAndTheStatusLine) {
  OpenThree();
  const QString saved = QStringLiteral("Ausdruck gespeichert: /home/musik/Documents/musik-ausdruck.pdf");
  printer->next_outcome.saved_file = QStringLiteral("/home/musik/Documents/musik-ausdruck.pdf");
  Trigger("ListeallerKarten2");
  EXPECT_EQ(form->Label9->text(), saved);
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{saved}));
  // A job that could not be handed to the printer is reported.
  platform.Clear();
  // The saved file is not set again: the first command took the outcome with it, so this one holds
  // the failure alone and the notice names no file.
  printer->next_outcome.failed = true;
  Trigger("ListeallerKarten2");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{kPrinterError}));
}

TEST_F(PrintTest, ADatabaseErrorInARunAbortsTheJob) {
  const CardDatabase db = OpenThree();
  // Index position 2 is the last card in title order, so the run gets to it with the job already
  // open.
  WriteIndexEntry(db, 2, {"Zugabe", 9}, false);  // a record number past the end of the card file
  platform.answers = {false};
  Trigger("AlleKartendrucken1");
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QString::fromUtf8(IoErrorMessage(kReadPastEof).c_str())}));
  EXPECT_EQ(printer->text.calls.back(), "abort");
  // An aborted job does not count, whatever lines went out before the error.
  EXPECT_EQ(printer->text.jobs, 0);
  EXPECT_FALSE(platform.busy);
}

TEST_F(PrintTest, ADatabaseWithoutCardsHasNoCardToPrint) {
  const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 0}});
  // The last index is -1 for no cards. Since the old entry is still in the index file, the
  // commands have to go by this number and not by what can be read there.
  WriteLastIndex(db, -1, false);  // every card gone; the index keeps its old entry
  Open(Path("a.MUS"));
  EXPECT_EQ(Counter(), QStringLiteral("0/0"));
  EXPECT_FALSE(ActionEnabled("Karteikarte1"));
  EXPECT_FALSE(ActionEnabled("Cassetteneinlage1"));
  // No printout without a card.
  for (const char* a : {"CDEinleger1", "AlleKartendrucken1", "CDEinlegerdermarkiertenKarten1"}) {
    EXPECT_FALSE(ActionEnabled(a)) << a;
  }
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_TRUE(printer->text.calls.empty());
  EXPECT_TRUE(printer->canvas.steps.empty());
}

TEST_F(PrintTest, PrinterSetupIsAlwaysAvailable) {
  // No database has been opened: the card printout is disabled while the setup still works.
  EXPECT_FALSE(ActionEnabled("Karteikarte1"));
  Trigger("Druckereinstellen1");
  EXPECT_EQ(printer->setups, 1);
}

}  // namespace
}  // namespace musik::testing
