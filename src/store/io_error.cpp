#include "store/io_error.h"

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
    default: return "I/O-Fehler " + std::to_string(code);
  }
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
    default: return err > 0 ? err : kReadPastEof;
  }
}

IoError::IoError(int code) : std::runtime_error(IoErrorMessage(code)), code_(code) {}

void ThrowErrno(int err) { throw IoError(IoCodeFromErrno(err)); }

}  // namespace musik
