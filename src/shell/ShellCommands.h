// The shell's own commands, the lines whose first character is ".": they
// look at the catalog, move relations in and out as CSV or SQL, and set how
// SHOW prints. They reach the data only through Database's interface.
//
//   .help               the statements, the expression operators, the commands
//   .tables             the relations' names
//   .schema [r]         the CREATE TABLE statement of r, or of every relation
//   .mode table|csv|tsv how SHOW prints
//   .import FILE r      a CSV file with a header line as the new relation r
//   .export r FILE      r as a CSV file with a header line
//   .dump               the catalog as SQL that the sqlite3 shell loads, and a
//                       warning for each name that it would refuse or confuse
//   .read FILE          FILE's lines run as if typed (carried out by the caller)
//
// Arguments are separated by blanks.
#pragma once

#include <string>
#include <vector>

#include "storage/Relation.h"

namespace minidb {
class Database;
}

namespace minidb::shell {

// How SHOW prints a relation.
enum class OutputMode { kTable, kCsv, kTsv };

// The text SHOW prints for `relation` in `mode`. Throws std::bad_alloc when
// memory runs out.
std::string formatShown(const Relation& relation, OutputMode mode);

// What a command came to.
struct CommandResult {
  bool succeeded = true;
  // Why the command was refused, without "Error: "; empty on success.
  std::string error;
  // What the command prints on standard output.
  std::string printed;
  // What it warns of on standard error after that, one line each, without
  // "warning: ".
  std::vector<std::string> warnings;
  // For .read: the file whose lines the caller is to run; empty otherwise.
  std::string fileToRead;
};

// Carries out the command `line`, whose first character is ".", on
// `database`, changing `mode` for .mode. An unknown command or wrong
// arguments are refused with a line that says what the command takes.
// Throws nothing.
CommandResult runShellCommand(const std::string& line, Database& database, OutputMode& mode);

}  // namespace minidb::shell
