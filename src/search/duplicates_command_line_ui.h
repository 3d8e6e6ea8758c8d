// `musik doppelte DATEI.MUS`: the groups of duplicate cards of a database on standard output.
#pragma once

#include "store/card_database.h"

// Writes each group (position, Titel, Herausgeber of each card) and a last line with the
// count, changes nothing and returns the exit code 0; an I/O error goes to the caller.
int RunDuplicatesCommand(const musik::CardDatabase& db);
