// TForm1 handlers of the clipboard buttons BitBtn6 (cut), BitBtn7 (copy) and BitBtn8 (paste):
// the platform's edit operations on the card field that last had the input focus.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/main_window_ui.h"

namespace {

// The field FocusedField names (1 to 7), or nullptr.
QWidget* FocusedFieldControl(const TForm1& form) {
  const std::array<QWidget*, 7> fields = {form.Edit1, form.Edit2, form.Edit3, form.Edit4,
                                          form.Edit5, form.Edit6, form.Memo1};
  if (form.FocusedField < 1 || form.FocusedField > 7) return nullptr;
  return fields[static_cast<std::size_t>(form.FocusedField - 1)];
}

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

void TForm1::WireClipboard() {
  OnClicked(BitBtn6, &TForm1::BitBtn6Click);
  OnClicked(BitBtn7, &TForm1::BitBtn7Click);
  OnClicked(BitBtn8, &TForm1::BitBtn8Click);
}

void TForm1::BitBtn6Click() {
  EditOperation(FocusedFieldControl(*this), [](auto& control) { control.cut(); });
  ShowNotice(QString::fromUtf8("Daten wurden in Zwischenablage ausgeschnitten."));
}

void TForm1::BitBtn7Click() {
  EditOperation(FocusedFieldControl(*this), [](auto& control) { control.copy(); });
  ShowNotice(QString::fromUtf8("Markierte Daten wurden kopiert."));
}

// Paste replaces the selection at the caret; a single-line field keeps its maximum length.
void TForm1::BitBtn8Click() {
  EditOperation(FocusedFieldControl(*this), [](auto& control) { control.paste(); });
}
