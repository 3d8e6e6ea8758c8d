// When two cards are the same record: their Titel and Herausgeber compared after folding away
// letter case and blanks. The import, its preview and the marking of duplicate cards use it.
#pragma once

#include <string>
#include <string_view>

namespace musik {

// A code page 1252 text in the form in which two texts that differ only in the case of their
// letters (A..Z, the accented letters, Š Œ Ž Ÿ), in runs of blanks (spaces, TABs, no-break
// spaces) or in leading and trailing blanks are equal: letters in lower case, each run of
// blanks one space, none at either end. Only for comparing; stored texts and the index order
// stay as they are.
std::string FoldForComparison(std::string_view text);

// The comparison key of a card: its folded Titel and folded Herausgeber. Two cards with the
// same key are duplicates.
std::string DuplicateKey(std::string_view titel, std::string_view herausgeber);
// The same into `key` (its room is reused: no allocation per card in a long walk).
void DuplicateKeyInto(std::string& key, std::string_view titel, std::string_view herausgeber);

}  // namespace musik
