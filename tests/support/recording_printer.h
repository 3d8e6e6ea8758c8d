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
  // The printable area: A4 with margins of 15 mm (180 mm × 267 mm).
  CanvasArea area = {2126, 3154};
  // "begin", "page", "line x1,y1 x2,y2", "font Name size", "text x,y Text", "up x,y Text"
  // (a text read from bottom to top), "end", "abort".
  std::vector<std::string> steps;

  bool Begin() override;
  CanvasArea PageArea() override { return area; }
  void NewPage() override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Font(std::string_view name, int points) override;
  void Text(int x, int y, std::string_view text) override;
  void TextUpwards(int x, int y, std::string_view text) override;
  // Every character half as wide as the font's size (a point is 300/72 units), rounded up.
  int TextWidth(std::string_view text) override;
  void End() override;
  void Abort() override;

  // The size of the current font in points.
  int points = 10;
};

}  // namespace musik::testing
