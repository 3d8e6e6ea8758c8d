// The test build's file-layer hooks: they replace the file layer's empty BeforeFileChange,
// BeforeWriteCall and BeforeWriteAccess, for the fault injection, the crash simulation and
// the write protection of store/record_file.h.
#include <unistd.h>

#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {
namespace {

int g_fault_countdown = 0;
int g_fault_code = 0;
int g_crash_countdown = 0;
bool g_enforce_write_protection = false;

}  // namespace

void InjectWriteFault(int after, int code) {
  g_fault_countdown = after;
  g_fault_code = code;
}

void SetCrashPoint(int k) { g_crash_countdown = k; }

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
