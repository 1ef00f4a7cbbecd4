// Running the shell's inputs: each line read is handed to a LineHandler,
// which carries it out (execute mode) or reports it through the statement
// interpreter (report mode).
#pragma once

#include <string>
#include <vector>

#include "shell/InputFile.h"
#include "shell/ShellOutput.h"

namespace minidb {
class DBEngine;
}

namespace minidb::shell {

// Why the reading ended.
enum class SessionEnd {
  kDone,          // after an EXIT statement or at the end of the last input
  kStopped,       // a stop signal came (see receivedStopSignal in Signals.h)
  kReadFailed,    // an input could not be read to its end
  kOutputFailed,  // standard output could not be written (output.writeError())
  kOutOfMemory,   // memory ran out while a line was read, logged or run
};

// What the session does with each line it reads.
class LineHandler {
 public:
  enum class Outcome {
    kGoOn,          // read the next line
    kEnd,           // the session ends here (EXIT, or a failure with --bail)
    kStopped,       // a stop signal ended a reading the line started
    kOutputFailed,  // standard output could not be written
  };

  virtual ~LineHandler() = default;

  // Handles `line`, the `lineNumber`th line of `input` (counted from 1). May
  // throw std::bad_alloc, which ends the session as kOutOfMemory.
  virtual Outcome handle(std::string line, const InputFile& input, long lineNumber) = 0;

  // Whether the next line goes on with a statement begun before: the prompt
  // then asks for more.
  virtual bool continuesStatement() const { return false; }
  // Ctrl-C at the prompt for more: the unfinished statement is dropped.
  virtual void dropUnfinished() {}
  // `input` has ended (kGoOn or kEnd only).
  virtual Outcome endOfInput(const InputFile& /*input*/) { return Outcome::kGoOn; }
};

// Hands each line of `inputs`, in order, to `handler` (and the end of each
// input), and stops when it says so, at the end of the last input, or at the first of the other
// ends above. With `prompt`, standard input is read as a terminal at which someone types
// (openTerminalLines in EditedLines.h). A failed read and exhausted memory are reported on standard
// error, after what was printed, with the input's name and for memory the line's number; a failed
// write is left to the caller, whose output comes last.
SessionEnd runInputs(const std::vector<InputFile>& inputs, LineHandler& handler,
                     ShellOutput& output, bool prompt);

// runInputs with every line handed to the statement interpreter with
// `engine`, which logs and reports it; an EXIT statement ends the session.
SessionEnd runInputs(const std::vector<InputFile>& inputs, DBEngine& engine, ShellOutput& output,
                     bool prompt);

}  // namespace minidb::shell
