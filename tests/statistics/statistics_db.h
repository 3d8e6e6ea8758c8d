// The collection of the statistics tests: five cards whose figures are worked out by hand
// beside them (prices in three forms, missing years, an empty track list, 100 tracks).
#pragma once

#include <string>
#include <vector>

#include "store/card_database.h"
#include "support/db_builder.h"

namespace musik::testing {

struct StatisticsCard {
  std::string titel;
  int32_t record_number;
  int16_t marked;
  std::string herausgeber, klassifizierung, bewertung, jahr, art, preis, gesamtdauer;
  std::vector<Track> tracks;
};

inline std::vector<Track> Tracks(int n, const std::string& zeit) {
  std::vector<Track> tracks;
  for (int i = 1; i <= n; ++i) tracks.push_back({"Satz " + std::to_string(i), "", zeit});
  return tracks;
}

// Positions in title order, records shuffled. Totals: 5 cards, 1 marked, 3 with a track
// list, 103 tracks; playing time 445 + 2535 + 6000 + 3723 s = 3:31:43 from 4 cards; prices
// 3 × 12,99 + 5 = 43,97 from 4 cards; 2 cards without a year.
inline std::vector<StatisticsCard> StatisticsCards() {
  return {
      // Track times (4:20 + 3:05) count, not the Gesamtdauer.
      {"Abbey Road", 3, 0, "Apple", "Rock", "sehr gut", "1969", "LP", "12,99", "47:00",
       {{"Come Together", "", "4:20"}, {"Something", "", "3:05"}}},
      // No track list: the Gesamtdauer.
      {"Blue Train", 0, 1, "Blue Note", "Jazz", "gut", "1957", "LP", "12,99 \x80", "42:15", {}},
      // 100 tracks of a minute; no year.
      {"Clocks", 4, 0, "Apple", "Rock", "gut", "", "CD", "12.99", "", Tracks(100, "1:00")},
      // Blanks around the Art; no year, no price, no time, an empty track list.
      {"Demo", 1, 0, "", "", "", "ca.", " CD ", "gratis", "", {}},
      // A row without a time: the Gesamtdauer "1:02:03".
      {"Echo", 2, 0, "Blue Note", "Jazz", "gut", "1961", "MC", "5", "1:02:03", {{"Intro", "", ""}}},
  };
}

inline CardDatabase BuildStatisticsDatabase(const std::string& mus_path,
                                            const std::vector<StatisticsCard>& cards = StatisticsCards()) {
  std::vector<TestCard> plain;
  for (const StatisticsCard& c : cards) plain.push_back({c.titel, c.record_number, c.tracks, c.marked, c.herausgeber});
  const CardDatabase db = BuildDatabase(mus_path, plain);
  for (const StatisticsCard& c : cards) {
    CardRecord card = ReadCard(db, c.record_number);
    card[CardField::Klassifizierung] = c.klassifizierung;
    card[CardField::Bewertung] = c.bewertung;
    card[CardField::Jahr] = c.jahr;
    card[CardField::Art] = c.art;
    card[CardField::Preis] = c.preis;
    card[CardField::Gesamtdauer] = c.gesamtdauer;
    WriteCard(db, c.record_number, card, false);
  }
  return db;
}

}  // namespace musik::testing
