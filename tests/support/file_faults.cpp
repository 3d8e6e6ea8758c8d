// The test build's file-layer hooks: they replace the file layer's empty BeforeFileChange,
// BeforeWriteCall and BeforeWriteAccess, for the fault injection, the crash simulation and
// the write protection of store/record_file.h.
#include <unistd.h>

#include <string>

#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {
namespace {

int g_fault_countdown = 0;
int g_fault_code = 0;
int g_crash_countdown = 0;
std::string g_open_fault_path;
int g_open_write_error = 0;
int g_open_read_error = 0;
bool g_enforce_write_protection = false;

}  // namespace

void InjectWriteFault(int after, int code) {
  g_fault_countdown = after;
  g_fault_code = code;
}

void SetCrashPoint(int k) { g_crash_countdown = k; }

void InjectOpenFault(const std::string& path, int write_error, int read_error) {
  g_open_fault_path = path;
  g_open_write_error = write_error;
  g_open_read_error = read_error;
}

int OpenFault(const std::string& path, bool writing) {
  if (g_open_fault_path.empty() || path != g_open_fault_path) return 0;
  return writing ? g_open_write_error : g_open_read_error;
}
void EnforceWriteProtection(bool on) { g_enforce_write_protection = on; }

void BeforeFileChange() {
  if (g_crash_countdown > 0 && --g_crash_countdown == 0) _exit(kCrashExitCode);
}

void BeforeWriteCall() {
  if (g_fault_countdown > 0 && --g_fault_countdown == 0) throw IoError(g_fault_code);
}

void BeforeWriteAccess(const std::string& path) {
  if (g_enforce_write_protection && WriteProtected(path)) throw IoError(kAccessDenied);
}

}  // namespace musik
