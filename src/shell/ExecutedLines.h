// Execute mode: the lines the session reads are split into statements and
// shell commands (grammar/StatementSplitter.h) and carried out by a
// Database. Statements go to Database::execute, commands (a line whose first
// non-blank character is ".", where a statement would begin) to
// runShellCommand; SHOW's relation is printed as the current .mode says, on
// standard output or where .output and .once send it (shell/PrintTarget.h),
// with its time after it under .timer, and each refusal on standard error as
// "FILE:LINE: Error: ..." (LINE the line where the statement begins, "-" for
// standard input, nothing before "Error:" for a line typed at a terminal), a
// command's warnings likewise as "FILE:LINE: warning: ...". A statement left
// unfinished at the end of an input, or of a file that .read runs, is
// refused there. `.read FILE` runs FILE's lines, up to kDeepestRead files
// deep, errors naming FILE and its line; an EXIT inside it ends that file
// only. At a prompt, Ctrl-C refuses the statement or command that runs as
// "interrupted", ends a .read and the files that read it, and the prompt
// comes back, also under --bail; Ctrl-C at the prompt for more drops the
// unfinished statement. Any other stop signal, or any at all when the lines
// are not typed, stops the line that runs and ends the session.
//
// The lines run on the database of a Connection, which .open replaces; the
// log is the Connection's, and goes on over a .open.
//
// The session's log gets each line read, in place of a .read line the lines
// it ran (up to an EXIT in the file, which ends it, and without a statement
// left unfinished at its end). The lines of a statement that is not finished
// yet are held back until it is, so that a statement dropped or left
// unfinished never reaches the log: of its first line only what came before
// it, which ran, is logged then.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/StatementSplitter.h"
#include "shell/PrintTarget.h"
#include "shell/Session.h"
#include "shell/ShellCommands.h"
#include "shell/ShellOutput.h"

namespace minidb::shell {

class Connection;

class ExecutedLines : public LineHandler {
 public:
  static constexpr int kDeepestRead = 16;

  // Carries lines out on the database of `connection`, and logs them there,
  // printing to `output`; with
  // `stopAtFailure` the first refused line ends the session. `prompting`
  // when the lines are typed at a prompt.
  ExecutedLines(Connection& connection, ShellOutput& output, bool stopAtFailure, bool prompting);

  Outcome handle(std::string line, const InputFile& input, long lineNumber) override;
  bool continuesStatement() const override { return typed.splitter.inStatement(); }
  void dropUnfinished() override;
  Outcome endOfInput(const InputFile& input) override;

  // Whether any line so far was refused, in any file.
  bool anyFailed() const { return failed; }

  // At the end of the session: logs what ran of a line held back for a
  // statement left unfinished (the part before that statement).
  void endSession();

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

  // The lines of one input, or of one file that .read runs, as they come.
  struct Reading {
    StatementSplitter splitter;
    std::vector<InputPiece> pieces;
    // The lines of the unfinished statement, held back from the log until
    // it is finished; it begins at byte heldStart of the first.
    std::vector<std::string> held;
    std::size_t heldStart = 0;
  };

  // Splits `line`, read at `where` inside `depth` files of .read, logs it
  // and carries out the statements or the command it completes.
  Next takeLine(Reading& reading, const std::string& line, Position where, int depth);
  // Logs what `line` holds of `reading`'s statements, before they run, or
  // holds it back.
  void logStatementLine(Reading& reading, const std::string& line, long number, int depth);
  // The unfinished statement of `reading` goes: what came before it on its
  // first line is logged.
  void keepWhatRan(Reading& reading);
  // The end of an input or of a file that .read runs, `at` naming it: a
  // statement left unfinished there is refused, at the line it began on.
  Next finishReading(Reading& reading, Position at);
  // Carries out `piece`, which begins at `where`, inside `depth` files of
  // .read.
  Next carryOut(const InputPiece& piece, Position where, int depth);
  Next carryOutCommand(const std::string& line, Position where, int depth);
  Next carryOutStatement(std::string_view statement, Position where);
  // Opens `directory` (a new in-memory database when it is empty) in place
  // of the current database, as a .open at `where` asks.
  Next openDatabase(const std::string& directory, Position where);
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

  Connection& connected;
  ShellOutput& out;
  bool bail;
  bool interactive;
  bool failed = false;
  ShellSettings settings;
  PrintTarget printed;
  // The lines of the session's inputs.
  Reading typed;
};

}  // namespace minidb::shell
