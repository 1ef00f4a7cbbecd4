// Execute mode: each line the session reads is logged and then carried out
// by a Database. Statements go to Database::executeUnlogged, commands (a
// first character ".") to runShellCommand; SHOW's relation is printed as the
// current .mode says, on standard output or where .output and .once send it
// (shell/PrintTarget.h), with its time after it under .timer, and each
// refusal on standard
// error as "FILE:LINE: Error: ..." ("-" for standard input, nothing before
// "Error:" for a line typed at a terminal), a command's warnings likewise as
// "FILE:LINE: warning: ...". `.read FILE` runs FILE's lines
// unlogged, up to kDeepestRead files deep, errors naming FILE and its line;
// an EXIT inside it ends that file only. At a prompt, Ctrl-C refuses the
// statement or command that runs as "interrupted", ends a .read and the
// files that read it, and the prompt comes back, also under --bail; any other
// stop signal, or any at all when the lines are not typed, stops the line
// that runs and ends the session.
#pragma once

#include <string>

#include "shell/PrintTarget.h"
#include "shell/Session.h"
#include "shell/ShellCommands.h"
#include "shell/ShellOutput.h"

namespace minidb {
class Database;
}

namespace minidb::shell {

class ExecutedLines : public LineHandler {
 public:
  static constexpr int kDeepestRead = 16;

  // Carries lines out on `database`, printing to `output`; with
  // `stopAtFailure` the first refused line ends the session. `prompting`
  // when the lines are typed at a prompt.
  ExecutedLines(Database& database, ShellOutput& output, bool stopAtFailure, bool prompting);

  Outcome handle(std::string line, const InputFile& input, long lineNumber) override;

  // Whether any line so far was refused, in any file.
  bool anyFailed() const { return failed; }

  // At the end of the session: writes the file that .output named, if any.
  // False, with the reason on standard error, when it could not be written.
  bool closeOutput();

 private:
  enum class Next { kGoOn, kExit, kBail, kInterrupted, kStopped, kOutputFailed };

  // Where a line was read: the `number`th line of one of the session's
  // inputs, or of a file that .read runs, named `file`.
  struct Position {
    const InputFile* input;
    const std::string* file;
    long number;
  };

  // Carries out `line`, read at `where`, inside `depth` files of .read.
  Next carryOut(const std::string& line, Position where, int depth);
  Next carryOutCommand(const std::string& line, Position where, int depth);
  Next carryOutStatement(const std::string& line, Position where);
  // Runs the lines of the file `name`, named by a .read at `where`.
  Next readFile(const std::string& name, Position where, int depth);
  // What a stop signal that ended a .read means: at the prompt a SIGINT ends
  // only the .read, any other ends the session.
  Next stopped() const;
  // Prints the refusal and tells whether the session goes on.
  Next refuse(Position where, const std::string& error);
  // Prints `text` on standard error, after what was printed before, as a
  // line that names `where`.
  void report(Position where, const std::string& text);

  Database& db;
  ShellOutput& out;
  bool bail;
  bool interactive;
  bool failed = false;
  ShellSettings settings;
  PrintTarget printed;
};

}  // namespace minidb::shell
