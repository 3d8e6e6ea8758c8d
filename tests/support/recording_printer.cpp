/*
 * Both classes turn each printer call into a line of text, so a test can compare a whole print run
 * in order. The text device also sorts lines by outcome: they wait in `pending` until Close moves
 * them to `printed` or Abort drops them.
 */
#include "support/recording_printer.h"

namespace musik::testing {

bool RecordingTextDevice::Open() {
  calls.push_back(fails_to_open ? "open failed" : "open");
  // A refused opening leaves the pending lines as they were.
  if (!fails_to_open) pending.clear();
  return !fails_to_open;
}

void RecordingTextDevice::WriteLine(std::string_view line) {
  calls.push_back("| " + std::string(line));
  pending.emplace_back(line);
}

void RecordingTextDevice::Close() {
  calls.push_back("close");
  printed.insert(printed.end(), pending.begin(), pending.end());
  pending.clear();
  ++jobs;
}

void RecordingTextDevice::Abort() {
  calls.push_back("abort");
  pending.clear();
}

bool RecordingCanvas::Begin() {
  steps.push_back(fails_to_begin ? "begin failed" : "begin");
  return !fails_to_begin;
}

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
  steps.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                  std::to_string(y2));
}

void RecordingCanvas::NewPage() { steps.push_back("page"); }

void RecordingCanvas::Font(std::string_view name, int size) {
  // Kept for TextWidth, which measures with the font set last.
  points = size;
  steps.push_back("font " + std::string(name) + " " + std::to_string(size));
}

void RecordingCanvas::Text(int x, int y, std::string_view text) {
  steps.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
}

void RecordingCanvas::TextUpwards(int x, int y, std::string_view text) {
  steps.push_back("up " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
}

int RecordingCanvas::TextWidth(std::string_view text) {
  // Half the size in 1/300 inch is points * 300 / 144, and adding 143 rounds up. Three characters
  // at 10 points give 9143 / 144 = 63, for an exact 62.5.
  return static_cast<int>((static_cast<long>(text.size()) * points * 300 + 143) / 144);
}

void RecordingCanvas::End() { steps.push_back("end"); }
void RecordingCanvas::Abort() { steps.push_back("abort"); }

}  // namespace musik::testing
