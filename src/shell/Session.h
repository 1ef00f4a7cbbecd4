// Running the shell's inputs through the interpreter.
#pragma once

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

// Hands each line of `inputs`, in order, to the interpreter with `engine`,
// and stops after an EXIT statement, at the end of the last input, or at the
// first of the other ends above. With `prompt`, standard input is read as a
// terminal at which someone types (openTerminalLines in EditedLines.h). A failed
// read and exhausted memory are reported on standard error, after what was
// printed, with the input's name and for memory the line's number; a failed
// write is left to the caller, whose output comes last.
SessionEnd runInputs(const std::vector<InputFile>& inputs, DBEngine& engine, ShellOutput& output,
                     bool prompt);

}  // namespace minidb::shell
