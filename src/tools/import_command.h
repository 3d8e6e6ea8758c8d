// The command "musik import": reading the input, the preview, skipping duplicates, adding the
// cards, and what it tells the user, without a window.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "store/card_database.h"

namespace musik {

struct ImportRequest {
  std::string input;  // the input file, or "-" for standard input
  CardDatabase db;
  bool preview = false;          // --vorschau: show the rows, write nothing
  bool skip_duplicates = false;  // --ohne-doppelte
  // --spalten "Titel,Herausgeber,-,Jahr": the field of each column (import_columns.h, UTF-8);
  // the header line is then read by these columns whatever it holds.
  std::optional<std::string> columns;
};

// Where the command's lines go (UTF-8, without line end): the preview rows and the summary
// to `print` (standard output), the warnings to `warn` (standard error), an error that ends
// the command to `fail` ("<input>: <message>", the caller puts "musik: " before it).
struct ImportOutput {
  std::function<void(const std::string&)> print;
  std::function<void(const std::string&)> warn;
  std::function<void(const std::string&)> fail;
};

// Runs the import and returns the exit code: 0 done, 1 an input of no known format, 2 an
// input that cannot be read or too little memory ("Nicht genug Speicher"). Errors of the
// database (busy, damaged journal, I/O) are thrown to the caller as the other commands'.
int RunImport(const ImportRequest& request, const ImportOutput& output);

}  // namespace musik
