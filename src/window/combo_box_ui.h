// Editable drop-down lists whose choices are suggestions: the text stays exactly as typed.
#pragma once

class QComboBox;

// Makes the combo box editable without inline completion and without taking a typed text
// into its list. Qt's default completer fills in the rest of a matching choice while typing
// and, when the field is left, replaces a text that matches a choice in other letter case
// by that choice ("jazz" became "Jazz", "oder" became "ODER"). Only a choice the user picks
// from the list replaces the text.
void MakeSuggestionComboBox(QComboBox* combo);
