/*
 * Turns each printer call into a text entry, in order, so that a test can compare a whole print
 * run with a list of strings. Lines written to the text device wait in pending until Close moves
 * them to printed and counts the job; Abort drops them.
 */
#include "support/recording_printer.h"

namespace musik::testing {

bool RecordingTextDevice::Open() {
  calls.push_back(fails_to_open ? "open failed" : "open");
  // A refused open is recorded too, but leaves pending as it was.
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

void RecordingCanvas::Font(std::string_view name, int points) {
  steps.push_back("font " + std::string(name) + " " + std::to_string(points));
}

void RecordingCanvas::Text(int x, int y, std::string_view text) {
  steps.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
}

void RecordingCanvas::End() { steps.push_back("end"); }

}  // namespace musik::testing
