// Stored cards and track lists seen in place, in the bytes of a mapped or read record.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "store/records.h"

namespace musik {

// A stored card seen in place (CardRecord::kSize bytes): texts are clamped to their capacity.
class CardView {
 public:
  explicit CardView(const uint8_t* bytes) : p_(bytes) {}
  int16_t marked() const { return GetInt16(p_); }
  std::string_view operator[](CardField field) const;
  std::span<const uint8_t, CardRecord::kSize> bytes() const {
    return std::span<const uint8_t, CardRecord::kSize>(p_, CardRecord::kSize);
  }
  CardRecord Decode() const { return DecodeCard(bytes()); }

 private:
  const uint8_t* p_;
};

// A stored track list seen in place (TrackListRecord::kSize bytes). Only the bytes asked for
// are looked at; the row count is clamped to 0..100 and each text to its capacity.
class TrackListView {
 public:
  explicit TrackListView(const uint8_t* bytes) : p_(bytes) {}
  int row_count() const { return ClampRowCount(GetInt16(p_)); }
  // Row r counts from 1; a row outside 1..100 is empty.
  std::string_view title(int r) const;
  std::string_view performer(int r) const;
  std::string_view time(int r) const;
  std::span<const uint8_t, TrackListRecord::kSize> bytes() const {
    return std::span<const uint8_t, TrackListRecord::kSize>(p_, TrackListRecord::kSize);
  }
  TrackListRecord Decode() const { return DecodeTrackList(bytes()); }

 private:
  const uint8_t* p_;
};

}  // namespace musik
