#include "extras/clipboard_commands_ui.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "window/card_window_ui.h"
#include "window/text_ui.h"

namespace {

// Calls the edit operation (cut, copy or paste, which both controls have) on a single-line
// field or on the memo.
template <class Operation>
void EditOperation(QWidget* field, const Operation& operation) {
  if (auto* e = qobject_cast<QLineEdit*>(field)) {
    operation(*e);
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(field)) {
    operation(*m);
  }
}

}  // namespace

ClipboardCommands::ClipboardCommands(CardWindow& window, const Fields& fields) : window_(window), fields_(fields) {}

void ClipboardCommands::FieldEntered(const QObject* control) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] == control) FocusedField = static_cast<int16_t>(i + 1);
  }
}

QWidget* ClipboardCommands::FocusedFieldControl() const {
  if (FocusedField < 1 || FocusedField > static_cast<int16_t>(fields_.size())) return nullptr;
  return fields_[static_cast<std::size_t>(FocusedField - 1)];
}

void ClipboardCommands::BitBtn6Click() {
  EditOperation(FocusedFieldControl(), [](auto& control) { control.cut(); });
  window_.ShowNotice(Utf8("Daten wurden in Zwischenablage ausgeschnitten."));
}

void ClipboardCommands::BitBtn7Click() {
  EditOperation(FocusedFieldControl(), [](auto& control) { control.copy(); });
  window_.ShowNotice(Utf8("Markierte Daten wurden kopiert."));
}

// Paste replaces the selection at the caret; a single-line field keeps its maximum length.
void ClipboardCommands::BitBtn8Click() {
  EditOperation(FocusedFieldControl(), [](auto& control) { control.paste(); });
}
