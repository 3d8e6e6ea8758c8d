// TForm1: the main window. It shows the card file's current card, holds the controls and the
// menus (built from the menu table), and wires the subsystems' commands classes to them.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>

#include "window/card_window_ui.h"
#include "cardfile/card_file.h"

class QCheckBox; class QCloseEvent; class QComboBox; class QLabel; class QLineEdit; class QMenu; class QPlainTextEdit;
class QPushButton; class QTabWidget; class QTableWidget; class Platform;
class AccessoriesCommands; class CardEntryCommands; class CardFileCommands; class ClipboardCommands;
class ExportCommands; class ListCommands; class MaintenanceCommands; class MarkingCommands;
class PrintCommands; class SearchCommands; class SettingsCommands; class TrackListCommands;
class StatisticsCommands;
class ImportCommands;

class TForm1 : public QMainWindow, public CardWindow {
  Q_OBJECT

 public:
  static constexpr char kProgramTitle[] = " - Klangora Musik für Windows 2.0";
  static constexpr char kHelpFileAtStart[] = "C:\\PROJEKTE\\ZIDOD11\\MUSIK.HLP";
  static constexpr int kClientWidth = 626, kClientHeight = 434;

  explicit TForm1(Platform& platform, QWidget* parent = nullptr);
  ~TForm1() override;

  // The card file shown, and the subsystems' commands, each with its dialogs and state.
  musik::CardFile& card_file() { return card_file_; }
  CardFileCommands& card_file_commands() { return *card_file_commands_; }
  CardEntryCommands& card_entry() { return *card_entry_; }
  TrackListCommands& track_list() { return *track_list_; }
  SearchCommands& search() { return *search_; }
  MarkingCommands& marking() { return *marking_; }
  ListCommands& lists() { return *lists_; }
  PrintCommands& printing() { return *printing_; }
  ExportCommands& exporting() { return *exporting_; }
  ImportCommands& importing() { return *importing_; }
  MaintenanceCommands& maintenance() { return *maintenance_; }
  SettingsCommands& settings() { return *settings_; }
  AccessoriesCommands& accessories() { return *accessories_; }
  ClipboardCommands& clipboard() { return *clipboard_; }

  // What the commands need of the window (CardWindow).
  QWidget* window_widget() override { return this; }
  void ShowCurrentCard() override;
  void ShowEmptyDatabase() override;
  void ShowStoredMark(int32_t last_index) override;
  void ShowMark(bool marked) override;
  void ClearCardFields() override;
  void ShowHeldTracks() override;
  void ShowNotice(const QString& text) override;
  bool AskQuestion(const QString& text) override;
  void SetBusy(bool busy) override;
  // Runs a command: an I/O error gives the error box, a database held elsewhere its notice.
  void Run(const std::function<void()>& command) override;
  QAction* Action(const QString& name) const override;
  bool OnTrackListPage() const override;
  int ListLayout() const override;
  QString CurrentHelpFile() const override { return HelpFile; }
  void SetHelpFile(const QString& help_file) override { HelpFile = help_file; }
  void ShowStatusText(const QString& text) override;
  QString FieldText(musik::CardField field) const override;
  void SetFieldText(musik::CardField field, const QString& text) override;
  std::array<std::string, musik::kCardFieldCount> StoredFieldTexts() const override;
  void SetCardEntryControls(bool entering, bool copy_paste_enabled) override;
  void AppendToTitle(const QString& text) override;
  void ShowCardPage() override;
  void ShowTrackListPage() override;
  void JumpToField(musik::CardField field) override;
  void OpenShownDatabase(const std::string& mus_path) override;
  void OpenDatabaseAt(const std::string& mus_path, int32_t position) override;
  void AddChoices(musik::CardField field, const std::vector<std::string>& choices) override;
  void ShowStatusLine(bool visible) override;
  void ApplyColourScheme(bool on) override;

  // The commands' states come from the menu table: what each needs and whether it stays on
  // during card entry.
  void DisableDatabaseCommands();
  void EnableDatabaseCommands();
  // Takes the database's lock and sets the four paths and the caption; DatabaseBusy when
  // another copy of the program has it open, and nothing changes.
  void SetDatabasePaths(const std::string& mus_path);
  // No database is open: the caption, the empty fields, the counter and the commands of the
  // start.
  void ShowNoDatabase();
  // "&Inhalt": the help file "musik.hlp" at its contents.
  void Inhalt1Click();
  // The nine card fields in the order of the card record.
  std::array<QWidget*, musik::kCardFieldCount> CardFieldControls() const;

  // The end of the session or a signal to end (app/session_end_ui.cpp): the program ends
  // without a question, as soon as the running command (stopped in its dialogs or progress)
  // has returned. Card entry is given up, the profile written as "&Beenden" writes it, and
  // the event loop ends with 0, which releases the database's lock.
  void EndWithoutQuestion();
  // True from the moment such an end is under way.
  bool EndingWithoutQuestion() const { return session_end_ != SessionEnd::kNone; }

  QString HelpFile = QString::fromUtf8(kHelpFileAtStart);

  // Controls.
  QPushButton *SpeedButton1 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr,
              *BitBtn4 = nullptr, *BitBtn6 = nullptr, *BitBtn7 = nullptr, *BitBtn8 = nullptr, *BitBtn9 = nullptr,
              *BitBtn10 = nullptr, *BitBtn11 = nullptr, *BitBtn12 = nullptr, *BitBtn13 = nullptr,
              *BitBtn14 = nullptr;
  QTabWidget* TabbedNotebook1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
         *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
            *Edit6 = nullptr;
  QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QTableWidget* StringGrid1 = nullptr;

 protected:
  bool event(QEvent* e) override;
  // A close request of the window system (the frame, Alt+F4, the window manager's menu) and
  // "&Beenden" end the program only as MayEnd decides.
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Whether the program may end now: "&Beenden"'s question, then its profile outside card entry.
  bool MayEnd();
  // New on the page "Titelverz." adds a track to the current card: off while there is none.
  void SetNewCommandForPage();
  // The menus from the menu table and the command states (app/main_window_menus_ui.cpp).
  void BuildMenus();
  void SetEnabled(std::initializer_list<const char*> names, bool enabled);
  void SetCommandsEnabled(bool enabled, const std::function<bool(unsigned needs)>& which);
  void SetCardCommandsEnabled(bool enabled);
  void DisableCommandsForCardEntry();
  void EnableCommandsAfterCardEntry();
  // The controls (app/main_window_controls_ui.cpp).
  void BuildControls();
  QPushButton* AddToolButton(const char* name, int x, const char* hint);
  void FormCreate();
  // The subsystems' commands connected to their menu items and buttons by name, through the
  // guard (app/command_wiring_ui.cpp).
  void OnTriggered(const char* action_name, std::function<void()> handler);
  void OnClicked(QPushButton* button, std::function<void()> handler);
  void WireCommands();
  void WireCardFile(), WireCardEntry(), WireTrackList(), WireSearch(), WireMarking(), WireLists();
  void WirePrinting(), WireExport(), WireMaintenance(), WireSettings(), WireClipboard(), WireAccessories();
  void WireStatistics();
  // Fixes the backgrounds that the colour scheme's window colour must not reach.
  void KeepBackgroundsOfColourScheme();

  // The end without a question (app/session_end_ui.cpp), once no command runs.
  enum class SessionEnd { kNone, kPending, kDone };
  void FinishEndWithoutQuestion();
  SessionEnd session_end_ = SessionEnd::kNone;
  int commands_running_ = 0;

  Platform& platform_;
  musik::CardFile card_file_;
  std::unique_ptr<CardFileCommands> card_file_commands_;
  std::unique_ptr<CardEntryCommands> card_entry_;
  std::unique_ptr<TrackListCommands> track_list_;
  std::unique_ptr<SearchCommands> search_;
  std::unique_ptr<MarkingCommands> marking_;
  std::unique_ptr<ListCommands> lists_;
  std::unique_ptr<StatisticsCommands> statistics_;
  std::unique_ptr<PrintCommands> printing_;
  std::unique_ptr<ExportCommands> exporting_;
  std::unique_ptr<ImportCommands> importing_;
  std::unique_ptr<MaintenanceCommands> maintenance_;
  std::unique_ptr<SettingsCommands> settings_;
  std::unique_ptr<AccessoriesCommands> accessories_;
  std::unique_ptr<ClipboardCommands> clipboard_;
  std::map<QString, QAction*> actions_;
  bool activated_ = false;
  bool in_card_entry_ = false;
  QMenu* active_menu_ = nullptr;
};
