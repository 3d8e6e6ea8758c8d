/*
 * Starts the program with fork and execv, its three standard streams on pipes, and serves all
 * pipes at once before collecting the exit status.
 */
#include "support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace musik::testing {
namespace {

// Reads until every write end is closed, so the parent has to close its own copies before this can
// finish.
std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const ProgramSetting& setting) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  // Closed before the fork, so neither process holds a read end when the program writes.
  if (setting.closed_pipe) ::close(out[0]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(setting.out_fd >= 0 ? setting.out_fd : out[1], 1);
    ::dup2(err[1], 2);
    // The child must not keep in[1]: holding a write end of its own input, it would never see that
    // input end.
    for (int fd : {in[0], in[1], out[1], err[0], err[1]}) ::close(fd);
    if (!setting.closed_pipe) ::close(out[0]);
    // Set in the child only, so the test process keeps its own limit.
    if (setting.address_space > 0) {
      const rlimit limit{setting.address_space, setting.address_space};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The input is written, and standard error read, beside the read of standard output, so
  // that no pipe fills up while the program waits for another.
  std::thread writer([&] {
    // A pipe may take only part of the data, so writing resumes at `at`.
    for (std::size_t at = 0; at < setting.input.size();) {
      const ssize_t n = ::write(in[1], setting.input.data() + at, setting.input.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
  });
  ProgramRun run;
  std::thread errors([&] { run.err = ReadAll(err[0]); });
  // With a closed pipe there is no descriptor left to read, and `out` stays empty.
  if (!setting.closed_pipe) run.out = ReadAll(out[0]);
  errors.join();
  writer.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace musik::testing
