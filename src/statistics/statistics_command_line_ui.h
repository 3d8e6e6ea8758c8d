// `musik statistik DATEI.MUS [--csv]`: the statistics of a database on standard output.
#pragma once

#include "store/card_database.h"

// Writes the report (text, or CSV with `csv`) and returns the exit code 0; an I/O error goes
// to the caller.
int RunStatisticsCommand(const musik::CardDatabase& db, bool csv);
