// A test of records held from hit to hit, walking the records in the order of the file.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "scan/record_bits.h"
#include "scan/scan.h"
#include "store/records.h"

namespace musik {

// The hits of one test of records, handed out one after the other in title order through a
// held scan: FindNext(from) is the position that scan.FindNextRecordMatch(from, file, test,
// tested) gives, but a walk that asks for hit after hit reads the records in the order of
// the file. Positions are tested a window at a time: the records of the next positions in
// title order sorted by record number, tested in that order into one bit per position, and
// the window's hits handed out from the bits. The windows double from `first_window`
// positions, so that a hit near the start comes at once; once they have covered the
// title-order stretch (in a small file, a part of it) and a small share of the file, every
// record is tested front to back (TestEveryRecord) and the rest of the index gets its bits
// from those of the records, a run of entries at a time. A window ends before a damaged entry, which fails where the
// walk gets to it. The files must not change while the walk is held: the bits are kept
// for the later calls.
template <class Test>
class RecordMatchWalk {
 public:
  RecordMatchWalk(CardScan& scan, ScanFiles file, const Test& test, std::size_t tested = CardRecord::kSize,
                  int64_t first_window = kFirstWindow)
      : scan_(scan),
        file_(file),
        test_(test),
        tested_(tested),
        records_(scan.RecordsToTest(file)),
        window_size_(std::max<int64_t>(first_window, 1)) {}

  std::optional<int32_t> FindNext(int32_t from) {
    if (const int64_t hit = HeldHit(from); hit >= 0) return static_cast<int32_t>(hit);
    if (!records_->mapped() || scan_.index_records_ == nullptr) {
      return scan_.FindNextRecordMatch(from, file_, test_, tested_);
    }
    int64_t p = from < 0 ? 0 : from;
    while (p <= scan_.last_index_) {
      if (p >= window_first_ && p < window_end_) {
        if (const std::optional<int64_t> hit = HitInWindow(p)) return static_cast<int32_t>(*hit);
        p = window_end_;
        continue;
      }
      if (!TestWindow(p)) {
        // The entry at p is damaged: the plain walk meets it there.
        return scan_.FindNext(static_cast<int32_t>(p), [&](const ScanItem& item) { return TestItem(item); }, file_);
      }
    }
    scan_.CheckIntact();
    return std::nullopt;
  }

  // The hit FindNext(from) gives when it is among the bits of the window at hand within the
  // same 64 positions as `from`, else -1: a walk asked for hit after hit mostly finds the
  // next one there, without the window logic (inline, for the callers' loops).
  int64_t HeldHit(int32_t from) const {
    if (from < window_first_ || from >= window_end_) return -1;
    const auto k = static_cast<std::size_t>(from - window_first_);
    const uint64_t word = bits_[k / 64] >> (k % 64);
    return word != 0 ? from + std::countr_zero(word) : -1;
  }

 private:
  bool TestItem(const ScanItem& item) {
    return test_(file_.tracks ? item.tracks().bytes().data() : item.card().bytes().data());
  }

  // Tests the window of positions from `first` on; false when the entry at `first` is damaged.
  bool TestWindow(int64_t first) {
    const int64_t count = records_->record_count();
    if (!every_record_ && windowed_ * kWholeFileShare >= count &&
        (windowed_ >= CardScan::kTitleOrderStretch || windowed_ * kSmallFileShare >= count)) {
      every_record_.emplace(scan_.TestEveryRecord(file_, test_, tested_));
    }
    // The next window, or once every record has its bit the next run of the index.
    const int64_t end = int64_t{scan_.last_index_} + 1;
    const int64_t size = std::min(every_record_ ? kBitsRun : window_size_, end - first);
    if (!every_record_) window_size_ *= 2;
    // The record number of each position, up to the first damaged entry.
    const auto record_at = [&](int64_t k) -> int64_t {
      const uint8_t* entry = scan_.EntryAtHand(first + k);
      if (entry == nullptr) return -1;
      const int32_t record = GetInt32(entry + IndexEntry::kRecordNumberOffset);
      return record < count ? record : -1;
    };
    bits_.assign(static_cast<std::size_t>(size + 63) / 64, 0);
    int64_t tested = 0;  // positions in the window
    if (every_record_) {
      // The record numbers straight from the mapped index, the bits gathered a word at a
      // time; the run stops at the end of the index or at an entry naming no record.
      const int64_t at_hand = std::clamp<int64_t>(scan_.index_count_ - first, 0, size);
      const uint8_t* entry = scan_.index_records_ + static_cast<std::size_t>(first) * IndexEntry::kSize +
                             IndexEntry::kRecordNumberOffset;
      uint64_t word = 0;
      for (; tested < at_hand; ++tested, entry += IndexEntry::kSize) {
        const int32_t record = GetInt32(entry);
        if (record < 0 || record >= count) break;
        word |= uint64_t{every_record_->Passed(record)} << (tested % 64);
        if (tested % 64 == 63) {
          bits_[static_cast<std::size_t>(tested) / 64] = word;
          word = 0;
        }
      }
      if (tested % 64 != 0) bits_[static_cast<std::size_t>(tested) / 64] = word;
    } else {
      // Each record number beside its offset in the window, sorted by record number.
      keys_.clear();
      for (int64_t record; tested < size && (record = record_at(tested)) >= 0; ++tested) {
        keys_.push_back(static_cast<uint64_t>(record) << 32 | static_cast<uint64_t>(tested));
      }
      std::sort(keys_.begin(), keys_.end());
      const std::size_t record_size = file_.tracks ? TrackListRecord::kSize : CardRecord::kSize;
      const uint8_t* base = records_->mapped_records();
      int64_t tested_record = -1;
      bool passed = false;
      for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (i + CardScan::kRecordPrefetchAhead < keys_.size()) {
          scan_.PrefetchRecord(static_cast<int32_t>(keys_[i + CardScan::kRecordPrefetchAhead] >> 32), file_, tested_);
        }
        const auto record = static_cast<int64_t>(keys_[i] >> 32);
        if (record != tested_record) {  // a record named twice is tested once
          passed = test_(base + static_cast<std::size_t>(record) * record_size);
          tested_record = record;
        }
        if (passed) SetBit(static_cast<int64_t>(keys_[i] & 0xffffffffu));
      }
      windowed_ += tested;
    }
    if (tested == 0) return false;
    // Zeros read from a page cut off under the tests never reach a hit.
    scan_.CheckDamage();
    window_first_ = first;
    window_end_ = first + tested;
    return true;
  }

  void SetBit(int64_t k) { bits_[static_cast<std::size_t>(k) / 64] |= uint64_t{1} << (k % 64); }

  // The first hit of the window at or after position p.
  std::optional<int64_t> HitInWindow(int64_t p) const {
    const auto k = static_cast<std::size_t>(p - window_first_);
    std::size_t w = k / 64;
    uint64_t word = bits_[w] & (~uint64_t{0} << (k % 64));
    while (word == 0) {
      if (++w == bits_.size()) return std::nullopt;
      word = bits_[w];
    }
    return window_first_ + static_cast<int64_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
  }

  CardScan& scan_;
  ScanFiles file_;
  Test test_;
  std::size_t tested_;
  MappedRecordFile* records_;
  // The first window: a hit at the first position costs a few cards' tests, not a thousand.
  static constexpr int64_t kFirstWindow = 16;
  // The windows stop when they have tested this share of the file's records (1/256).
  static constexpr int64_t kWholeFileShare = 256;
  // In a small file they stop before the title-order stretch once they have tested this share
  // of its records (1/64): the records are in the cache, and a card tested in a window costs
  // a few cards of the pass, which then tests the records again.
  static constexpr int64_t kSmallFileShare = 64;
  // Positions given their bits at a time once every record is tested: 3.6 MB of the index,
  // so that a hit soon after the windows does not wait for the whole index.
  static constexpr int64_t kBitsRun = 65536;
  int64_t window_size_;
  int64_t window_first_ = 0;
  int64_t window_end_ = 0;   // one past the window's last position; no window yet
  int64_t windowed_ = 0;     // positions tested in windows so far
  std::vector<uint64_t> keys_;
  std::vector<uint64_t> bits_;
  std::optional<RecordBits> every_record_;  // once the whole file is tested
};

}  // namespace musik
