// The cards read from an import file, held compactly until they are added to a database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/records.h"

namespace musik {

// A card to import as a caller makes it: texts in code page 1252, cut to their capacities
// when stored.
struct ImportedCard {
  int line = 0;  // the line of the input the row starts on (the header is line 1)
  CardRecord card;
  std::vector<Track> tracks;  // rows 1.. of the track list, at most 100 are kept
  std::string release_id;     // the online record database's key of the release, if any
};

// The fields of a card held by ImportedCards, in place.
class ImportedFields {
 public:
  explicit ImportedFields(const char* packed) : p_(packed) {}
  int16_t marked() const {
    return static_cast<int16_t>(static_cast<unsigned char>(p_[0]) | (static_cast<unsigned char>(p_[1]) << 8));
  }
  std::string_view operator[](CardField field) const {
    const auto f = static_cast<std::size_t>(field);
    std::size_t at = kHead;
    for (std::size_t k = 0; k < f; ++k) at += static_cast<unsigned char>(p_[2 + k]);
    return {p_ + at, static_cast<unsigned char>(p_[2 + f])};
  }

  // The marks (two bytes), the nine lengths, then the nine texts one after the other.
  static constexpr std::size_t kHead = 2 + kCardFieldCount;

 private:
  const char* p_;
};

// One card of ImportedCards, seen in place.
struct ImportedCardView {
  int line;
  ImportedFields card;
  const std::vector<Track>& tracks;
  std::string_view release_id;
};

// The cards of an input, in one block of text (some 60 bytes a card instead of nine strings):
// each card's fields cut to their capacities, a track list and a release id beside it only
// where there is one.
class ImportedCards {
 public:
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  ImportedCardView operator[](std::size_t i) const {
    const Entry& e = entries_[i];
    const Extra* x = e.extra < 0 ? nullptr : &extras_[static_cast<std::size_t>(e.extra)];
    return {e.line, ImportedFields(text_.data() + e.at), x ? x->tracks : kNoTracks,
            x ? std::string_view(x->release_id) : std::string_view()};
  }
  // The cards in their order, each as its ImportedCardView.
  class Iterator {
   public:
    Iterator(const ImportedCards& cards, std::size_t i) : cards_(&cards), i_(i) {}
    ImportedCardView operator*() const { return (*cards_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    const ImportedCards* cards_;
    std::size_t i_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

  // The Titel of card i (the key of its index entry).
  std::string_view Titel(std::size_t i) const {
    const char* p = text_.data() + entries_[i].at;
    return {p + ImportedFields::kHead, static_cast<unsigned char>(p[2])};
  }

  // Room for about `cards` cards of `bytes` bytes of text together.
  void Reserve(std::size_t cards, std::size_t bytes);
  // Adds a card, its texts cut to their capacities and its track list to 100 rows.
  void Add(const ImportedCard& card);
  // Adds an unmarked card of the first fields.size() fields, none longer than its capacity,
  // without a track list.
  void Add(int line, std::span<const std::string_view> fields);
  // Removes the cards whose flag is set, keeping the order of the others.
  void Remove(const std::vector<bool>& which);
  // Card i as its record of the .MUS file.
  void Encode(std::size_t i, std::span<uint8_t, CardRecord::kSize> out) const;

 private:
  struct Entry {
    uint64_t at;    // where its fields begin in text_
    int32_t line;
    int32_t extra;  // its track list and release id in extras_, or -1
  };
  struct Extra {
    std::vector<Track> tracks;
    std::string release_id;
  };
  // Room that is written before it is read needs no zeros first.
  template <class T>
  struct Uninitialised : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Uninitialised<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  // `n` more bytes at the end of text_.
  char* Extend(std::size_t n) {
    const std::size_t at = text_.size();
    text_.resize(at + n);
    return text_.data() + at;
  }

  static const std::vector<Track> kNoTracks;
  std::vector<char, Uninitialised<char>> text_;
  std::vector<Entry> entries_;
  std::vector<Extra> extras_;
};

}  // namespace musik
