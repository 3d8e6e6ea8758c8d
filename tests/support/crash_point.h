// Crash simulation for tests: an operation stopped dead at its k-th file change, and the check of the reopened database.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/card_database.h"

namespace musik::testing {

// Runs op in a forked child whose k-th file change (write, truncation, link, rename, erase;
// counting from 1) ends the process at once (_exit, no clean-up code runs). Returns true when
// op ran to its end before the k-th change, so that a loop over k = 1, 2, ... can stop.
bool RunWithCrashAt(int k, const std::function<void()>& op);

// A new card with the title "Ballade" stopped dead after its card record was written, so that
// its journal stays behind (expected with a gtest assertion).
void LeaveHalfDoneNewCard(const CardDatabase& db);

// Opens the database again as the program does (its lock, which settles it) and checks with
// gtest assertions: LastIndex counts the entries the index holds, the keys are in order, every
// entry's card and track list can be read and no two entries share a record number, and no
// temporary file of the program is left beside it. Returns the keys in index order (none for
// a database without files).
std::vector<std::string> ExpectConsistent(const CardDatabase& db);

}  // namespace musik::testing
