/*
 * Turns errno values into run-time codes and codes into German text, so that an IoError carries
 * both. ThrowErrno maps the errno with IoCodeFromErrno, and the constructor fetches the text from
 * IoErrorMessage. An errno without a code of its own travels as kOtherErrnoBase + errno, which
 * IoErrorMessage takes apart again.
 */
#include "store/io_error.h"

#include <locale.h>
#include <string.h>

#include <cerrno>

namespace musik {

std::string IoErrorMessage(int code) {
  switch (code) {
    case kFileNotFound: return "Datei nicht gefunden";
    case kInvalidFileName: return "Ungültiger Dateiname";
    case kTooManyOpenFiles: return "Zu viele Dateien geöffnet";
    case kAccessDenied: return "Dateizugriff verweigert";
    case kInvalidDrive: return "Ungültiges Laufwerk";
    case kReadPastEof: return "Lesen nach Dateiende (EOF)";
    case kDiskFull: return "Kapazität des Datenträgers erschöpft";
    case kInvalidNumericInput: return "Ungültige numerische Eingabe";
    default: break;
  }
  std::string message = "I/O-Fehler " + std::to_string(code);
  // On Linux, EIO (5) arrives as 1005 and gives "I/O-Fehler 1005: " plus the system's text;
  // without a German locale the number stands alone.
  if (code > kOtherErrnoBase) {
    const std::string said = GermanErrnoText(code - kOtherErrnoBase);
    if (!said.empty()) message += ": " + said;
  }
  return message;
}

std::string GermanErrnoText(int err) {
  // The system's own German description, from the first German locale it has.
  static const locale_t german = [] {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_AT.UTF-8", "de_CH.UTF-8"}) {
      if (const locale_t l = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t{})) return l;
    }
    return locale_t{};
  }();
  // strerror_l is undefined for a null locale, so this return has to come first.
  if (german == locale_t{}) return {};
  return strerror_l(err, german);
}

int IoCodeFromErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return kInvalidFileName;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    case ENODEV:
    case ENXIO: return kInvalidDrive;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    // Any other error keeps its own number, apart from the codes above, so that its message
    // never reads as one of them.
    default: return err > 0 ? kOtherErrnoBase + err : kReadPastEof;
  }
}

// The message is fixed here: a path added later by About does not appear in what().
IoError::IoError(int code) : std::runtime_error(IoErrorMessage(code)), code_(code) {}

IoError::IoError(int code, const std::string& notice) : std::runtime_error(notice), code_(code) {}

// With the default empty path, path() stays empty and a caller further up can still name the file.
void ThrowErrno(int err, const std::string& path) { throw IoError(IoCodeFromErrno(err)).About(path); }

void ThrowAbout(int code, const std::string& path) { throw IoError(code).About(path); }

}  // namespace musik
