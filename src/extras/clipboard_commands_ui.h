// ClipboardCommands: the clipboard buttons BitBtn6 (cut), BitBtn7 (copy) and BitBtn8 (paste),
// the platform's edit operations on the card field that last had the input focus.
#pragma once

#include <array>
#include <cstdint>

class CardWindow;
class QObject;
class QWidget;

class ClipboardCommands {
 public:
  // The fields the buttons work on, in the numbering of FocusedField: Edit1 to Edit6 are 1 to
  // 6, the memo is 7.
  using Fields = std::array<QWidget*, 7>;

  ClipboardCommands(CardWindow& window, const Fields& fields);

  // A control received the input focus: one of the fields becomes FocusedField, any other
  // control (the two combo boxes) leaves it as it is.
  void FieldEntered(const QObject* control);

  void BitBtn6Click();
  void BitBtn7Click();
  void BitBtn8Click();

  // The number of the field that last received the input focus, 0 before the first; it keeps
  // its value after a card entry ends.
  int16_t FocusedField = 0;

 private:
  // The field FocusedField names, or nullptr.
  QWidget* FocusedFieldControl() const;

  CardWindow& window_;
  Fields fields_;
};
