#include "export/export_file.h"

#include <unistd.h>

#include <span>

#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {

// The temporary file is made by the store, with the permissions of the file it replaces (or
// the usual ones of a new file) and the store's temporary name, and written through its checked
// record file.
ExportFile::ExportFile(const std::string& target)
    : target_(ReplacementTarget(target)), temp_(WriteTempBeside(target_, 1, [](RecordFile&) {})) {
  try {
    file_ = std::make_unique<RecordFile>(temp_, 1, RecordFile::Mode::Update);
  } catch (...) {
    ::unlink(temp_.c_str());
    throw;
  }
  buffer_.reserve(kBlockSize + 4096);
}

ExportFile::~ExportFile() {
  if (!file_) return;
  file_.reset();
  ::unlink(temp_.c_str());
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
  try {
    RenameFile(temp_, target_);
  } catch (...) {
    ::unlink(temp_.c_str());
    throw;
  }
  SyncFolderOf(target_);
}

}  // namespace musik
