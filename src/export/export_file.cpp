#include "export/export_file.h"

#include <unistd.h>

#include <span>

#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {

// The temporary file is made by the store, with the permissions of the file it replaces (or
// the usual ones of a new file) and the store's temporary name, and written through its checked
// record file.
ExportFile::ExportFile(const std::string& target) {
  const Replacement replacement = ReplacementFor(target);
  target_ = replacement.path;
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
