// IoError: the one exception of the file layer, carrying a run-time I/O error code.
#pragma once

#include <stdexcept>
#include <string>

namespace musik {

// Run-time I/O error codes the program reports.
enum IoCode : int {
  kFileNotFound = 2,
  kInvalidFileName = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kReadPastEof = 100,
  kDiskFull = 101,
  kInvalidNumericInput = 106,
};

// Codes above this are errno values outside the map: kOtherErrnoBase + errno.
inline constexpr int kOtherErrnoBase = 1000;

// The German message for an error code (UTF-8), "I/O-Fehler %d" for unlisted codes; for an
// unmapped errno followed by ": " and the system's German description when it has one.
std::string IoErrorMessage(int code);

// The system's German description of an errno value (UTF-8), empty without a German locale.
std::string GermanErrnoText(int err);

// The error code for a C library errno value. Every errno is mapped here and nowhere else.
int IoCodeFromErrno(int err);

class IoError : public std::runtime_error {
 public:
  explicit IoError(int code);
  // The error with a notice of its own in place of the code's message (what()).
  IoError(int code, const std::string& notice);
  int code() const { return code_; }
  // The file the error is about, as the failing call named it; empty where no one file is.
  const std::string& path() const { return path_; }
  // Names the file the error is about, unless a lower layer named one already.
  IoError& About(const std::string& path) {
    if (path_.empty()) path_ = path;
    return *this;
  }

 private:
  int code_;
  std::string path_;
};

// Throws the IoError for errno value err, about the file `path` when one is given.
[[noreturn]] void ThrowErrno(int err, const std::string& path = {});
// Throws the IoError of `code` about the file `path`.
[[noreturn]] void ThrowAbout(int code, const std::string& path);

}  // namespace musik
