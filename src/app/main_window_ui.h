// TForm1: the main window with its menus, tool bar, card page, track-list page and status line.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/card_window_ui.h"
#include "cardfile/card_file.h"
#include "store/card_database.h"
#include "store/records.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class Platform;
class ListCommands;
class SearchCommands;
class MarkingCommands;
class SettingsCommands;
class PrintCommands;
class ExportCommands;
class AccessoriesCommands;
class ClipboardCommands;
class CardEntryCommands;
class TrackListCommands;
class MaintenanceCommands;

namespace musik {
class DatabaseLock;
}

class TForm1 : public QMainWindow, public CardWindow {
  Q_OBJECT

 public:
  static constexpr char kProgramTitle[] = " - Klangora Musik für Windows 2.0";
  static constexpr char kHelpFileAtStart[] = "C:\\PROJEKTE\\ZIDOD11\\MUSIK.HLP";

  explicit TForm1(Platform& platform, QWidget* parent = nullptr);
  ~TForm1() override;

  // Operations shared by all commands.
  void ShowNotice(const QString& text) override;
  bool AskQuestion(const QString& text) override;
  // The commands' states come from the menu table: what each needs and whether it stays on
  // during card entry.
  void DisableDatabaseCommands();
  void EnableDatabaseCommands();
  void SetCardEntryControls(bool entering, bool copy_paste_enabled) override;
  // Takes the database's lock and sets the four paths and the caption; DatabaseBusy (which
  // Run shows as its notice) when another copy of the program has it open, and nothing changes.
  void SetDatabasePaths(const std::string& mus_path);
  void ShowCurrentCard() override;
  void ClearCardFields() override;
  void SetBusy(bool busy) override;
  // Runs a command: an I/O error ends it with the error box and the normal cursor, a database
  // another copy of the program holds with the notice that says so.
  void Run(const std::function<void()>& command) override;

  QAction* Action(const QString& name) const override;
  bool OnTrackListPage() const override;
  Platform& platform() { return platform_; }
  QWidget* window_widget() override { return this; }
  QString CurrentHelpFile() const override { return HelpFile; }
  void SetHelpFile(const QString& help_file) override { HelpFile = help_file; }
  void ShowStatusText(const QString& text) override;

  // The checked list layout, from the settings.
  int ListLayout() const override;
  // The settings' display (app/settings_display_ui.cpp).
  void OpenShownDatabase(const std::string& mus_path) override;
  void AddChoices(musik::CardField field, const std::vector<std::string>& choices) override;
  void ShowStatusLine(bool visible) override;
  void ApplyColourScheme(bool on) override;

  // Naming and opening a database.
  void NeueDateianlegen1Click();
  void BitBtn3Click();
  void Auswhlen1Click();
  void BitBtn4Click();

  // Paging and page switching.
  void BitBtn11Click();
  void ErsteKarte1Click();
  void BitBtn12Click();
  void Zurckblttern1Click();
  void BitBtn13Click();
  void Vorwrtsblttern1Click();
  void BitBtn14Click();
  void LetzteKarte1Click();
  void Titelverzeichnis1Click();
  void Bemerkung1Click();
  void Titel1Click();
  void Autor1Click();
  void Sachgebiet1Click();
  void Inhalt1Click();

  // A database without cards (LastIndex -1): empty fields, the counter "0/0", paging off.
  void ShowEmptyDatabase() override;
  // CheckBox1 and the held card's flag from the stored flag of the shown card.
  void ShowStoredMark(int32_t last_index) override;
  void ShowMark(bool marked) override;

  // The subsystems' commands, each with its dialogs and state.
  ListCommands& lists() { return *lists_; }
  SearchCommands& search() { return *search_; }
  MarkingCommands& marking() { return *marking_; }
  SettingsCommands& settings() { return *settings_; }
  AccessoriesCommands& accessories() { return *accessories_; }
  ClipboardCommands& clipboard() { return *clipboard_; }
  CardEntryCommands& card_entry() { return *card_entry_; }
  TrackListCommands& track_list() { return *track_list_; }
  MaintenanceCommands& maintenance() { return *maintenance_; }

  PrintCommands& printing() { return *printing_; }
  ExportCommands& exporting() { return *exporting_; }

  // Program state: the card file shown, and the window's own.
  musik::CardFile& card_file() { return card_file_; }
  QString HelpFile = QString::fromUtf8(kHelpFileAtStart);

  // Controls.
  QPushButton* SpeedButton1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  QPushButton* BitBtn6 = nullptr;
  QPushButton* BitBtn7 = nullptr;
  QPushButton* BitBtn8 = nullptr;
  QPushButton* BitBtn9 = nullptr;
  QPushButton* BitBtn10 = nullptr;
  QPushButton* BitBtn11 = nullptr;
  QPushButton* BitBtn12 = nullptr;
  QPushButton* BitBtn13 = nullptr;
  QPushButton* BitBtn14 = nullptr;
  QTabWidget* TabbedNotebook1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label10 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QTableWidget* StringGrid1 = nullptr;

  // The nine card fields in the order of the card record.
  std::array<QWidget*, musik::kCardFieldCount> CardFieldControls() const;
  QString FieldText(musik::CardField field) const override;
  void SetFieldText(musik::CardField field, const QString& text) override;
  // The nine field texts as they are stored (code page 1252, Bemerkung with CR LF).
  std::array<std::string, musik::kCardFieldCount> StoredFieldTexts() const override;
  void AppendToTitle(const QString& text) override;
  void ShowCardPage() override;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FormCreate();
  void BuildControls();
  void BuildMenus();
  QPushButton* AddToolButton(const char* name, int x, const char* hint);
  void OnTriggered(const char* action_name, void (TForm1::*handler)());
  void OnClicked(QPushButton* button, void (TForm1::*handler)());
  // A subsystem's command, run through the guard.
  void OnTriggered(const char* action_name, std::function<void()> handler);
  void OnClicked(QPushButton* button, std::function<void()> handler);
  void SetEnabled(std::initializer_list<const char*> names, bool enabled);
  void SetCommandsEnabled(bool enabled, const std::function<bool(unsigned needs)>& which);
  void SetCardCommandsEnabled(bool enabled);
  void DisableCommandsForCardEntry();
  void EnableCommandsAfterCardEntry();
  void OpenDatabase();
  void NameNewDatabase(bool clear_fields);
  void JumpTo(QWidget* field);

  // Wiring of the subsystems' commands (each in its own file).
  void WireCardEntry();
  void WireTrackList();
  void WireSearch();
  void WireSettings();
  void WireLists();
  void WireMarking();
  void WireMaintenance();
  // Fixes the backgrounds that the colour scheme's window colour must not reach.
  void KeepBackgroundsOfColourScheme();
  void WirePrinting();
  void WireExport();
  void WireClipboard();
  void WireAccessories();

  Platform& platform_;
  musik::CardFile card_file_;
  std::unique_ptr<ListCommands> lists_;
  std::unique_ptr<SearchCommands> search_;
  std::unique_ptr<MarkingCommands> marking_;
  std::unique_ptr<SettingsCommands> settings_;
  std::unique_ptr<PrintCommands> printing_;
  std::unique_ptr<ExportCommands> exporting_;
  std::unique_ptr<AccessoriesCommands> accessories_;
  std::unique_ptr<ClipboardCommands> clipboard_;
  std::unique_ptr<CardEntryCommands> card_entry_;
  std::unique_ptr<TrackListCommands> track_list_;
  std::unique_ptr<MaintenanceCommands> maintenance_;
  std::map<QString, QAction*> actions_;
  bool activated_ = false;
  QMenu* active_menu_ = nullptr;

};
