#include "store/text_runs.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace musik {
namespace {

// Blocks of at least this size are mapped in whole huge pages of this size.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUpToHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

TextRuns::~TextRuns() { Release(); }

TextRuns& TextRuns::operator=(TextRuns&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    mapped_ = other.mapped_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.mapped_ = false;
  }
  return *this;
}

void TextRuns::Release() {
  if (data_ == nullptr) return;
  if (mapped_) {
    ::munmap(data_, capacity_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
}

void TextRuns::Reserve(std::size_t bytes) {
  if (bytes <= capacity_) return;
  char* block = nullptr;
  std::size_t capacity = bytes;
  bool mapped = false;
  if (bytes >= kHugePage) {
    // A length of whole huge pages is placed on a huge-page boundary by the kernel.
    capacity = RoundUpToHugePages(bytes);
    void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      ::madvise(p, capacity, MADV_HUGEPAGE);
      block = static_cast<char*>(p);
      mapped = true;
    }
  }
  if (block == nullptr) {
    capacity = bytes;
    block = static_cast<char*>(std::malloc(capacity));
    if (block == nullptr) throw std::bad_alloc();
  }
  if (size_ > 0) std::memcpy(block, data_, size_);
  const std::size_t size = size_;
  Release();
  data_ = block;
  size_ = size;
  capacity_ = capacity;
  mapped_ = mapped;
}

void TextRuns::ShrinkToFit() {
  if (size_ == 0) {
    Release();
    capacity_ = 0;
    mapped_ = false;
    return;
  }
  if (mapped_) {
    // The pages past the texts go back, down to the last small page (which splits the last
    // huge page); the block stays where it is.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t kept = (size_ + page - 1) / page * page;
    if (kept < capacity_ && ::munmap(data_ + kept, capacity_ - kept) == 0) capacity_ = kept;
  } else if (size_ < capacity_) {
    if (char* kept = static_cast<char*>(std::realloc(data_, size_))) {
      data_ = kept;
      capacity_ = size_;
    }
  }
}

}  // namespace musik
