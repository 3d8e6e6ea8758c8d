// The program's window run as a process (offscreen) and ended by TERM, HUP or INT with a
// database open: exit code 0, the profile written, the lock and the spare gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

namespace fs = std::filesystem;

class SignalEndTest : public testing::TempDirTest {};

// Starts the window on the offscreen platform in the test's folder, with the database given.
pid_t StartWindow(const std::string& database) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // Qt's offscreen platform has its own words on standard error.
    ::freopen("/dev/null", "w", stderr);
    char* argv[] = {const_cast<char*>(MUSIK_PROGRAM), const_cast<char*>(database.c_str()), nullptr};
    ::execv(MUSIK_PROGRAM, argv);
    ::_exit(127);
  }
  return pid;
}

bool WaitFor(const fs::path& path) {
  for (int i = 0; i < 400; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(SignalEndTest, ASignalEndsTheWindowWithoutAQuestionWritingTheProfileAndLeavingOnlyTheFourFiles) {
  fs::create_directory(dir() / "daten");
  testing::BuildDatabase(Path("daten/jazz.MUS"), {{.titel = "Adagio", .record_number = 0},
                                                  {.titel = "Blues", .record_number = 1}});
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(::strsignal(signal));
    fs::remove(Path("zavur20.pro"));
    const pid_t pid = StartWindow("daten/jazz.MUS");
    ASSERT_GT(pid, 0);
    // The database is open once its lock is there.
    const bool opened = WaitFor(dir() / "daten" / "jazz.IDX.~lock");
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(NamesIn(dir() / "daten"), (std::set<std::string>{"jazz.DAT", "jazz.IDX", "jazz.MUS", "jazz.TAG"}));
    EXPECT_EQ(testing::ReadFileText(Path("zavur20.pro")),
              "Profildatei - Klangora Musik fuer Windows 2.0\r\ndaten/jazz.MUS\r\n0\r\n1\r\n1\r\n0\r\n1\r\n");
  }
}

}  // namespace
}  // namespace musik
