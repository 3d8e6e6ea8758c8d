// Record layouts of the four database files, with their byte encodings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace musik {

// Little-endian integers at a byte offset (inline: the scans read one per card or entry).
inline int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void PutInt16(uint8_t* p, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u & 0xFF);
  p[1] = static_cast<uint8_t>(u >> 8);
}
void PutInt32(uint8_t* p, int32_t v);

// A length-prefixed text of capacity `capacity` at p (capacity + 1 bytes). Reading clamps a
// length byte above the capacity; writing cuts the text to the capacity and zeroes the rest.
std::string GetText(const uint8_t* p, std::size_t capacity);
inline std::string_view GetTextView(const uint8_t* p, std::size_t capacity) {
  return {reinterpret_cast<const char*>(p + 1), p[0] < capacity ? p[0] : capacity};
}
void PutText(uint8_t* p, std::size_t capacity, std::string_view text);

// A text cut to a capacity, as it is stored.
std::string CutText(std::string_view text, std::size_t capacity);

// The nine text fields of a card, in the order of the card and of the field table.
enum class CardField { Titel, Herausgeber, Klassifizierung, Bewertung, Jahr, Art, Preis, Gesamtdauer, Bemerkung };
inline constexpr std::size_t kCardFieldCount = 9;

struct FieldLayout {
  std::size_t offset;
  std::size_t capacity;
};
inline constexpr FieldLayout kCardFieldLayouts[kCardFieldCount] = {
    {2, 50}, {53, 50}, {104, 25}, {130, 25}, {156, 4}, {161, 7}, {169, 8}, {178, 8}, {187, 200},
};
inline constexpr FieldLayout CardFieldLayout(CardField field) { return kCardFieldLayouts[static_cast<std::size_t>(field)]; }
// The text of a field of a stored card (CardRecord::kSize bytes at `card`), clamped to its capacity.
inline std::string_view CardFieldText(const uint8_t* card, CardField field) {
  return GetTextView(card + CardFieldLayout(field).offset, CardFieldLayout(field).capacity);
}

// One card, record of the .MUS file (388 bytes). Texts are code page 1252 bytes.
struct CardRecord {
  static constexpr std::size_t kSize = 388;
  int16_t marked = 0;
  std::array<std::string, kCardFieldCount> fields;

  std::string& operator[](CardField f) { return fields[static_cast<std::size_t>(f)]; }
  const std::string& operator[](CardField f) const { return fields[static_cast<std::size_t>(f)]; }
  bool operator==(const CardRecord&) const = default;
};

void EncodeCard(const CardRecord& card, std::span<uint8_t, CardRecord::kSize> out);
CardRecord DecodeCard(std::span<const uint8_t, CardRecord::kSize> in);

struct Track {
  std::string titel;
  std::string interpret;
  std::string zeit;
  bool operator==(const Track&) const = default;
};

// The track list of one card, record of the .DAT file (5802 bytes).
struct TrackListRecord {
  static constexpr std::size_t kSize = 5802;
  static constexpr int kMaxRows = 100;
  static constexpr std::size_t kTitleOffset = 2;
  static constexpr std::size_t kPerformerOffset = 2602;
  static constexpr std::size_t kTimeOffset = 5202;
  static constexpr std::size_t kTitleCapacity = 25;
  static constexpr std::size_t kPerformerCapacity = 25;
  static constexpr std::size_t kTimeCapacity = 5;

  int16_t row_count = 0;          // 0..100 once decoded (a damaged count is clamped)
  std::array<Track, kMaxRows> rows;  // rows[0] is row 1

  Track& row(int r) { return rows[static_cast<std::size_t>(r - 1)]; }
  const Track& row(int r) const { return rows[static_cast<std::size_t>(r - 1)]; }
  bool operator==(const TrackListRecord&) const = default;
};

// Offsets of row r (1..100) inside a .DAT record.
inline constexpr std::size_t TrackTitleOffset(int r) { return 2 + static_cast<std::size_t>(r - 1) * 26; }
inline constexpr std::size_t TrackPerformerOffset(int r) { return 2602 + static_cast<std::size_t>(r - 1) * 26; }
inline constexpr std::size_t TrackTimeOffset(int r) { return 5202 + static_cast<std::size_t>(r - 1) * 6; }

// A stored row count clamped to 0..100.
int ClampRowCount(int16_t stored);

void EncodeTrackList(const TrackListRecord& list, std::span<uint8_t, TrackListRecord::kSize> out);
TrackListRecord DecodeTrackList(std::span<const uint8_t, TrackListRecord::kSize> in);

// One entry of the title-ordered index, record of the .IDX file (55 bytes).
struct IndexEntry {
  static constexpr std::size_t kSize = 55;
  static constexpr std::size_t kKeyCapacity = 50;
  static constexpr std::size_t kRecordNumberOffset = 51;
  std::string key;
  int32_t record_number = 0;
  bool operator==(const IndexEntry&) const = default;
};

void EncodeIndexEntry(const IndexEntry& entry, std::span<uint8_t, IndexEntry::kSize> out);
IndexEntry DecodeIndexEntry(std::span<const uint8_t, IndexEntry::kSize> in);

// The .TAG file: one LongInt, the highest valid index position (cards minus one).
inline constexpr std::size_t kLastIndexSize = 4;

}  // namespace musik
