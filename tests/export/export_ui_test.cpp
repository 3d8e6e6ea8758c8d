/*
 * Runs the export command from the menu, with the dialog worked by code, and checks the written
 * file, the messages and the busy state. A test first queues what the user would do in the dialog,
 * then triggers the command; OK starts the export, and the dialog's name, separator and quoting
 * shape the file. File choices and a cancelled progress are scripted on the platform and must be
 * set before the step that uses them. A refused, failed or cancelled export has to leave existing
 * files as they were.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "export/export_commands_ui.h"
#include "export/export_dialog_ui.h"
#include "export/export_writer.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

class ExportTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The cards have nothing but a title, so an exported line is that title and otherwise empty
    // fields.
    BuildDatabase(Path("a.MUS"), {{"Adagio", 1}, {"Blues", 0}});
    Open(Path("a.MUS"));
  }

  // Queues the export dialog: `steps` acts on it as the user would and its result is returned.
  void QueueDialog(std::function<void(TBtnBottomDlg6&)> steps) {
    // `steps` is copied into the handler, which runs later, during Trigger. The tests may capture
    // their locals by reference because Trigger returns before those locals end.
    platform.dialogs.push_back([steps](QDialog& d) {
      // A cast to a reference throws std::bad_cast if some other dialog opens, so the test fails
      // instead of acting on the wrong one.
      auto& dialog = dynamic_cast<TBtnBottomDlg6&>(d);
      steps(dialog);
      // The result is whatever the clicked button left, so the steps have to end with OKBtn or
      // CancelBtn.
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
  Trigger("Exportieren1");
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(ExportTest, OkExportsWithTheChosenVariantAndTheChoicesStayForTheNextExport) {
  const std::string target = Path("musik.ASC");
  QueueDialog([&](TBtnBottomDlg6& d) {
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
  // Eight fields to a card: the title and seven empty ones, with quotes around the empty ones too.
  // Unquoted, the same line is the title and seven semicolons.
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
    // nullopt stands for a cancelled file choice.
    platform.file_names.push_back(std::nullopt);
    d.Button1->click();
    EXPECT_EQ(d.Edit1->text(), QString::fromStdString(Path("ohne")));
    d.CheckBox1->setChecked(false);
    d.OKBtn->click();
  });
  Trigger("Exportieren1");
  EXPECT_EQ(ReadFileText(Path("ohne")), ExportHeader({';', false}) + "\r\nAdagio;;;;;;;\r\nBlues;;;;;;;\r\n");
}

TEST_F(ExportTest, EmptyNameGivesTheNoticeAndNoFile) {
  // The order of directory entries is not specified, so the names are sorted to make two calls
  // comparable.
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
  EXPECT_FALSE(form->exporting().BtnBottomDlg6()->isVisible());
  EXPECT_EQ(files(), before);
}

TEST_F(ExportTest, FailureShowsTheErrorBoxAndKeepsTheOldFile) {
  WriteFileText(Path("alt.ASC"), "alt\r\n");
  // With the card file gone the export fails although its target is valid, which tests what
  // happens to an older export file.
  std::filesystem::remove(Path("a.MUS"));
  QueueDialog([&](TBtnBottomDlg6& d) {
    d.Edit1->setText(QString::fromStdString(Path("alt.ASC")));
    d.OKBtn->click();
  });
  Trigger("Exportieren1");
  EXPECT_EQ(platform.Errors(), std::vector<QString>{QStringLiteral("Datei nicht gefunden")});
  EXPECT_EQ(platform.shown.size(), 1u);  // and nothing else
  EXPECT_FALSE(platform.busy);
  EXPECT_EQ(ReadFileText(Path("alt.ASC")), "alt\r\n");
}

TEST_F(ExportTest, TheOpenDatabaseCannotBeTheExportFile) {
  // Compared afterwards byte for byte, because an export written here would replace the cards.
  const std::vector<uint8_t> cards = ReadBytes(Path("a.MUS"));
  QueueDialog([&](TBtnBottomDlg6& d) {
    d.Edit1->setText(QString::fromStdString(Path("a.MUS")));
    d.OKBtn->click();
  });
  Trigger("Exportieren1");
  EXPECT_EQ(platform.shown,
            std::vector<QString>{QStringLiteral("Hinweis: Die Exportdatei darf keine Datei der geöffneten Datenbank sein.")});
  EXPECT_EQ(ReadBytes(Path("a.MUS")), cards);
}

TEST_F(ExportTest, HelpButtonShowsTheTopicOfTheMenuDatei) {
  QueueDialog([](TBtnBottomDlg6& d) {
    d.HelpBtn->click();
    d.CancelBtn->click();
  });
  Trigger("Exportieren1");
  ASSERT_EQ(platform.help_calls.size(), 1u);
  EXPECT_EQ(platform.help_calls[0].second, 100);
}

TEST_F(ExportTest, ExportIsOffDuringCardEntry) {
  Trigger("Editierungsichern1");
  EXPECT_FALSE(ActionEnabled("Exportieren1"));
  Click("BitBtn2");
  EXPECT_TRUE(ActionEnabled("Exportieren1"));
}

// "Abbrechen" in the export's progress: no file is written, an older one stays as it was.
TEST_F(ExportTest, ACancelledExportLeavesTheOldFile) {
  const std::string target = Path("musik.ASC");
  WriteFileText(target, "alt");
  // Counting the entries catches a leftover file under another name, which the check of the
  // target's text would miss.
  const auto before = std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator());
  QueueDialog([&](TBtnBottomDlg6& d) {
    d.Edit1->setText(QString::fromStdString(target));
    d.OKBtn->click();
  });
  // The progress is cancelled at step 1, so it must have been opened once and have offered the
  // cancel.
  platform.cancel_at_step = 1;
  Trigger("Exportieren1");
  ASSERT_EQ(platform.progress.size(), 1u);
  EXPECT_EQ(platform.progress[0].caption, QStringLiteral("Exportieren"));
  EXPECT_TRUE(platform.progress[0].can_cancel);
  EXPECT_EQ(ReadFileText(target), "alt");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator()), before);
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_TRUE(platform.shown.empty());
}

}  // namespace
}  // namespace musik::testing
