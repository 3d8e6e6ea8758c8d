/*
 * Runs the search menu of the form against small databases and checks which cards are offered, in
 * which order and with which messages. A search opens a dialog for its terms, shows a hit, asks
 * whether to go on and closes with a notice when nothing more is found. Dialog handlers and
 * answers are queued in the platform object before the item is triggered, and its message list is
 * compared afterwards. The later tests check the dialogs themselves, partly in real modal runs
 * where keys and events are sent while the dialog is open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "scan/terms.h"
#include "search/search_commands_ui.h"
#include "search/search_dialogs_ui.h"
#include "store/card_database.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "support/modal_ui.h"

namespace musik::testing {
namespace {

// Adds the three-card database and the queued dialog replies to FormTest. Each queued reply serves
// one dialog, so a test queues one before every search it triggers.
class SearchTest : public FormTest {
 protected:
  // Three cards in title order; record numbers are not in title order.
  CardDatabase BuildThree() {
    // The titles are in order while their records are 2, 0 and 1, so a scan in record order would
    // offer the cards in another sequence than the tests expect.
    const CardDatabase db = BuildDatabase(
        Path("a.MUS"), {{"Adagio", 2, {{"Satz", "Beat Band", "4:35"}}, 0, "Tonhaus"},
                        {"Blues", 0, {}, 0, "Klangwerk"},
                        {"Zugabe", 1, {{"Eins", "Anna", "9:99"}, {"Zwei", "Anna", "1:00"}}, 0, "Tonhaus Records"}});
    // Blues gets its remaining fields by reading record 0, changing it and writing it back. It is
    // the only card with these fields set, which gives each field search a single possible hit.
    CardRecord blues = ReadCard(db, 0);
    blues[CardField::Jahr] = "1990";
    blues[CardField::Preis] = "29,90";
    blues[CardField::Art] = "CD";
    blues[CardField::Bemerkung] = "verliehen an Peter";
    WriteCard(db, 0, blues, false);
    return db;
  }

  // Queues the two-term dialog: checks its caption and enters the terms.
  void QueueTerms(const QString& caption, const QString& term1, const QString& link, const QString& term2) {
    // Captures copies, because the handler runs only when the triggered item opens the dialog. The
    // cast throws if a dialog of another type opens.
    platform.dialogs.push_back([=](QDialog& d) {
      auto& dialog = dynamic_cast<TBtnBottomDlg1&>(d);
      EXPECT_EQ(dialog.windowTitle(), caption);
      // The terms of an earlier search must not show up again; only the link word is carried over
      // from one use to the next.
      EXPECT_TRUE(dialog.Edit1->text().isEmpty());
      EXPECT_TRUE(dialog.Edit2->text().isEmpty());
      dialog.Edit1->setText(term1);
      // A null string leaves the link word as the dialog shows it, so a test can rely on the
      // carried-over one. An empty but non-null string would overwrite it.
      if (!link.isNull()) dialog.ComboBox1->setEditText(link);
      dialog.Edit2->setText(term2);
      return static_cast<int>(QDialog::Accepted);
    });
  }

  // For the whole-card and track list searches, which take one term and have no link word.
  void QueueTerm(const QString& caption, const QString& term) {
    platform.dialogs.push_back([=](QDialog& d) {
      auto& dialog = dynamic_cast<TBtnBottomDlg4&>(d);
      EXPECT_EQ(dialog.windowTitle(), caption);
      EXPECT_TRUE(dialog.Edit1->text().isEmpty());
      dialog.Edit1->setText(term);
      return static_cast<int>(QDialog::Accepted);
    });
  }

  void QueueCancel() {
    platform.dialogs.push_back([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  }
};

// The field searches end with the wording for records, the whole-card and track list searches with
// the wording for cards. The two must not be exchanged in the expectations.
const QString kNoRecord = QStringLiteral("Keinen (weitere) Datensatz gefunden!");
const QString kNoCard = QStringLiteral("Keine (weitere) Karte gefunden!");
const QString kGoOn = QStringLiteral("Weiter suchen?");

TEST_F(SearchTest, HitsAreOfferedInTitleOrderUntilTheClosingNotice) {
  BuildThree();
  Open(Path("a.MUS"));
  // Moves off the first card, so that finding Adagio shows that the scan does not start at the
  // current one.
  Click("BitBtn13");
  QueueTerms(QStringLiteral("Nach Herausgeber suchen..."), QStringLiteral("TONHAUS"), QString(), QString());
  // One Ja for each of the two hits, Adagio and Zugabe. After the second Ja the scan reaches the
  // end, and the notice takes the place of a third question.
  platform.answers = {true, true};
  Trigger("nachAutorsuchen1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{"Frage: " + kGoOn, "Frage: " + kGoOn, "Hinweis: " + kNoRecord}));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Zugabe"));  // the last hit stays current
  EXPECT_EQ(Counter(), QStringLiteral("3/3"));
  EXPECT_FALSE(platform.busy);

  // Nein keeps the first hit; the scan starts at the first card whatever is current.
  platform.Clear();
  QueueTerms(QStringLiteral("Nach Herausgeber suchen..."), QStringLiteral("tonhaus"), QString(), QString());
  platform.answers = {false};
  Trigger("nachAutorsuchen1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{"Frage: " + kGoOn}));
  EXPECT_EQ(Counter(), QStringLiteral("1/3"));
}

TEST_F(SearchTest, EachFieldSearchTestsItsOwnField) {
  BuildThree();
  Open(Path("a.MUS"));
  struct Case {
    const char* item;
    const char* caption;
    const char* term;
    const char* found;  // title of the single hit, or nullptr
  };
  // The object names of the menu items do not always name the field that is searched:
  // nachSachgebiet1 asks for the year and nachVerlagsuchen1 for the price. The caption tells the
  // field. Terms such as "cd" and "PETER" differ in case from the stored text and must still hit.
  const Case cases[] = {
      {"nachTitelsuchen1", "Nach Titel suchen...", "gab", "Zugabe"},
      {"nachAutorsuchen1", "Nach Herausgeber suchen...", "werk", "Blues"},
      {"nachSachgebiet1", "Nach Jahr suchen...", "9", "Blues"},
      {"nachBandsuchen1", "Nach Art suchen...", "cd", "Blues"},
      {"nachVerlagsuchen1", "Nach Preis suchen...", "9", "Blues"},
      {"nachKlassifizierungsuchen1", "Nach Klassifizierung suchen...", "x", nullptr},
      {"nachBewertungsuchen1", "Nach Bewertung suchen...", "x", nullptr},
      {"nachBemerkungsuchen1", "Nach Bemerkung suchen...", "PETER", "Blues"},
  };
  for (const Case& c : cases) {
    platform.Clear();
    // Each case starts from the last card, so that a hit on Blues has to move the form and a
    // search without a hit has to leave it at 3/3.
    form->card_file().CurrentPosition = 2;
    form->ShowCurrentCard();
    QueueTerms(QString::fromUtf8(c.caption), QString::fromUtf8(c.term), QString(), QString());
    // A question follows only a hit, so the case without one gets no answer.
    if (c.found != nullptr) platform.answers.push_back(false);
    Trigger(c.item);
    if (c.found != nullptr) {
      EXPECT_EQ(platform.shown, (std::vector<QString>{"Frage: " + kGoOn})) << c.item;
      EXPECT_EQ(form->Edit1->text(), QString::fromUtf8(c.found)) << c.item;
    } else {
      EXPECT_EQ(platform.shown, (std::vector<QString>{"Hinweis: " + kNoRecord})) << c.item;
      EXPECT_EQ(Counter(), QStringLiteral("3/3")) << c.item;
    }
  }
}

TEST_F(SearchTest, LinkWordRulesAndItsCarryOver) {
  BuildThree();
  Open(Path("a.MUS"));
  // Term1 empty with Term2 'blu': UND finds nothing, ODER finds Blues.
  QueueTerms(QStringLiteral("Nach Titel suchen..."), QString(), QStringLiteral("UND"), QStringLiteral("blu"));
  Trigger("nachTitelsuchen1");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{kNoRecord}));
  platform.Clear();
  QueueTerms(QStringLiteral("Nach Titel suchen..."), QString(), QStringLiteral("ODER"), QStringLiteral("blu"));
  platform.answers = {false};
  Trigger("nachTitelsuchen1");
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));

  // The next dialog opens with ODER and empty terms; a lower-case "oder" counts as UND.
  platform.dialogs.push_back([](QDialog& d) {
    auto& dialog = dynamic_cast<TBtnBottomDlg1&>(d);
    EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("ODER"));
    return static_cast<int>(QDialog::Rejected);
  });
  Trigger("nachTitelsuchen1");
  platform.Clear();
  // No title holds both words, so treating "oder" as UND gives the notice; as ODER it would have
  // offered Adagio first.
  QueueTerms(QStringLiteral("Nach Titel suchen..."), QStringLiteral("adagio"), QStringLiteral("oder"),
             QStringLiteral("zugabe"));
  Trigger("nachTitelsuchen1");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{kNoRecord}));
}

TEST_F(SearchTest, TypedLinkWordIsHandedOverAsTyped) {
  // Typed as a user types, in a real modal run: 'adagio', the link word, 'zugabe'. Only "ODER"
  // in capitals finds Adagio; any other text counts as UND and finds nothing.
  BuildThree();
  Open(Path("a.MUS"));
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  struct Case {
    const char* typed;
    bool found;
  };
  // An editable QComboBox completes typed text without regard to case by default, which could turn
  // "od" or "oder" into "ODER". These inputs check that the text arrives unchanged, including the
  // trailing space, and that only the exact word counts.
  const Case cases[] = {{"oder", false}, {"Oder", false}, {"ODER", true}, {"od", false}, {"ODER ", false}, {"und", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    platform.Clear();
    // Declared outside the handler, since the text is read when the dialog has closed and compared
    // after the search has ended. Capturing by reference is possible because Trigger returns
    // before this variable goes out of scope.
    QString handed_over;
    platform.dialogs.push_back([&](QDialog& d) {
      auto& dialog = dynamic_cast<TBtnBottomDlg1&>(d);
      // Has to be arranged before exec, which blocks until the dialog is closed. The keys go to
      // whatever widget has the focus, so the run also depends on the tab order from the first
      // term to the link word and on to the second term.
      WhenModal([&](QWidget*) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("adagio"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // into the link word, all selected
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zugabe"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      });
      // Runs the dialog for real and passes its result on, in place of the fixed result that the
      // queued replies return.
      const int result = d.exec();
      handed_over = dialog.ComboBox1->currentText();
      return result;
    });
    if (c.found) platform.answers.push_back(false);
    Trigger("nachTitelsuchen1");
    EXPECT_EQ(handed_over, QString::fromUtf8(c.typed));
    if (c.found) {
      EXPECT_EQ(platform.Questions(), (std::vector<QString>{kGoOn}));
      EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));
    } else {
      EXPECT_EQ(platform.Notices(), (std::vector<QString>{kNoRecord}));
    }
  }
}

TEST_F(SearchTest, CancelledDialogsDoNothing) {
  BuildThree();
  Open(Path("a.MUS"));
  // On the second card, a cancelled search that still moved to the first card or to a hit would
  // change the counter.
  Click("BitBtn13");
  // Both kinds of dialog are covered: the first two items ask for two terms, the last two for one.
  for (const char* item : {"nachTitelsuchen1", "nachBemerkungsuchen1", "ingesamterKartesuchen1", "imTitelverzeichnissuchen1"}) {
    QueueCancel();
    Trigger(item);
  }
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
}

TEST_F(SearchTest, TitleSearchUsesTheOldKeyWholeCardSearchTheEditedTitle) {
  const CardDatabase db = BuildThree();
  Open(db.mus);
  Trigger("Editierungsichern1");
  // Saving the changed title alters the card but not its key in the index, which stays "Adagio".
  // The rest of the test depends on the two being different.
  form->Edit1->setText(QStringLiteral("Sonate"));
  Click("BitBtn1");

  QueueTerms(QStringLiteral("Nach Titel suchen..."), QStringLiteral("sonate"), QString(), QString());
  Trigger("nachTitelsuchen1");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{kNoRecord}));
  platform.Clear();
  QueueTerms(QStringLiteral("Nach Titel suchen..."), QStringLiteral("adagio"), QString(), QString());
  platform.answers = {false};
  Trigger("nachTitelsuchen1");
  // The index key finds the card, but the title on show comes from the card itself, hence "Sonate"
  // after a search for "adagio".
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Sonate"));
  platform.Clear();
  Click("BitBtn14");
  QueueTerm(QStringLiteral("in gesamter Karte suchen..."), QStringLiteral("SONATE"));
  platform.answers = {true};
  Trigger("ingesamterKartesuchen1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{"Frage: " + kGoOn, "Hinweis: " + kNoCard}));
  EXPECT_EQ(Counter(), QStringLiteral("1/3"));

  // The title search never opens the card file: it finds its hit, and only showing the hit
  // fails. The whole-card search fails at once and leaves the position.
  std::filesystem::remove(db.mus);
  platform.Clear();
  QueueTerms(QStringLiteral("Nach Titel suchen..."), QStringLiteral("zug"), QString(), QString());
  Trigger("nachTitelsuchen1");
  EXPECT_EQ(platform.Errors(), std::vector<QString>{QStringLiteral("Datei nicht gefunden")});
  EXPECT_EQ(platform.shown.size(), 1u);  // and nothing else
  // The position is set before the card is loaded, so it stays on the hit although showing it
  // fails.
  EXPECT_EQ(form->card_file().CurrentPosition, 2);
  EXPECT_EQ(Counter(), QStringLiteral("3/3"));
  // Put back to 0 without loading a card, so that an unwanted move to Zugabe at position 2 could
  // be told from an untouched position.
  form->card_file().CurrentPosition = 0;
  platform.Clear();
  QueueTerm(QStringLiteral("in gesamter Karte suchen..."), QStringLiteral("zug"));
  Trigger("ingesamterKartesuchen1");
  EXPECT_EQ(platform.Errors(), std::vector<QString>{QStringLiteral("Datei nicht gefunden")});
  EXPECT_EQ(platform.shown.size(), 1u);  // and nothing else
  EXPECT_EQ(form->card_file().CurrentPosition, 0);
}

TEST_F(SearchTest, TrackListSearchOffersEachCardOnceAndSkipsTimes) {
  BuildThree();
  Open(Path("a.MUS"));
  QueueTerm(QStringLiteral("im Titelverzeichnis suchen..."), QStringLiteral("anna"));
  // Zugabe has two tracks by Anna, but one answer is enough: the card is offered once and the next
  // step is already the closing notice.
  platform.answers = {true};
  Trigger("imTitelverzeichnissuchen1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{"Frage: " + kGoOn, "Hinweis: " + kNoCard}));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Zugabe"));

  platform.Clear();
  // This is the playing time of the first track of Zugabe. It is stored in the track list but not
  // compared with the term.
  QueueTerm(QStringLiteral("im Titelverzeichnis suchen..."), QStringLiteral("9:99"));
  Trigger("imTitelverzeichnissuchen1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{"Hinweis: " + kNoCard}));

  platform.Clear();
  QueueTerm(QStringLiteral("im Titelverzeichnis suchen..."), QString());  // an empty term matches nothing
  Trigger("imTitelverzeichnissuchen1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{"Hinweis: " + kNoCard}));
}

// Each Ja shows the next card that holds the term, in title order. A card file changed by
// another program while the question is open is searched as it is then: here the card
// after the shown one loses the term and the one before the next hit gains it.
TEST_F(SearchTest, WholeCardSearchShowsHitAfterHitAndTheFileAsItIsAtEachStep) {
  const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 2, {}, 0, "Tonhaus"},
                                                        {"Blues", 0, {}, 0, "Klangwerk"},
                                                        {"Choral", 3, {}, 0, "Tonwerk"},
                                                        {"Zugabe", 1, {}, 0, "Tonhaus Records"}});
  Open(db.mus);
  std::vector<QString> asked_at;  // the title shown with each question
  std::function<void()> meanwhile;
  // Called while each question is open, when the hit is already on show, so the recorded titles
  // give the order of the hits.
  platform.while_asking = [&] {
    asked_at.push_back(form->Edit1->text());
    // The exchange empties the function before it is called, so the files are changed during the
    // first question only.
    if (meanwhile) std::exchange(meanwhile, nullptr)();
  };
  QueueTerm(QStringLiteral("in gesamter Karte suchen..."), QStringLiteral("TON"));
  platform.answers = {true, true, true};
  Trigger("ingesamterKartesuchen1");
  // Blues is passed over, as "Klangwerk" does not hold the term. The third Ja finds nothing after
  // Zugabe and leads to the notice.
  EXPECT_EQ(asked_at, (std::vector<QString>{"Adagio", "Choral", "Zugabe"}));
  EXPECT_EQ(platform.shown, (std::vector<QString>{"Frage: " + kGoOn, "Frage: " + kGoOn, "Frage: " + kGoOn,
                                                  "Hinweis: " + kNoCard}));

  asked_at.clear();
  platform.Clear();
  // Runs while Adagio is on show. Blues, the next card, gains the term, and Choral, the next hit
  // until then, loses it. A scan that had noted its hits beforehand would still go on to Choral.
  meanwhile = [&] {
    CardRecord blues = ReadCard(db, 0);
    blues[CardField::Herausgeber] = "Tonstudio";
    WriteCard(db, 0, blues, false);
    CardRecord choral = ReadCard(db, 3);
    choral[CardField::Herausgeber] = "Klangwerk";
    WriteCard(db, 3, choral, false);
    // The file's time shows the writes even when they fall within one tick of the clock.
    std::filesystem::last_write_time(db.mus, std::filesystem::last_write_time(db.mus) + std::chrono::seconds(2));
  };
  QueueTerm(QStringLiteral("in gesamter Karte suchen..."), QStringLiteral("ton"));
  platform.answers = {true, true, true};
  Trigger("ingesamterKartesuchen1");
  // Blues has taken the place of Choral, so the search picked up both changes after the first
  // question.
  EXPECT_EQ(asked_at, (std::vector<QString>{"Adagio", "Blues", "Zugabe"}));
  EXPECT_EQ(platform.Notices(), std::vector<QString>{kNoCard});
  EXPECT_EQ(Counter(), QStringLiteral("4/4"));
}

TEST_F(SearchTest, EmptyIndexGivesTheNoticeAtOnce) {
  const CardDatabase db = BuildThree();
  Open(db.mus);
  // Empties the index on disk while the form has the database open. The search must read the last
  // index afresh; with the old value the term "a" would hit Adagio.
  WriteLastIndex(db, -1, false);
  QueueTerms(QStringLiteral("Nach Titel suchen..."), QStringLiteral("a"), QString(), QString());
  Trigger("nachTitelsuchen1");
  EXPECT_EQ(platform.shown, (std::vector<QString>{"Hinweis: " + kNoRecord}));
}

TEST_F(SearchTest, TermsAreCutTo255Characters) {
  BuildDatabase(Path("a.MUS"), {{"Adagio", 0}});
  Open(Path("a.MUS"));
  form->show();
  std::optional<SearchTerms> terms;
  platform.dialogs.push_back([](QDialog& d) {
    auto& dialog = dynamic_cast<TBtnBottomDlg1&>(d);
    // The limit is counted after conversion to a character set with one byte per character: ä
    // becomes the single byte E4, and 300 of them are cut to 255. In UTF-8 each would take two
    // bytes.
    dialog.Edit1->setText(QString(300, QChar(0xE4)));  // ä
    dialog.Edit2->setText(QStringLiteral("x"));
    return static_cast<int>(QDialog::Accepted);
  });
  // Asks for the terms directly, without a search behind it, so the cut text can be compared
  // before it is used.
  terms = form->search().AskSearchTerms(QStringLiteral("Test"));
  ASSERT_TRUE(terms.has_value());
  EXPECT_EQ(terms->term1, std::string(255, '\xE4'));
  // The handler leaves the link word alone, so the dialog's initial choice comes back.
  EXPECT_EQ(terms->link, "UND");
  EXPECT_EQ(terms->term2, "x");
}

TEST_F(SearchTest, DialogsHaveTheirLayoutAndTakeTheFocusOnTheFirstTerm) {
  // The reference is to the dialog that the search object keeps, so the two modal runs below use
  // the same instance and not a fresh one.
  TBtnBottomDlg1& two = *form->search().BtnBottomDlg1();
  EXPECT_EQ(two.objectName(), QStringLiteral("BtnBottomDlg1"));
  EXPECT_EQ(two.size(), QSize(439, 202));
  EXPECT_EQ(two.Label1->text(), QString::fromUtf8("Geben Sie einfach den Suchbegriff ein. Eine Verknüpfung zum einem"));
  EXPECT_EQ(two.Label2->text(), QString::fromUtf8("zweiten Suchbegriff ist durch UND/ODER möglich."));
  EXPECT_EQ(two.ComboBox1->count(), 2);
  EXPECT_EQ(two.ComboBox1->itemText(0), QStringLiteral("UND"));
  EXPECT_EQ(two.ComboBox1->itemText(1), QStringLiteral("ODER"));
  EXPECT_EQ(two.ComboBox1->currentText(), QStringLiteral("UND"));
  EXPECT_EQ(two.Edit1->geometry(), QRect(16, 56, 401, 20));
  EXPECT_EQ(two.OKBtn->geometry(), QRect(184, 164, 77, 27));
  EXPECT_TRUE(two.OKBtn->isDefault());
  EXPECT_EQ(two.HelpBtn->text(), QStringLiteral("&Hilfe"));
  EXPECT_EQ(two.font().pixelSize(), 11);
  EXPECT_TRUE(two.font().bold());
  TBtnBottomDlg4& one = *form->search().BtnBottomDlg4();
  EXPECT_EQ(one.size(), QSize(436, 133));
  EXPECT_EQ(one.Label1->text(), QStringLiteral("Geben Sie einfach den Suchbegriff ein. "));
  EXPECT_EQ(one.CancelBtn->geometry(), QRect(260, 92, 77, 27));

  // A real modal run: the focus is on the first term, Escape cancels, Enter confirms.
  form->show();
  bool focus_on_edit1 = false;
  // Set up before exec, because exec does not return until the dialog closes. The typed text must
  // not keep Escape from cancelling.
  WhenModal([&](QWidget* modal) {
    EXPECT_EQ(modal, &two);
    focus_on_edit1 = QApplication::focusWidget() == two.Edit1;
    QTest::keyClicks(two.Edit1, QStringLiteral("abc"));
    QTest::keyClick(two.Edit1, Qt::Key_Escape);
  });
  EXPECT_EQ(two.exec(), QDialog::Rejected);
  EXPECT_TRUE(focus_on_edit1);
  // Enter in the line edit reaches OK because it is the default button, as checked above.
  WhenModal([&](QWidget*) { QTest::keyClick(two.Edit1, Qt::Key_Return); });
  EXPECT_EQ(two.exec(), QDialog::Accepted);
  two.HelpBtn->click();
  EXPECT_EQ(platform.help_calls.size(), 1u);
}

TEST_F(SearchTest, DialogsAreCentredOnTheScreenAndPutTheFocusOnTheFirstTermWhenActive) {
  // Puts the form in the corner, so that a dialog centred on the form would normally lie away from
  // the centre of the screen.
  form->move(0, 0);
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  for (SearchDialogBase* dialog : {static_cast<SearchDialogBase*>(form->search().BtnBottomDlg1()),
                                   static_cast<SearchDialogBase*>(form->search().BtnBottomDlg4())}) {
    SCOPED_TRACE(dialog->objectName().toStdString());
    // The second use matters because the first one ends with the focus moved away from the first
    // term. Without a reset, the dialog would open again with the focus where it was left.
    for (int use = 0; use < 2; ++use) {
      QPoint centre;
      QWidget* focus_at_start = nullptr;
      QWidget* focus_when_back = nullptr;
      WhenModal([&](QWidget* modal) {
        // Taken while the dialog is open, and with its frame included, since that is the window
        // the user sees.
        centre = modal->frameGeometry().center();
        focus_at_start = QApplication::focusWidget();
        // The user moves on to the OK button, leaves the dialog and comes back to it.
        dialog->OKBtn->setFocus();
        // The events are sent straight to the dialog, so leaving it and coming back does not
        // depend on the window manager of the machine.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(dialog, &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(dialog, &activate);
        focus_when_back = QApplication::focusWidget();
        // Closing a QDialog this way rejects it, which is the result expected from exec below.
        modal->close();
      });
      EXPECT_EQ(dialog->exec(), QDialog::Rejected);
      const QPoint screen_centre = dialog->screen()->availableGeometry().center();
      // Within the window frame, which is not known before the first show.
      EXPECT_LE((centre - screen_centre).manhattanLength(), 4) << centre.x() << "," << centre.y();
      EXPECT_EQ(focus_at_start, dialog->Edit1);
      EXPECT_EQ(focus_when_back, dialog->Edit1);
    }
  }
}

}  // namespace
}  // namespace musik::testing
