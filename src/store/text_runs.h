// TextRuns: bytes appended in runs to one block of memory, for fillers that know an upper bound of what they append.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace musik {

// The room is reserved once up front and given back when the texts are complete: pages that
// are never written cost no memory, and nothing appended is ever copied to a larger block.
// A large block is taken from the system in huge pages where it offers them, so that filling
// it costs a few page faults instead of one for every 4 KiB.
class TextRuns {
 public:
  TextRuns() = default;
  ~TextRuns();
  TextRuns(TextRuns&& other) noexcept { *this = static_cast<TextRuns&&>(other); }
  TextRuns& operator=(TextRuns&& other) noexcept;
  TextRuns(const TextRuns&) = delete;
  TextRuns& operator=(const TextRuns&) = delete;

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  const char* data() const { return data_; }
  char* data() { return data_; }

  // Room for at least `bytes` in all; throws std::bad_alloc when there is none.
  void Reserve(std::size_t bytes);
  // The end of the bytes appended: a filler that writes into the reserved room through a
  // cursor of its own (kept in a register, not in this object) starts there and then takes
  // what it wrote with Extend().
  char* end() { return data_ + size_; }
  // Puts a text of at most kShortText bytes at `at` and returns the end of the text. The text
  // must lie in readable memory with kShortText bytes from its start (a field inside a
  // record), and there must be room for kShortText bytes: one copy of fixed size is quicker
  // than one of the exact length.
  static constexpr std::size_t kShortText = 64;
  static char* PutShort(char* at, std::string_view text) {
    std::memcpy(at, text.data(), kShortText);
    return at + text.size();
  }
  // Appends `text`, growing the room when needed.
  void Append(std::string_view text) {
    if (text.empty()) return;
    if (capacity_ - size_ < text.size()) Reserve(2 * capacity_ + text.size());
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  // Takes `bytes` more of the reserved room, written (or to be written) through end() or data().
  void Extend(std::size_t bytes) { size_ += bytes; }
  // Gives back the room beyond the bytes appended.
  void ShrinkToFit();

 private:
  void Release();
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // taken with mmap, else with malloc
};

}  // namespace musik
