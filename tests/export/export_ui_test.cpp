/*
 * Runs the export command from the menu action to the finished file, with the user's part scripted
 * through `platform`. A test first queues the steps for the dialog and the file names or answers
 * to be given, then triggers the action, which runs those steps while the dialog is up. After that
 * it compares the recorded messages with the expected ones and looks at the files on disk. The
 * queues have to be filled before the trigger, because the dialog and its questions are dealt with
 * inside that call.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <optional>
#include <utility>

#include "export/export_commands_ui.h"
#include "export/export_dialog_ui.h"
#include "export/export_writer.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

// Kept as UTF-8 bytes because of the umlaut, so comparisons convert it with QString::fromUtf8.
constexpr char kExists[] = "Die Datei existiert schon! Überschreiben?";

class ExportTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // Title order and record order differ on purpose: Adagio is record 1 and Blues record 0. The
    // expected texts list Adagio first, so an export in record order would fail. Only the titles
    // are filled, which leaves seven empty fields in each exported line.
    BuildDatabase(Path("a.MUS"), {{"Adagio", 1}, {"Blues", 0}});
    Open(Path("a.MUS"));
  }

  // Queues the export dialog: `steps` acts on it as the user would and its result is returned.
  void QueueDialog(std::function<void(TBtnBottomDlg6&)> steps) {
    // `steps` is captured by copy because it runs later, inside Trigger, when the parameter of
    // QueueDialog no longer exists. The callers' own lambdas may hold references to locals, since
    // they trigger the action in the same scope.
    platform.dialogs.push_back([steps](QDialog& d) {
      // A cast to a reference throws std::bad_cast if some other dialog turns up, so the steps
      // cannot run on the wrong one.
      auto& dialog = dynamic_cast<TBtnBottomDlg6&>(d);
      steps(dialog);
      return dialog.result();
    });
  }
};

TEST_F(ExportTest, DialogStartsWithTabWithoutQuotesAndAnEmptyName) {
  QueueDialog([](TBtnBottomDlg6& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Exportieren..."));
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_TRUE(d.Edit1->text().isEmpty());
    d.CancelBtn->click();
  });
  // The expectations queued above are evaluated during this call. Cancelling must end the command
  // without a message.
  Trigger("Exportieren1");
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(ExportTest, OkExportsWithTheChosenVariantAndTheChoicesStayForTheNextExport) {
  const std::string target = Path("musik.ASC");
  QueueDialog([&](TBtnBottomDlg6& d) {
    // The answer for the file dialog has to be waiting before Button1 is clicked, since the click
    // asks for it and puts the name into Edit1.
    platform.file_names.push_back(QString::fromStdString(target));
    d.Button1->click();
    EXPECT_EQ(d.Edit1->text(), QString::fromStdString(target));
    d.RadioButton3->setChecked(true);
    d.CheckBox1->setChecked(true);
    d.OKBtn->click();
  });
  Trigger("Exportieren1");
  EXPECT_EQ(platform.file_filters.back(), QStringLiteral("ASCII-Datei (*.ASC)"));
  EXPECT_TRUE(platform.shown.empty());  // no message when it is done
  EXPECT_FALSE(platform.busy);
  // One title and seven empty fields make eight quoted values per line, so an empty field still
  // appears as a pair of quotes. The last line ends in CR LF as well.
  const std::string quoted = ExportHeader({';', true}) + "\r\n\"Adagio\";\"\";\"\";\"\";\"\";\"\";\"\";\"\"\r\n" +
                             "\"Blues\";\"\";\"\";\"\";\"\";\"\";\"\";\"\"\r\n";
  EXPECT_EQ(ReadFileText(target), quoted);

  // The name field is emptied, the separator and quoting are as last set. A typed name is
  // used unchanged; a cancelled "..." keeps it.
  QueueDialog([&](TBtnBottomDlg6& d) {
    EXPECT_TRUE(d.Edit1->text().isEmpty());
    EXPECT_TRUE(d.RadioButton3->isChecked());
    EXPECT_TRUE(d.CheckBox1->isChecked());
    d.Edit1->setText(QString::fromStdString(Path("ohne")));
    // nullopt plays a file dialog that was cancelled; the typed name must survive it.
    platform.file_names.push_back(std::nullopt);
    d.Button1->click();
    EXPECT_EQ(d.Edit1->text(), QString::fromStdString(Path("ohne")));
    d.CheckBox1->setChecked(false);
    d.OKBtn->click();
  });
  Trigger("Exportieren1");
  // Without quotes the seven empty fields leave just their separators: "Adagio" followed by seven
  // semicolons. The name "ohne" gets no extension added.
  EXPECT_EQ(ReadFileText(Path("ohne")), ExportHeader({';', false}) + "\r\nAdagio;;;;;;;\r\nBlues;;;;;;;\r\n");
}

TEST_F(ExportTest, EmptyNameGivesTheNoticeAndNoFile) {
  // Lists the names in the test folder. They are sorted because directory_iterator promises no
  // order, and the two lists are compared element by element.
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();
  QueueDialog([](TBtnBottomDlg6& d) { d.OKBtn->click(); });
  Trigger("Exportieren1");
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Hinweis: Sie müssen eine Datei auswählen.")});
  // The notice does not bring the dialog back: after an OK without a name the user has to start
  // the export again.
  EXPECT_FALSE(form->exporting().BtnBottomDlg6()->isVisible());
  EXPECT_EQ(files(), before);
}

TEST_F(ExportTest, FailureShowsTheErrorBoxAndKeepsTheOldFile) {
  WriteFileText(Path("alt.ASC"), "alt\r\n");
  // The form still has the database open, but its card file is gone from the folder, so the export
  // fails after the question about alt.ASC has been answered.
  std::filesystem::remove(Path("a.MUS"));
  QueueDialog([&](TBtnBottomDlg6& d) {
    d.Edit1->setText(QString::fromStdString(Path("alt.ASC")));
    d.OKBtn->click();
  });
  platform.answers = {true};  // "Überschreiben?" Ja
  Trigger("Exportieren1");
  EXPECT_EQ(platform.Errors(), std::vector<QString>{QStringLiteral("Datei nicht gefunden")});
  EXPECT_EQ(platform.Questions(), std::vector<QString>{QString::fromUtf8(kExists)});
  // One question and one error make two; a further notice or a message of success would raise the
  // count.
  EXPECT_EQ(platform.shown.size(), 2u);  // and nothing else
  EXPECT_FALSE(platform.busy);
  EXPECT_EQ(ReadFileText(Path("alt.ASC")), "alt\r\n");
}

TEST_F(ExportTest, TheOpenDatabaseCannotBeTheExportFile) {
  const std::vector<uint8_t> cards = ReadBytes(Path("a.MUS"));
  QueueDialog([&](TBtnBottomDlg6& d) {
    d.Edit1->setText(QString::fromStdString(Path("a.MUS")));
    d.OKBtn->click();
  });
  Trigger("Exportieren1");
  // The file exists, yet no question about overwriting is recorded: the refusal comes first. That
  // is why no answer is queued here.
  EXPECT_EQ(platform.shown,
            std::vector<QString>{QStringLiteral("Hinweis: Die Exportdatei darf keine Datei der geöffneten Datenbank sein.")});
  EXPECT_EQ(ReadBytes(Path("a.MUS")), cards);
}

TEST_F(ExportTest, HelpButtonShowsTheTopicOfTheMenuDatei) {
  QueueDialog([](TBtnBottomDlg6& d) {
    d.HelpBtn->click();
    // Help leaves the dialog open, so it still has to be closed for Trigger to return.
    d.CancelBtn->click();
  });
  Trigger("Exportieren1");
  // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an empty
  // list.
  ASSERT_EQ(platform.help_calls.size(), 1u);
  EXPECT_EQ(platform.help_calls[0].second, 100);
}

TEST_F(ExportTest, ExportIsOffDuringCardEntry) {
  // This action starts the card entry and BitBtn2 ends it; the export action has to follow both
  // changes.
  Trigger("Editierungsichern1");
  EXPECT_FALSE(ActionEnabled("Exportieren1"));
  Click("BitBtn2");
  EXPECT_TRUE(ActionEnabled("Exportieren1"));
}

// "Abbrechen" in the export's progress: no file is written, an older one stays as it was.
TEST_F(ExportTest, ACancelledExportLeavesTheOldFile) {
  const std::string target = Path("musik.ASC");
  WriteFileText(target, "alt");
  // Counted after the old file was written, so an equal count at the end means that the cancelled
  // export left no additional file behind.
  const auto before = std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator());
  QueueDialog([&](TBtnBottomDlg6& d) {
    d.Edit1->setText(QString::fromStdString(target));
    d.OKBtn->click();
  });
  platform.cancel_at_step = 1;
  platform.answers = {true};  // "Überschreiben?" Ja
  Trigger("Exportieren1");
  ASSERT_EQ(platform.progress.size(), 1u);
  EXPECT_EQ(platform.progress[0].caption, QStringLiteral("Exportieren"));
  EXPECT_TRUE(platform.progress[0].can_cancel);
  EXPECT_EQ(ReadFileText(target), "alt");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator()), before);
  EXPECT_TRUE(platform.Errors().empty());
  // `shown` holds each message with its kind in front, here "Frage: ", while Questions() gives the
  // bare text.
  EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Frage: ") + QString::fromUtf8(kExists)});
}

// An existing file is replaced only after "Ja" to the question; "Nein" writes nothing. A new
// name is written without a question.
TEST_F(ExportTest, AnExistingFileIsReplacedOnlyAfterJa) {
  const std::string target = Path("musik.ASC");
  // The default format is tab without quotes, the same as the dialog's initial choice, which this
  // test leaves alone.
  const std::string exported = ExportHeader({}) + "\r\nAdagio\t\t\t\t\t\t\t\r\nBlues\t\t\t\t\t\t\t\r\n";
  struct Case {
    bool exists;
    std::optional<bool> answer;  // none: no question
    bool written;
  };
  for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, std::nullopt, true}}) {
    // Removes what the previous case left; a file that is not there is no error for remove.
    std::filesystem::remove(target);
    if (c.exists) WriteFileText(target, "alt\r\n");
    const auto files_before = std::distance(std::filesystem::directory_iterator(dir()), {});
    // The records of the previous case must go, or its question would be counted again in the
    // exact comparisons below. This is done before the new answer and dialog are queued.
    platform.Clear();
    if (c.answer) platform.answers = {*c.answer};
    QueueDialog([&](TBtnBottomDlg6& d) {
      d.Edit1->setText(QString::fromStdString(target));
      d.OKBtn->click();
    });
    Trigger("Exportieren1");
    const std::string at = std::string("exists ") + (c.exists ? "yes" : "no") + ", answer " +
                           (c.answer ? (*c.answer ? "Ja" : "Nein") : "none");
    EXPECT_EQ(platform.Questions(), c.answer ? std::vector<QString>{QString::fromUtf8(kExists)} : std::vector<QString>{})
        << at;
    EXPECT_EQ(platform.Notices(), std::vector<QString>{}) << at;
    EXPECT_EQ(ReadFileText(target), c.written ? exported : "alt\r\n") << at;
    // Replacing or keeping an existing file leaves the number of entries as it was, and a new name
    // adds exactly one. A leftover temporary file would break either sum.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), {}), files_before + (c.exists ? 0 : 1)) << at;
    EXPECT_FALSE(form->exporting().BtnBottomDlg6()->isVisible()) << at;
    EXPECT_FALSE(platform.busy) << at;
  }
}

// A file of another card database (its .MUS, .IDX, .TAG or .DAT beside the other three, the
// extensions in either case, also through a link) is refused like the open database's own,
// before any question; a lone file with such an extension is an ordinary file.
TEST_F(ExportTest, AFileOfAnotherDatabaseIsRefused) {
  std::filesystem::create_directory(Path("pop"));
  const CardDatabase pop = BuildDatabase(Path("pop/pop.MUS"), {{"Rock", 0}});
  const CardDatabase klein = BuildDatabase(Path("pop/klein.mus"), {{"Swing", 0}});
  // Gives klein lower-case extensions for these two files. Afterwards klein.idx and klein.tag
  // still hold the old names, so the list of targets below spells out the new path.
  for (const auto& [from, to] : {std::pair{klein.idx, Path("pop/klein.idx")}, {klein.tag, Path("pop/klein.tag")}}) {
    std::filesystem::rename(from, to);
  }
  // The link's own extension is harmless, so it can be recognised only by following it to the .TAG
  // file.
  std::filesystem::create_symlink(pop.tag, Path("link.ASC"));
  // Collects the contents of all files in the folder; comparing two snapshots shows a changed byte
  // as well as an added or lost file.
  const auto snapshot = [&] {
    std::vector<std::vector<uint8_t>> bytes;
    for (const auto& e : std::filesystem::directory_iterator(Path("pop"))) bytes.push_back(ReadBytes(e.path().string()));
    return bytes;
  };
  const auto before = snapshot();
  for (const std::string& target :
       {pop.mus, pop.idx, pop.tag, pop.dat, klein.mus, Path("pop/klein.idx"), klein.dat, Path("link.ASC")}) {
    platform.Clear();
    QueueDialog([&](TBtnBottomDlg6& d) {
      d.Edit1->setText(QString::fromStdString(target));
      d.OKBtn->click();
    });
    Trigger("Exportieren1");
    // This text differs from the one for the open database's own files. A single entry also proves
    // that no question was asked, although each target exists.
    EXPECT_EQ(platform.shown,
              std::vector<QString>{QStringLiteral("Hinweis: Die Exportdatei darf keine Datei einer Musikdatenbank sein.")})
        << target;
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.ASC")));
  // Without the other three beside it, a .MUS is an ordinary file: asked about, then replaced.
  WriteFileText(Path("allein.MUS"), "alt\r\n");
  platform.Clear();
  platform.answers = {true};
  QueueDialog([&](TBtnBottomDlg6& d) {
    d.Edit1->setText(QString::fromStdString(Path("allein.MUS")));
    d.OKBtn->click();
  });
  Trigger("Exportieren1");
  EXPECT_EQ(platform.Questions(), std::vector<QString>{QString::fromUtf8(kExists)});
  // The header starts with this field name. With quoting on, the first character would be a quote
  // instead.
  EXPECT_EQ(ReadFileText(Path("allein.MUS")).substr(0, 5), "Titel");
}

}  // namespace
}  // namespace musik::testing
