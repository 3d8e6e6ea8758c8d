/*
 * Converts cards, track lists and index entries between their structs and the fixed-size byte
 * records of the database files. Encoders and decoders take their offsets and capacities from the
 * same layout constants, so a layout change shifts both sides together but makes existing files
 * unreadable. Encoding cuts long texts, and decoding clamps damaged lengths and row counts instead
 * of failing.
 */
#include "store/records.h"

#include <algorithm>
#include <cstring>

namespace musik {

// Shifting the unsigned copy keeps negative values well defined: -2 is stored as FE FF FF FF.
void PutInt32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

std::string GetText(const uint8_t* p, std::size_t capacity) { return std::string(GetTextView(p, capacity)); }

// The length must fit in one byte, so a capacity may not exceed 255. With capacity 5, "abc"
// becomes 3, 'a', 'b', 'c', 0, 0.
void PutText(uint8_t* p, std::size_t capacity, std::string_view text) {
  const std::size_t len = std::min(text.size(), capacity);
  p[0] = static_cast<uint8_t>(len);
  std::memcpy(p + 1, text.data(), len);
  std::memset(p + 1 + len, 0, capacity - len);
}

std::string CutText(std::string_view text, std::size_t capacity) {
  return std::string(text.substr(0, std::min(text.size(), capacity)));
}

void EncodeCard(const CardRecord& card, std::span<uint8_t, CardRecord::kSize> out) {
  PutInt16(out.data(), card.marked);
  // The field's enum value is also its index in the layout table, so reordering either changes the
  // file format.
  for (std::size_t i = 0; i < kCardFieldCount; ++i) {
    const FieldLayout l = CardFieldLayout(static_cast<CardField>(i));
    PutText(out.data() + l.offset, l.capacity, card.fields[i]);
  }
}

CardRecord DecodeCard(std::span<const uint8_t, CardRecord::kSize> in) {
  CardRecord card;
  card.marked = GetInt16(in.data());
  for (std::size_t i = 0; i < kCardFieldCount; ++i) {
    const FieldLayout l = CardFieldLayout(static_cast<CardField>(i));
    card.fields[i] = GetText(in.data() + l.offset, l.capacity);
  }
  return card;
}

// A stored -1 gives 0 and 300 gives 100.
int ClampRowCount(int16_t stored) { return std::clamp<int>(stored, 0, TrackListRecord::kMaxRows); }

void EncodeTrackList(const TrackListRecord& list, std::span<uint8_t, TrackListRecord::kSize> out) {
  PutInt16(out.data(), list.row_count);
  // Rows past row_count are written too, so their texts survive a round trip.
  for (int r = 1; r <= TrackListRecord::kMaxRows; ++r) {
    const Track& t = list.row(r);
    PutText(out.data() + TrackTitleOffset(r), TrackListRecord::kTitleCapacity, t.titel);
    PutText(out.data() + TrackPerformerOffset(r), TrackListRecord::kPerformerCapacity, t.interpret);
    PutText(out.data() + TrackTimeOffset(r), TrackListRecord::kTimeCapacity, t.zeit);
  }
}

TrackListRecord DecodeTrackList(std::span<const uint8_t, TrackListRecord::kSize> in) {
  TrackListRecord list;
  list.row_count = static_cast<int16_t>(ClampRowCount(GetInt16(in.data())));
  for (int r = 1; r <= TrackListRecord::kMaxRows; ++r) {
    Track& t = list.row(r);
    t.titel = GetText(in.data() + TrackTitleOffset(r), TrackListRecord::kTitleCapacity);
    t.interpret = GetText(in.data() + TrackPerformerOffset(r), TrackListRecord::kPerformerCapacity);
    t.zeit = GetText(in.data() + TrackTimeOffset(r), TrackListRecord::kTimeCapacity);
  }
  return list;
}

// The key's length byte and 50 text bytes fill 0..50, the number 51..54.
void EncodeIndexEntry(const IndexEntry& entry, std::span<uint8_t, IndexEntry::kSize> out) {
  PutText(out.data(), IndexEntry::kKeyCapacity, entry.key);
  PutInt32(out.data() + IndexEntry::kRecordNumberOffset, entry.record_number);
}

IndexEntry DecodeIndexEntry(std::span<const uint8_t, IndexEntry::kSize> in) {
  return {GetText(in.data(), IndexEntry::kKeyCapacity), GetInt32(in.data() + IndexEntry::kRecordNumberOffset)};
}

}  // namespace musik
