#include "window/combo_box_ui.h"

#include <QComboBox>

void MakeSuggestionComboBox(QComboBox* combo) {
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Without a completer the combo box matches a left field against its choices only with
  // the same letter case, so the text is never changed.
  combo->setCompleter(nullptr);
}
