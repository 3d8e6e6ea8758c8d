// Runs the built program as a process of its own: its arguments, standard input, output and
// error, and its exit code, without a display.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace musik::testing {

struct ProgramRun {
  int code = -1;  // the exit code, -1 when it ended by a signal
  std::string out;
  std::string err;
};

struct ProgramSetting {
  std::string input;          // written into its standard input, a pipe closed after it
  int out_fd = -1;            // a file of the test's own instead of the pipe that is read
  bool closed_pipe = false;   // standard output a pipe whose reader is gone
  rlim_t address_space = 0;   // a limit of the address space, 0 for none
};

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const ProgramSetting& setting = {});

}  // namespace musik::testing
