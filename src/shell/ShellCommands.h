// The shell's own commands, the lines whose first character is ".": they
// look at the catalog, move relations in and out as CSV or SQL, set how
// SHOW prints and where, show the settings, save or switch the database, and
// end the session. They reach the data only
// through Database's interface. Each command's usage and help stand beside
// it in one table, which .help lists.
//
// Arguments are separated by blanks; one in double quotes may hold blanks
// (shell/CommandWords.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/OutputMode.h"
#include "storage/Relation.h"

namespace minidb {
class Database;
}

namespace minidb::shell {

// What the commands set for the lines after them.
struct ShellSettings {
  OutputSettings output;
  // Whether each statement's time is printed after it.
  bool timer = false;
  // The file that standard output goes to now (.output, .once), empty for
  // standard output itself; kept up to date by the caller, for .show.
  std::string outputPath;
};

// Where standard output is to go from now on, as .output and .once ask.
struct OutputSwitch {
  // The file to print to; empty for standard output.
  std::string path;
  // Only for the next statement or command.
  bool once = false;
};

// What a command came to.
struct CommandResult {
  bool succeeded = true;
  // Why the command was refused, without "Error: "; empty on success.
  std::string error;
  // What the command prints on standard output.
  std::string printed;
  // What a command that succeeded says on standard error, a line each
  // (.import's renamed columns and repeats left out).
  std::string notices;
  // What it warns of on standard error after that, one line each, without
  // "warning: ".
  std::vector<std::string> warnings;
  // For .read: the file whose lines the caller is to run; empty otherwise.
  std::string fileToRead;
  // A stop signal ended the wait for the command's input (a FIFO's writer).
  bool interrupted = false;
  // For .output and .once: the switch the caller is to make.
  std::optional<OutputSwitch> switchOutput;
  // For .quit and .exit: the session ends, as at an EXIT statement.
  bool exit = false;
  // For .open: the database directory the caller is to open in place of
  // the current database; empty for a new in-memory one.
  std::optional<std::string> databaseToOpen;
};

// Carries out the command `line`, whose first character is ".", on
// `database`, changing `settings` for .mode, .headers and .timer. An unknown
// command or wrong arguments are refused with a line that says what the
// command takes. Throws nothing.
CommandResult runShellCommand(const std::string& line, Database& database, ShellSettings& settings);

}  // namespace minidb::shell
