// PrinterTextDevice and PrinterCanvas: the two ways the printouts reach the current printer.
#pragma once

#include <string_view>

namespace musik {

// The printer used as a text device. Lines are code page 1252 bytes; a tab moves to the next
// tab stop, a CR LF inside a line starts a new printed line, a line wider than the page goes
// on in the next line and a new page begins when the next line does not fit.
class PrinterTextDevice {
 public:
  virtual ~PrinterTextDevice() = default;
  // Begins a print job on the current printer; false when the printer cannot be used.
  virtual bool Open() = 0;
  // Prints one line at the current position and moves to the start of the next line.
  virtual void WriteLine(std::string_view line) = 0;
  // Ends the print job; the printer then outputs the pages.
  virtual void Close() = 0;
  // Ends the print job without output: nothing of it reaches the printer.
  virtual void Abort() = 0;
};

// The size of a page's printable area in canvas units.
struct CanvasArea {
  int width = 0;
  int height = 0;
};

// The printer as a canvas. Coordinates are device units of 1/300 inch from the top left
// corner of the printable area, x to the right and y downwards; a text position is the top
// left corner of the text.
class PrinterCanvas {
 public:
  virtual ~PrinterCanvas() = default;
  // Begins a print job on its first page; false when the printer cannot be used.
  virtual bool Begin() = 0;
  // The printable area of the job's pages (while a job runs).
  virtual CanvasArea PageArea() = 0;
  // Goes on on a new page of the job.
  virtual void NewPage() = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // The font of later texts: a font name and a size in points.
  virtual void Font(std::string_view name, int points) = 0;
  virtual void Text(int x, int y, std::string_view text) = 0;
  // A text turned a quarter turn to the left, read from bottom to top: (x, y) is its bottom
  // left corner, it runs upwards from y and its height lies to the right of x.
  virtual void TextUpwards(int x, int y, std::string_view text) = 0;
  // How far a text reaches in the current font, in canvas units.
  virtual int TextWidth(std::string_view text) = 0;
  // Ends the print job; the printer outputs the pages.
  virtual void End() = 0;
  // Ends the print job without output: nothing of it reaches the printer.
  virtual void Abort() = 0;
};

}  // namespace musik
