#include "export/export_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {
namespace {

constexpr std::array<std::string_view, 4> kDatabaseExtensions = {"MUS", "IDX", "TAG", "DAT"};

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool IsCollectionFile(const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = fs::canonical(target, ec);
  if (ec || !fs::is_regular_file(file, ec)) return false;
  const std::string name = file.filename().string();
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  const std::string_view stem = std::string_view(name).substr(0, name.size() - 3);  // with its dot
  const std::string_view ext = std::string_view(name).substr(name.size() - 3);
  if (std::none_of(kDatabaseExtensions.begin(), kDatabaseExtensions.end(),
                   [&](std::string_view e) { return SameLetters(e, ext); })) {
    return false;
  }
  // The files beside it of the same stem with a database extension, other than its own.
  std::array<bool, kDatabaseExtensions.size()> found{};
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string other = it->path().filename().string();
    if (other.size() != name.size() || other.compare(0, stem.size(), stem) != 0) continue;
    const std::string_view other_ext = std::string_view(other).substr(stem.size());
    for (std::size_t i = 0; i < kDatabaseExtensions.size(); ++i) {
      if (SameLetters(kDatabaseExtensions[i], other_ext) && it->is_regular_file(ec)) found[i] = true;
    }
  }
  return std::count(found.begin(), found.end(), true) == static_cast<long>(found.size());
}

// The temporary file is made by the store, with the permissions of the file it replaces (or
// the usual ones of a new file) and the store's temporary name, and written through its checked
// record file.
ExportFile::ExportFile(const std::string& target) {
  const Replacement replacement = ReplacementFor(target);
  target_ = replacement.path;
  // Replacing a card database's file with text would break that database.
  if (IsCollectionFile(target_)) ThrowAbout(kAccessDenied, target);
  if (replacement.in_place) {
    file_ = OpenInPlace(replacement, 1);
  } else {
    RemoveLeftoverTemps(target_);
    temp_ = WriteTempBeside(target_, 1, [](RecordFile&) {});
    hold_ = HoldTemp(temp_);
    try {
      file_ = std::make_unique<RecordFile>(temp_, 1, RecordFile::Mode::Update);
    } catch (...) {
      LetGo();
      throw;
    }
  }
  buffer_.reserve(kBlockSize + 4096);
}

void ExportFile::LetGo() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (hold_ >= 0) ::close(hold_);
  hold_ = -1;
}

ExportFile::~ExportFile() {
  if (!file_) return;
  file_.reset();
  LetGo();
}

void ExportFile::WriteBuffer() {
  if (!buffer_.empty()) {
    file_->WriteBlock(written_, buffer_.size(),
                      std::span(reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size()));
    written_ += static_cast<int64_t>(buffer_.size());
    // The disk writes each block while the next one is made.
    file_->StartWriteOut();
  }
  buffer_.clear();
}

void ExportFile::Commit() {
  Flush(true);
  file_->Sync();
  file_->Close();
  file_.reset();
  if (temp_.empty()) return;  // written into directly
  try {
    RenameFile(temp_, target_);
  } catch (...) {
    LetGo();
    throw;
  }
  temp_.clear();
  LetGo();
  SyncFolderOf(target_);
}

}  // namespace musik
