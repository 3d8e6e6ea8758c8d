// "I&mportieren..." in the menu "&Datei": the import dialog's preview, its column assignment,
// and what an import, a cancel and Abbruch leave on disk.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <filesystem>
#include <functional>

#include "store/card_database.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "support/temp_dir.h"
#include "tools/import_commands_ui.h"
#include "tools/import_dialog_ui.h"

namespace musik::testing {
namespace {

std::string FixturePath(const char* name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// Runs the import through the form's menu against an open database of two cards. The file dialog
// and the import dialog are answered from queues in `platform`, and the tests compare the database
// files byte for byte to see what was written.
class ImportTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // Homogenic by Björk is in the fixture too: a duplicate.
    db = BuildDatabase(Path("a.MUS"), {{"Adagio", 0}, {"Homogenic", 1, {}, 0, "BJ\xD6RK"}});
    Open(Path("a.MUS"));
  }

  // Chooses the input in the file dialog and acts on the import dialog as `steps` says.
  void ImportWith(const std::string& input, std::function<void(ImportDialog&)> steps) {
    // Both answers have to be queued before Trigger, since the command asks for the file and runs
    // the dialog before it returns.
    platform.file_names.push_back(QString::fromStdString(input));
    platform.dialogs.push_back([steps](QDialog& d) {
      // The cast to a reference throws if some other dialog comes up, so the steps never act on
      // the wrong one.
      auto& dialog = dynamic_cast<ImportDialog&>(d);
      steps(dialog);
      // The result is what the clicked buttons left behind. A refused or cancelled OK therefore
      // does not count as accepted.
      return dialog.result();
    });
    Trigger("Importieren1");
  }

  // The whole content of the four database files. Equal results before and after mean that not one
  // byte changed, in the indexes as little as in the cards.
  std::vector<std::vector<uint8_t>> Files() const {
    return {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag), ReadBytes(db.dat)};
  }

  static QString Cell(const ImportDialog& d, int row, int column, int role = Qt::DisplayRole) {
    const QAbstractItemModel* m = d.TableView1->model();
    return m->data(m->index(row, column), role).toString();
  }
  // Reads the model rather than the painted table, so rows scrolled out of view are included.
  static QStringList Column(const ImportDialog& d, int column) {
    QStringList texts;
    for (int r = 0; r < d.TableView1->model()->rowCount(); ++r) texts << Cell(d, r, column);
    return texts;
  }

  CardDatabase db;
};

TEST_F(ImportTest, TheMenuItemIsOnWhileADatabaseIsOpenAndOffDuringCardEntry) {
  QAction* item = form->findChild<QAction*>(QStringLiteral("Importieren1"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("I&mportieren..."));
  EXPECT_EQ(item->statusTip(),
            QStringLiteral("Fügt die Zeilen einer Textdatei als neue Karten in die geöffnete Datei ein."));
  // After "&Exportieren...", with an access key no other item of "&Datei" has.
  const QList<QAction*> items = form->findChild<QMenu*>(QStringLiteral("MenuItem1"))->actions();
  const auto at = items.indexOf(item);
  // indexOf gives -1 for a missing item, and 0 would leave no item before it; both would make
  // items[at - 1] invalid.
  ASSERT_GT(at, 0);
  EXPECT_EQ(items[at - 1]->objectName(), QStringLiteral("Exportieren1"));
  for (QAction* other : items) {
    if (other == item) continue;
    EXPECT_FALSE(other->text().contains(QStringLiteral("&m"), Qt::CaseInsensitive)) << other->text().toStdString();
  }
  EXPECT_TRUE(item->isEnabled());
  Trigger("Neueinfgen1");
  EXPECT_FALSE(item->isEnabled());
  Click("BitBtn2");
  EXPECT_TRUE(item->isEnabled());
}

using ImportWithoutDatabaseTest = FormTest;

// Runs on the bare FormTest, so the set-up of ImportTest, which builds and opens a.MUS, does not
// take place.
TEST_F(ImportWithoutDatabaseTest, TheMenuItemIsOffWhileNoDatabaseIsOpen) {
  EXPECT_FALSE(ActionEnabled("Importieren1"));
}

TEST_F(ImportTest, TheCollectionManagersExportIsPreviewedWithItsStatusesAndAbbruchWritesNothing) {
  const std::string input = Path("sammlung.csv");
  std::filesystem::copy_file(FixturePath("collection-manager-en.csv"), input);
  const auto before = Files();
  ImportWith(input, [&](ImportDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Importieren..."));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Format: Sammlungsprogramm (CSV)"));
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Komma (,)"));
    EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("UTF-8"));
    // The columns of a recognised format are fixed, so the assignment boxes stay hidden.
    // isHidden() asks for the widget's own state, whereas isVisible() would also be false under a
    // parent that is not shown.
    EXPECT_TRUE(d.GroupBox1->isHidden());
    EXPECT_EQ(Column(d, 0), (QStringList{"Die Ärzte früher!", "Homogenic", "Slawische Tänze", "Bravo Hits 12",
                                         "Motörhead, Ace of Spades; Deluxe"}));
    EXPECT_EQ(Column(d, 3), (QStringList{"CD", "LP", "MC", "CD", ""}));
    EXPECT_EQ(Column(d, 4), (QStringList{"3", "2", "2", "4", "0"}));
    EXPECT_EQ(Column(d, 5), (QStringList{"gekürzt", "doppelt", "gekürzt", "gekürzt", "neu"}));
    EXPECT_EQ(Cell(d, 0, 5, Qt::ToolTipRole), QStringLiteral("Zeile 2: 1 Titel im Titelverzeichnis auf 25 Zeichen gekürzt"));
    EXPECT_TRUE(Cell(d, 4, 5, Qt::ToolTipRole).isEmpty());
    // Each row has one status, so the three numbers add up to the five rows. "gekürzt" rows are
    // not counted as "neu", although they are imported as well.
    EXPECT_EQ(d.Label2->text(), QStringLiteral("1 neu, 1 doppelt, 3 gekürzt"));
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_EQ(d.CheckBox1->text(), QStringLiteral("&Doppelte überspringen"));
    EXPECT_TRUE(d.OKBtn->isDefault());
    EXPECT_EQ(d.CancelBtn->text(), QStringLiteral("Abbruch"));
    d.HelpBtn->click();
    d.CancelBtn->click();
  });
  EXPECT_EQ(platform.file_filters.back(), QStringLiteral("Textdateien (*.txt *.csv *.asc *.tab);;Alle Dateien (*)"));
  ASSERT_EQ(platform.help_calls.size(), 1u);
  EXPECT_EQ(platform.help_calls[0].second, 103);
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(ImportTest, ImportShowsTheFirstImportedCardAndASecondImportSkippingDuplicatesAddsNothing) {
  const std::string input = Path("sammlung.csv");
  std::filesystem::copy_file(FixturePath("collection-manager-en.csv"), input);
  ImportWith(input, [](ImportDialog& d) { d.OKBtn->click(); });
  // The one new row and the three shortened ones; the duplicate "Homogenic" is left out because
  // the check box is on by default.
  EXPECT_EQ(platform.Notices(), std::vector<QString>{QStringLiteral("4 Karten importiert.")});
  EXPECT_EQ(ReadLastIndex(db), 5);  // two cards and four new ones
  EXPECT_EQ(form->FieldText(CardField::Titel), QStringLiteral("Die Ärzte früher!"));
  EXPECT_EQ(form->FieldText(CardField::Art), QStringLiteral("CD"));
  // The form goes to the first card in the order of the file, which is third in the order of the
  // index.
  EXPECT_EQ(Counter(), QStringLiteral("3/6"));  // "Adagio", "Bravo Hits 12", "Die Ärzte früher!"
  EXPECT_FALSE(platform.busy);

  // Empties the record of the first import, so that the notices checked below come from the second
  // one alone.
  platform.Clear();
  const auto before = Files();
  ImportWith(input, [](ImportDialog& d) {
    // A duplicate is shown as "doppelt" even if its texts would be cut: the three rows that were
    // "gekürzt" before now count here.
    EXPECT_EQ(d.Label2->text(), QStringLiteral("0 neu, 5 doppelt, 0 gekürzt"));
    EXPECT_TRUE(d.CheckBox1->isChecked());
    d.OKBtn->click();
  });
  // An import that adds nothing still reports its count, unlike a cancelled one, which shows no
  // notice.
  EXPECT_EQ(platform.Notices(), std::vector<QString>{QStringLiteral("0 Karten importiert.")});
  EXPECT_EQ(Files(), before);
}

TEST_F(ImportTest, ACancelledProgressWritesNothing) {
  const std::string input = Path("sammlung.csv");
  std::filesystem::copy_file(FixturePath("collection-manager-en.csv"), input);
  const auto before = Files();
  platform.cancel_at_step = 2;  // the last step, once the rows are gathered
  ImportWith(input, [](ImportDialog& d) {
    d.OKBtn->click();
    // The dialog stays open after the cancel and still shows every row.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(Column(d, 0), (QStringList{"Die Ärzte früher!", "Homogenic", "Slawische Tänze", "Bravo Hits 12",
                                         "Motörhead, Ace of Spades; Deluxe"}));
    EXPECT_EQ(Column(d, 5), (QStringList{"gekürzt", "doppelt", "gekürzt", "gekürzt", "neu"}));
  });
  ASSERT_EQ(platform.progress.size(), 1u);
  EXPECT_EQ(platform.progress[0].caption, QStringLiteral("Importieren"));
  EXPECT_TRUE(platform.progress[0].can_cancel);
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(platform.Notices().empty());
}

TEST_F(ImportTest, AFileWithHeadingsOfItsOwnIsImportedThroughTheGuessedColumns) {
  const std::string input = Path("eigene.csv");
  WriteFileText(input,
                "Interpret;Album;Jahr;Format;Genre\r\n"
                "Tonhaus;Zwielicht;2001-05-04;Compact Disc;Jazz\r\n"
                "Die Band;Ohne Jahr;;Vinyl;Rock\r\n");
  ImportWith(input, [](ImportDialog& d) {
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Format: Eigene Spalten"));
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Semikolon (;)"));
    EXPECT_FALSE(d.GroupBox1->isHidden());
    QStringList chosen;
    // The guess goes by the headings: "Interpret" becomes Herausgeber, "Album" Titel, "Format" Art
    // and "Genre" Klassifizierung.
    for (QComboBox* box : d.ColumnBoxes) chosen << box->currentText();
    EXPECT_EQ(chosen, (QStringList{"Herausgeber", "Titel", "Jahr", "Art", "Klassifizierung"}));
    ASSERT_EQ(d.ColumnBoxes[0]->count(), 11);
    EXPECT_EQ(d.ColumnBoxes[0]->itemText(0), QStringLiteral("(nicht übernehmen)"));
    EXPECT_EQ(d.ColumnBoxes[0]->itemText(10), QStringLiteral("Titelverzeichnis (Titel|…)"));
    EXPECT_EQ(Column(d, 0), (QStringList{"Zwielicht", "Ohne Jahr"}));
    EXPECT_EQ(Column(d, 2), (QStringList{"2001", ""}));
    // The assigned values pass through the same conversion as those of the known formats: "Compact
    // Disc" becomes "CD" and "Vinyl" becomes "LP".
    EXPECT_EQ(Column(d, 3), (QStringList{"CD", "LP"}));
    // The preview follows a changed column and a changed separator.
    d.ColumnBoxes[2]->setCurrentIndex(0);
    EXPECT_EQ(Column(d, 2), (QStringList{"", ""}));
    d.ColumnBoxes[2]->setCurrentIndex(d.ColumnBoxes[2]->findText(QStringLiteral("Jahr")));
    EXPECT_EQ(Column(d, 2), (QStringList{"2001", ""}));
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("Komma (,)")));
    // The file holds no comma, so each line is one single column whose heading matches no field,
    // and the titles are empty. A new separator also changes the number of boxes, so they have to
    // be fetched from ColumnBoxes again.
    EXPECT_EQ(d.ColumnBoxes.size(), 1u);
    EXPECT_EQ(Column(d, 0), (QStringList{"", ""}));
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("Semikolon (;)")));
    ASSERT_EQ(d.ColumnBoxes.size(), 5u);
    // Going back to the semicolon brings the guessed assignment back, so the user need not choose
    // the columns again.
    EXPECT_EQ(d.ColumnBoxes[1]->currentText(), QStringLiteral("Titel"));
    d.OKBtn->click();
  });
  EXPECT_EQ(platform.Notices(), std::vector<QString>{QStringLiteral("2 Karten importiert.")});
  EXPECT_EQ(ReadLastIndex(db), 3);
  // "Zwielicht" is the first row of the file. "Ohne Jahr" would come before it in the index, so
  // this tells the two orders apart.
  EXPECT_EQ(form->FieldText(CardField::Titel), QStringLiteral("Zwielicht"));
  EXPECT_EQ(form->FieldText(CardField::Herausgeber), QStringLiteral("Tonhaus"));
  EXPECT_EQ(form->FieldText(CardField::Jahr), QStringLiteral("2001"));
  EXPECT_EQ(form->FieldText(CardField::Art), QStringLiteral("CD"));
  EXPECT_EQ(form->FieldText(CardField::Klassifizierung), QStringLiteral("Jazz"));
}

TEST_F(ImportTest, AFileOfNoColumnsForTheTitleIsRefusedWithANotice) {
  const std::string input = Path("ohne.csv");
  WriteFileText(input, "Interpret;Jahr\r\nTonhaus;2001\r\n");
  const auto before = Files();
  ImportWith(input, [](ImportDialog& d) {
    d.OKBtn->click();
    // The refused OK leaves the dialog open with the assignment still to be made, so the test has
    // to close it with Abbruch.
    d.CancelBtn->click();
  });
  EXPECT_EQ(platform.Notices(), std::vector<QString>{QStringLiteral("Keine Spalte ist dem Titel zugeordnet.")});
  EXPECT_EQ(Files(), before);
}

}  // namespace
}  // namespace musik::testing
