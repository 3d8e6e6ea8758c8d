// CardWindow: what the subsystems' commands need of the main window: the display of the
// current card, the message boxes and cursor, the command guard and the window's settings.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/records.h"

class QAction;
class QWidget;

class CardWindow {
 public:
  virtual ~CardWindow() = default;

  // The window as the parent of dialogs and boxes.
  virtual QWidget* window_widget() = 0;

  // Shows the card at the card file's CurrentPosition (reads it and sets counter and paging).
  virtual void ShowCurrentCard() = 0;
  // A database without cards: empty fields, the counter "0/0", paging off.
  virtual void ShowEmptyDatabase() = 0;
  // CheckBox1 and the held card's flag from the stored flag of the shown card.
  virtual void ShowStoredMark(int32_t last_index) = 0;
  virtual void ClearCardFields() = 0;
  // Shows the card file's HeldTracks in the grid of the page "Titelverz.".
  virtual void ShowHeldTracks() = 0;

  // Boxes captioned "Hinweis!" and "Frage?"; both set the normal cursor first.
  virtual void ShowNotice(const QString& text) = 0;
  virtual bool AskQuestion(const QString& text) = 0;
  virtual void SetBusy(bool busy) = 0;
  // Runs a command: an I/O error ends it with the error box and the normal cursor, a database
  // another copy of the program holds with the notice that says so.
  virtual void Run(const std::function<void()>& command) = 0;

  // The menu command of that name; whether the page "Titelverz." is in front.
  virtual QAction* Action(const QString& name) const = 0;
  virtual bool OnTrackListPage() const = 0;
  // The checked list layout (1, 2 or 3) and the help file of the run.
  virtual int ListLayout() const = 0;
  virtual QString CurrentHelpFile() const = 0;
  // The status line's text.
  virtual void ShowStatusText(const QString& text) = 0;

  // The card fields as shown and as they would be stored.
  virtual QString FieldText(musik::CardField field) const = 0;
  virtual void SetFieldText(musik::CardField field, const QString& text) = 0;
  virtual std::array<std::string, musik::kCardFieldCount> StoredFieldTexts() const = 0;
  // CheckBox1 shows whether the shown card is marked.
  virtual void ShowMark(bool marked) = 0;

  // Opens the database as the shown one (caption, commands on); DatabaseBusy when another
  // copy of the program holds it, and nothing changes.
  virtual void OpenShownDatabase(const std::string& mus_path) = 0;
  // Opens the database and shows its card at `position`, the first card when `position` is
  // outside 0..LastIndex. Refused (DatabaseBusy, a lock that cannot be taken), nothing changes.
  // When its card cannot be read, no database is open after it (the caption and commands of the
  // start), and the IoError names the file on a second line and, for a damage the repair
  // mends, the repair command on a third.
  virtual void OpenDatabaseAt(const std::string& mus_path, int32_t position) = 0;
  // Appends code-page-1252 choices to a choice field's list; the field keeps its text.
  virtual void AddChoices(musik::CardField field, const std::vector<std::string>& choices) = 0;
  // Shows or hides the status line's hint label.
  virtual void ShowStatusLine(bool visible) = 0;
  // The colour scheme: aqua card fields on an orange window, or the platform's colours.
  virtual void ApplyColourScheme(bool on) = 0;
  // Sets the help file of the run (CurrentHelpFile).
  virtual void SetHelpFile(const QString& help_file) = 0;

  // Card entry's controls as it begins (commands off but those for entry, the nine fields on
  // with the focus in the title, OK and Abbruch shown) or ends (all back, the title field at
  // its own length, the focus on the new-card button, cut and paste as `copy_paste_enabled`).
  virtual void SetCardEntryControls(bool entering, bool copy_paste_enabled) = 0;
  // Appends to the title field's text beyond its length, for one card entry.
  virtual void AppendToTitle(const QString& text) = 0;
  // Brings the page "Stammdaten" to the front.
  virtual void ShowCardPage() = 0;
  // Brings the page "Titelverz." to the front.
  virtual void ShowTrackListPage() = 0;
  // Puts the focus into a card field on the page "Stammdaten", during card entry only.
  virtual void JumpToField(musik::CardField field) = 0;
};
