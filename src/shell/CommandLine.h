// What the shell's command line asks for: `minidb-shell [OPTION ...]
// [DATABASE]`. The inputs come from -f FILE and -c TEXT, in the order given
// (standard input when there are none); DATABASE names the database
// directory to open, or is left out for an in-memory one. --report hands the
// lines to the statement interpreter instead, and so takes no DATABASE, -c
// or --log.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace minidb::shell {

// One input named on the command line.
struct InputArgument {
  enum class Kind {
    kFile,     // -f FILE: the file's lines; "-" is standard input
    kCommand,  // -c TEXT: the text's lines
  };
  Kind kind;
  std::string text;
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };

  Action action = Action::kRun;
  // The inputs in the order given. Empty when none was named, which means
  // standard input.
  std::vector<InputArgument> inputs;
  // The database directory; none for an in-memory database.
  std::optional<std::string> database;
  // --log FILE: where the session's log is written when it ends.
  std::optional<std::string> logFile;
  // --report: the lines go to the statement interpreter, which reports what
  // it reads, instead of being carried out.
  bool report = false;
  // --bail: carrying out ends at the first statement that fails.
  bool bail = false;
  // For kUsageError: what was wrong, in one line.
  std::string error;
};

// Reads the arguments after the program name. Options are taken wherever
// they stand, in order, until "--"; the first --help or --version decides the
// action. Every other word, and every word after "--", is the DATABASE, of
// which there is at most one. Whether the DATABASE is a directory is left to
// the caller (databaseArgumentError).
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Why `name`, given as the DATABASE, cannot be one: an existing file that is
// no directory, with how to run its lines instead (in report mode with
// `report`). Empty when it may be one.
std::string databaseArgumentError(const std::string& name, bool report = false);

// The text --help prints.
extern const char* const kUsage;

}  // namespace minidb::shell
