// LockHolder: a database's lock held by another process, as by another copy of the program.
#pragma once

#include <sys/types.h>

#include "store/card_database.h"

namespace musik::testing {

class LockHolder {
 public:
  // Returns once a forked child holds the lock of `db` (DatabaseLock).
  explicit LockHolder(const CardDatabase& db);
  // Kills the child (SIGKILL, so no clean-up code runs) and waits for its end.
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  pid_t pid_ = -1;
};

}  // namespace musik::testing
