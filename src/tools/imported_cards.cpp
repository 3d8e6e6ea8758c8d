/*
 * Packs imported cards into one growing byte block and turns them back into database records. Both
 * forms of Add append a head of marks and length bytes, then the cut texts; an entry keeps the
 * offset where they begin. Encode follows that offset and spreads the texts over the fixed fields
 * of a record, so the two sides must agree on the layout. Views point into the block, and a later
 * Add may move it.
 */
#include "tools/imported_cards.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace musik {
namespace {

// Asks the system to back a large block with large pages: a million cards then fault in a
// few hundred times instead of a hundred thousand.
void AskForLargePages(void* block, std::size_t bytes) {
  constexpr std::uintptr_t kLarge = 2 << 20;
  if (bytes < 4 * kLarge) return;
  // Start is rounded up and end down, so only whole 2 MiB pages inside the block are named: 8 MiB
  // starting at 3 MiB gives 4 to 10 MiB.
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + kLarge - 1) / kLarge * kLarge;
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / kLarge * kLarge;
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // a hint only
}

// Copies a short text (most fields are a few bytes) without a call.
inline void CopySmall(void* to, const char* from, std::size_t n) {
  auto* out = static_cast<char*>(to);
  if (n >= 8) {
    // For 20 bytes this copies 0 to 15, and the last eight then cover 12 to 19; nothing past n is
    // written.
    for (std::size_t k = 0; k + 8 < n; k += 8) std::memcpy(out + k, from + k, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);  // the last eight, overlapping
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t k = 0; k < n; ++k) out[k] = from[k];
  }
}

}  // namespace

const std::vector<Track> ImportedCards::kNoTracks;

void ImportedCards::Reserve(std::size_t cards, std::size_t bytes) {
  entries_.reserve(cards);
  text_.reserve(bytes);
  // Asked before any card is written, since the hint is meant for pages not yet faulted in.
  AskForLargePages(entries_.data(), entries_.capacity() * sizeof(Entry));
  AskForLargePages(text_.data(), text_.capacity());
}

void ImportedCards::Add(const ImportedCard& card) {
  char head[ImportedFields::kHead];
  const auto marked = static_cast<uint16_t>(card.card.marked);
  head[0] = static_cast<char>(marked & 0xFF);
  head[1] = static_cast<char>(marked >> 8);
  std::string_view fields[kCardFieldCount];
  for (std::size_t k = 0; k < kCardFieldCount; ++k) {
    const std::string& text = card.card.fields[k];
    fields[k] = std::string_view(text).substr(0, kCardFieldLayouts[k].capacity);
    head[2 + k] = static_cast<char>(fields[k].size());
  }
  int32_t extra = -1;
  if (!card.tracks.empty() || !card.release_id.empty()) {
    extra = static_cast<int32_t>(extras_.size());
    Extra& x = extras_.emplace_back();
    const std::size_t rows = std::min<std::size_t>(card.tracks.size(), TrackListRecord::kMaxRows);
    x.tracks.assign(card.tracks.begin(), card.tracks.begin() + static_cast<std::ptrdiff_t>(rows));
    x.release_id = card.release_id;
  }
  // The offset is the block's size before Extend grows it.
  entries_.push_back({text_.size(), card.line, extra});
  std::memcpy(Extend(sizeof head), head, sizeof head);
  for (std::string_view f : fields) CopySmall(Extend(f.size()), f.data(), f.size());
}

void ImportedCards::Add(int line, std::span<const std::string_view> fields) {
  std::size_t total = ImportedFields::kHead;
  for (std::string_view f : fields) total += f.size();
  entries_.push_back({text_.size(), line, -1});
  // Extended once by the uncut total, so p stays valid throughout the loop.
  char* p = Extend(total);
  // The new bytes are uninitialised; zeros make the card unmarked and any field not given empty.
  std::memset(p, 0, ImportedFields::kHead);
  char* text = p + ImportedFields::kHead;
  for (std::size_t k = 0; k < fields.size() && k < kCardFieldCount; ++k) {
    const std::size_t n = std::min(fields[k].size(), kCardFieldLayouts[k].capacity);
    p[2 + k] = static_cast<char>(n);
    CopySmall(text, fields[k].data(), n);
    text += n;
  }
  // Gives back what cutting saved, so the next card follows directly.
  text_.resize(static_cast<std::size_t>(text - text_.data()));
}

void ImportedCards::Remove(const std::vector<bool>& which) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i < which.size() && which[i]) continue;
    // Only entries move; texts and extras stay in place, so the kept offsets and indexes remain
    // right.
    entries_[kept++] = entries_[i];
  }
  entries_.resize(kept);
}

void ImportedCards::Encode(std::size_t i, std::span<uint8_t, CardRecord::kSize> out) const {
  const char* p = text_.data() + entries_[i].at;
  std::memset(out.data(), 0, out.size());
  out[0] = static_cast<uint8_t>(p[0]);
  out[1] = static_cast<uint8_t>(p[1]);
  const char* text = p + ImportedFields::kHead;
  for (std::size_t k = 0; k < kCardFieldCount; ++k) {
    const auto length = static_cast<unsigned char>(p[2 + k]);
    uint8_t* field = out.data() + kCardFieldLayouts[k].offset;
    field[0] = length;
    // Add has cut the length to the field's capacity, so the text fits behind its length byte.
    CopySmall(field + 1, text, length);
    text += length;
  }
}

}  // namespace musik
