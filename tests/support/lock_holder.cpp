/*
 * Forks a child that takes the database lock and then sleeps; one byte through a pipe tells the
 * parent that the lock is held.
 */
#include "support/lock_holder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "store/store_change.h"

namespace musik::testing {

LockHolder::LockHolder(const CardDatabase& db) {
  int ready[2];
  if (pipe(ready) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    const DatabaseLock held(db);
    const char c = 'x';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();  // killed with the lock held
    _exit(0);
  }
  char c = 0;
  if (pid_ < 0 || read(ready[0], &c, 1) != 1) ADD_FAILURE() << "the other process took no lock";
  close(ready[0]);
  close(ready[1]);
}

LockHolder::~LockHolder() {
  // Without a child pid_ is -1, and kill(-1) would signal every process this user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace musik::testing
