// The whole-card search of one command, held from hit to hit.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "scan/record_match_walk.h"
#include "scan/scan.h"
#include "scan/terms.h"
#include "store/card_database.h"

namespace musik {

// The whole-card search of one command (FindNextWholeCardMatch) held from hit to hit:
// FindNext(from) gives what FindNextWholeCardMatch(db, last_index, from, term) gives, through
// one RecordMatchWalk over one scan, so that all hits together cost about one pass over the
// files. The walk keeps what it has tested: FilesChanged() says whether a file it reads is no
// longer the one it opened (another program wrote or replaced it, CardScan::FilesChanged),
// and then a new search must be made for the next step.
class WholeCardSearch {
 public:
  WholeCardSearch(const CardDatabase& db, int32_t last_index, std::string_view term);
  WholeCardSearch(const WholeCardSearch&) = delete;
  WholeCardSearch& operator=(const WholeCardSearch&) = delete;
  std::optional<int32_t> FindNext(int32_t from) {
    // The next hit among the bits the walk holds comes without a call.
    if (const int64_t hit = walk_.HeldHit(from); hit >= 0) return static_cast<int32_t>(hit);
    return FindNextTested(from);
  }
  bool FilesChanged() const;

 private:
  // FindNext through the walk, in scan.cpp where the test is seen and inlined into its loops.
  std::optional<int32_t> FindNextTested(int32_t from);
  struct Test {
    const TermMatcher* term;
    bool operator()(const uint8_t* card) const;
    void TestRun(const uint8_t* cards, int64_t first, int64_t count, RecordBits& passed) const;
  };
  TermMatcher term_;
  CardScan scan_;
  RecordMatchWalk<Test> walk_;
};

}  // namespace musik
