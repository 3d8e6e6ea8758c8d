// Small databases for tests, written through the store in the order given.
#pragma once

#include <string>
#include <vector>

#include "store/card_database.h"

namespace musik::testing {

struct TestCard {
  std::string titel;
  int32_t record_number = 0;
  std::vector<Track> tracks = {};
  int16_t marked = 0;
  std::string herausgeber = {};
};

// A card with every field filled: the title given, "Tonhaus", "Jazz", "gut", "1990", "CD",
// "29,90", "45:00" and the remark "verliehen".
CardRecord FilledCard(const std::string& titel, int16_t marked = 0);

// Writes the four files with the cards at positions 0.. in the order given (the caller keeps
// them in title order) and returns the paths.
CardDatabase BuildDatabase(const std::string& mus_path, const std::vector<TestCard>& cards);

}  // namespace musik::testing
