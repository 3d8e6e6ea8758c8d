// RecordingTextDevice and RecordingCanvas: test stand-ins for the printer that keep what was
// printed, and can refuse to open like a printer that is not ready.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "print/printer_ports.h"

namespace musik::testing {

class RecordingTextDevice : public PrinterTextDevice {
 public:
  bool fails_to_open = false;
  // Every call in order: "open", "open failed", "close", "abort"; written lines as "| text".
  std::vector<std::string> calls;
  // The lines of the jobs that were closed, and of the job being printed.
  std::vector<std::string> printed;
  std::vector<std::string> pending;
  int jobs = 0;  // jobs closed

  bool Open() override;
  void WriteLine(std::string_view line) override;
  void Close() override;
  void Abort() override;
};

class RecordingCanvas : public PrinterCanvas {
 public:
  bool fails_to_begin = false;
  // "begin", "line x1,y1 x2,y2", "font Name size", "text x,y Text", "end".
  std::vector<std::string> steps;

  bool Begin() override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Font(std::string_view name, int points) override;
  void Text(int x, int y, std::string_view text) override;
  void End() override;
};

}  // namespace musik::testing
