#include "app/main_window_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "window/toolbar_icons_ui.h"
#include "cardfile/card_file_commands_ui.h"
#include "lists/list_commands_ui.h"
#include "search/marking.h"
#include "search/marking_commands_ui.h"
#include "search/search_commands_ui.h"
#include "settings/settings_commands_ui.h"
#include "print/print_commands_ui.h"
#include "export/export_commands_ui.h"
#include "tools/import_commands_ui.h"
#include "extras/accessories_commands_ui.h"
#include "extras/calendar_dialog_ui.h"
#include "extras/clipboard_commands_ui.h"
#include "cards/card_entry_commands_ui.h"
#include "cards/card_save.h"
#include "cards/track_list_commands_ui.h"
#include "maintenance/maintenance_commands_ui.h"
#include "statistics/statistics_commands_ui.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"


TForm1::TForm1(Platform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("[Unbenannt]") + Utf8(kProgramTitle) + QStringLiteral(" "));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  BuildMenus();
  BuildControls();
  setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  FormCreate();
  // Each subsystem connects its commands; its dialogs are created when they are first used.
  WireCommands();
  connect(TabbedNotebook1, &QTabWidget::currentChanged, this, [this] { SetNewCommandForPage(); });
  // The calendar, built on first use, shows the day the program started on.
  NoteStartDay(QDate::currentDate());
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  SpeedButton1->setFixedWidth(width() - 3);
  DisableDatabaseCommands();
}

void TForm1::OnTriggered(const char* action_name, std::function<void()> handler) {
  connect(Action(Utf8(action_name)), &QAction::triggered, this, [this, handler] { Run(handler); });
}

void TForm1::OnClicked(QPushButton* button, std::function<void()> handler) {
  connect(button, &QPushButton::clicked, this, [this, handler] { Run(handler); });
}

void TForm1::Run(const std::function<void()>& command) {
  ++commands_running_;
  try {
    command();
  } catch (const musik::Cancelled&) {
    // Stopped in its progress dialog: the command has undone what it must, nothing to say.
    SetBusy(false);
  } catch (const musik::DatabaseBusy&) {
    ShowNotice(Utf8(musik::kDatabaseBusyNotice));
  } catch (const musik::IoError& e) {
    SetBusy(false);
    platform_.ShowError(this, QString::fromStdString(e.what()));
  } catch (const std::bad_alloc&) {
    SetBusy(false);
    platform_.ShowError(this, QStringLiteral("Nicht genügend Speicher"));
  } catch (const std::exception& e) {
    SetBusy(false);
    platform_.ShowError(this, QString::fromStdString(e.what()));
  }
  // An end without a question waits for the command to return.
  if (--commands_running_ == 0 && session_end_ == SessionEnd::kPending) FinishEndWithoutQuestion();
}

QAction* TForm1::Action(const QString& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void TForm1::ShowNotice(const QString& text) {
  SetBusy(false);
  platform_.ShowNotice(this, text);
}

bool TForm1::AskQuestion(const QString& text) {
  SetBusy(false);
  return platform_.AskQuestion(this, text);
}

void TForm1::SetBusy(bool busy) { platform_.SetBusyCursor(busy); }

void TForm1::closeEvent(QCloseEvent* e) { e->setAccepted(MayEnd()); }

bool TForm1::MayEnd() {
  // The session's end (a signal, the logout) has ended the card entry and written the
  // profile already; a close request meanwhile must not ask.
  if (EndingWithoutQuestion()) return true;
  bool end = false;
  Run([this, &end] { end = settings_->ConfirmQuit(in_card_entry_); });
  return end;
}

void TForm1::SetCardEntryControls(bool entering, bool copy_paste_enabled) {
  in_card_entry_ = entering;
  if (entering) {
    DisableCommandsForCardEntry();
    BitBtn3->setEnabled(false);
    BitBtn4->setEnabled(false);
    for (QPushButton* b : {BitBtn6, BitBtn7, BitBtn8}) b->setEnabled(true);
    // OK and Abbruch are hidden outside card entry: their pictures, looked up in the style's
    // icon theme, are loaded when they are first shown rather than at start-up.
    if (BitBtn1->icon().isNull()) {
      BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
      BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    }
    BitBtn1->show();
    BitBtn2->show();
    for (QWidget* field : CardFieldControls()) field->setEnabled(true);
    Edit1->setFocus();
    return;
  }
  EnableCommandsAfterCardEntry();
  BitBtn3->setEnabled(true);
  BitBtn4->setEnabled(true);
  BitBtn6->setEnabled(false);
  BitBtn7->setEnabled(copy_paste_enabled);
  BitBtn8->setEnabled(copy_paste_enabled);
  // The focus leaves the fields before they are disabled, for the new-card button: Qt would
  // otherwise pass it on to the first tool-bar button, which creates a database on a space.
  // Given as by a key, so that the button shows its focus frame.
  BitBtn9->setFocus(Qt::ShortcutFocusReason);
  BitBtn1->hide();
  BitBtn2->hide();
  // A duplicate's title may have been longer during its entry.
  Edit1->setMaxLength(static_cast<int>(musik::CardFieldLayout(musik::CardField::Titel).capacity));
  for (QWidget* field : CardFieldControls()) field->setEnabled(false);
}

bool TForm1::OnTrackListPage() const {
  return TabbedNotebook1->tabText(TabbedNotebook1->currentIndex()) == QStringLiteral("Titelverz.");
}

// ---- Hints in the status line ----

void TForm1::ShowStatusText(const QString& text) { Label9->setText(text); }

bool TForm1::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    QString hint = static_cast<QStatusTipEvent*>(e)->tip();
    // While a menu is open the status line belongs to it. A control that the dropped-down menu
    // covers under the mouse pointer clears its hint as the pointer leaves it; the menu's
    // highlighted item (or, with none, the menu itself) keeps its hint in the line.
    if (hint.isEmpty()) {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        hint = menu->activeAction() != nullptr ? menu->activeAction()->statusTip() : menu->menuAction()->statusTip();
      }
    }
    ShowStatusText(hint);
    return true;
  }
  if (e->type() == QEvent::Show && !activated_) {
    activated_ = true;
    // The start-up restore runs once, right after the window is first shown. It does not wait
    // for the window to become active: without a window manager, or with focus-stealing
    // prevention, that may never happen.
    QTimer::singleShot(0, this, [this] { Run([this] { settings_->FormActivate(); }); });
  }
  return QMainWindow::event(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    // The clipboard buttons work on the card field that last received the focus.
    if (clipboard_) clipboard_->FieldEntered(watched);
  } else if (e->type() == QEvent::KeyPress && qobject_cast<QMenu*>(watched) != nullptr) {
    // F1 on a highlighted menu item opens the help at that item's context.
    auto* key = static_cast<QKeyEvent*>(e);
    auto* menu = static_cast<QMenu*>(watched);
    if (key->key() == Qt::Key_F1 && menu->activeAction() != nullptr) {
      const QVariant context = menu->activeAction()->property("helpContext");
      if (context.isValid()) {
        for (QWidget* w = QApplication::activePopupWidget(); w != nullptr; w = QApplication::activePopupWidget()) {
          w->close();
        }
        platform_.ShowHelp(this, HelpFile, context.toInt());
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void TForm1::Inhalt1Click() {
  HelpFile = QStringLiteral("musik.hlp");
  platform_.ShowHelp(this, HelpFile, 0);
}

// ---- Card fields ----

std::array<QWidget*, musik::kCardFieldCount> TForm1::CardFieldControls() const {
  return {Edit1, Edit2, ComboBox1, ComboBox2, Edit3, Edit4, Edit5, Edit6, Memo1};
}

QString TForm1::FieldText(musik::CardField field) const {
  QWidget* w = CardFieldControls()[static_cast<std::size_t>(field)];
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  return static_cast<QPlainTextEdit*>(w)->toPlainText();
}

void TForm1::SetFieldText(musik::CardField field, const QString& text) {
  // A shown field starts at its first character (a single-line field puts its cursor at the
  // end of a new text and so shows a long text's end), the memo at its first line.
  QWidget* w = CardFieldControls()[static_cast<std::size_t>(field)];
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
    e->home(false);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setEditText(text);
    c->lineEdit()->home(false);
  } else {
    auto* memo = static_cast<QPlainTextEdit*>(w);
    memo->setPlainText(text);
    memo->moveCursor(QTextCursor::Start);
    memo->verticalScrollBar()->setValue(0);
  }
}

std::array<std::string, musik::kCardFieldCount> TForm1::StoredFieldTexts() const {
  std::array<std::string, musik::kCardFieldCount> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto field = static_cast<musik::CardField>(i);
    texts[i] = field == musik::CardField::Bemerkung ? StoredFromMemoText(FieldText(field)) : ToCp1252(FieldText(field));
  }
  return texts;
}

void TForm1::ClearCardFields() {
  for (std::size_t i = 0; i < musik::kCardFieldCount; ++i) SetFieldText(static_cast<musik::CardField>(i), QString());
}

void TForm1::ShowHeldTracks() { track_list_->FillTrackGrid(true); }

void TForm1::ShowCardPage() { TabbedNotebook1->setCurrentIndex(0); }

void TForm1::AppendToTitle(const QString& text) {
  Edit1->setMaxLength(static_cast<int>(musik::CardFieldLayout(musik::CardField::Titel).capacity) + text.size());
  Edit1->setText(Edit1->text() + text);
}

// ---- Showing the current card and paging ----

void TForm1::ShowCurrentCard() {
  SetBusy(true);
  card_file_.LastIndexBuffer = musik::ReadLastIndex(card_file_.Database);
  // -1 is a database without cards; below it the .TAG is damaged.
  if (card_file_.LastIndexBuffer < -1) throw musik::IoError(musik::kReadPastEof).About(card_file_.Database.tag);
  if (card_file_.LastIndexBuffer < 0) {
    ShowEmptyDatabase();
    return;
  }
  if (card_file_.CurrentPosition > card_file_.LastIndexBuffer) {
    card_file_.CurrentPosition = card_file_.CurrentPosition - 1;
    SetBusy(false);
    ShowNotice(QStringLiteral("Letzten Eintrag erreicht."));
    return;
  }
  for (QPushButton* b : {BitBtn11, BitBtn12, BitBtn13, BitBtn14}) b->setEnabled(true);
  if (card_file_.CurrentPosition > 0) {
    BitBtn11->setEnabled(true);
    BitBtn12->setEnabled(true);
    SetEnabled({"Vorwrtsblttern1", "Zurckblttern1", "ErsteKarte1", "LetzteKarte1"}, true);
  } else {
    BitBtn11->setEnabled(false);
    BitBtn12->setEnabled(false);
    SetEnabled({"ErsteKarte1", "Zurckblttern1"}, false);
  }
  const bool at_end = card_file_.CurrentPosition == card_file_.LastIndexBuffer;
  BitBtn13->setEnabled(!at_end);
  BitBtn14->setEnabled(!at_end);
  SetEnabled({"Vorwrtsblttern1", "LetzteKarte1"}, !at_end);
  Label10->setText(QString::number(static_cast<qint64>(card_file_.CurrentPosition) + 1) + QStringLiteral("/") +
                   QString::number(static_cast<qint64>(card_file_.LastIndexBuffer) + 1));

  card_file_.HeldEntry = musik::ReadIndexEntry(card_file_.Database, card_file_.CurrentPosition);
  card_file_.HeldCard = musik::ReadCard(card_file_.Database, card_file_.HeldEntry.record_number);
  ClearCardFields();
  CheckBox1->setChecked(card_file_.HeldCard.marked != 0);
  for (std::size_t i = 0; i < musik::kCardFieldCount; ++i) {
    const auto field = static_cast<musik::CardField>(i);
    SetFieldText(field, field == musik::CardField::Bemerkung ? MemoTextFromStored(card_file_.HeldCard[field])
                                                             : FromCp1252(card_file_.HeldCard[field]));
  }
  card_file_.HeldTracks = musik::ReadTrackList(card_file_.Database, card_file_.HeldEntry.record_number);
  track_list_->FillTrackGrid(true);
  card_file_.HoldsCard = true;
  SetCardCommandsEnabled(true);
  SetBusy(false);
}

void TForm1::ShowEmptyDatabase() {
  card_file_.CurrentPosition = 0;
  card_file_.HeldEntry = {};
  card_file_.HeldCard = {};
  card_file_.HeldTracks = {};
  ClearCardFields();
  CheckBox1->setChecked(false);
  track_list_->FillTrackGrid(true);
  for (QPushButton* b : {BitBtn11, BitBtn12, BitBtn13, BitBtn14}) b->setEnabled(false);
  SetEnabled({"Vorwrtsblttern1", "Zurckblttern1", "ErsteKarte1", "LetzteKarte1"}, false);
  Label10->setText(QStringLiteral("0/0"));
  card_file_.HoldsCard = false;
  SetCardCommandsEnabled(false);
  SetBusy(false);
}

void TForm1::ShowStoredMark(int32_t last_index) {
  if (card_file_.CurrentPosition > last_index) return;
  card_file_.HeldCard.marked = musik::StoredMark(card_file_.Database, card_file_.CurrentPosition);
  ShowMark(card_file_.HeldCard.marked != 0);
}

void TForm1::ShowMark(bool marked) { CheckBox1->setChecked(marked); }

void TForm1::ShowTrackListPage() { TabbedNotebook1->setCurrentIndex(1); }

void TForm1::JumpToField(musik::CardField which) {
  QWidget* field = CardFieldControls()[static_cast<std::size_t>(which)];
  // The fields take input only during card entry; outside it a jump does nothing.
  if (!field->isEnabled()) return;
  ShowCardPage();
  field->setFocus();
}
