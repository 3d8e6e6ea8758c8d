// Databases for the list tests: cards with the fields the lists show, in title order.
#pragma once

#include <string>
#include <vector>

#include "store/card_database.h"
#include "support/db_builder.h"

namespace musik::testing {

struct ListCard {
  std::string titel;
  int32_t record_number;
  std::string herausgeber = {};
  std::string art = {};
  std::string klassifizierung = {};
  std::string jahr = {};
  std::string bewertung = {};
};

// Writes the cards at positions 0.. in the order given (record numbers as given).
inline CardDatabase BuildListDatabase(const std::string& mus_path, const std::vector<ListCard>& cards) {
  std::vector<TestCard> plain;
  for (const ListCard& c : cards) plain.push_back({c.titel, c.record_number, {}, 0, c.herausgeber});
  const CardDatabase db = BuildDatabase(mus_path, plain);
  for (const ListCard& c : cards) {
    CardRecord card = ReadCard(db, c.record_number);
    card[CardField::Art] = c.art;
    card[CardField::Klassifizierung] = c.klassifizierung;
    card[CardField::Jahr] = c.jahr;
    card[CardField::Bewertung] = c.bewertung;
    WriteCard(db, c.record_number, card, false);
  }
  return db;
}

}  // namespace musik::testing
