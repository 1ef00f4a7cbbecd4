/*
 * Feeds the lines of the inputs, in order, to a handler until something ends the session. For each
 * input, runInput picks the line source and reports failed reads and exhausted memory, while
 * readLines loops over flushing, checking the output, reading and handling. The InputEnd they
 * return tells runInputs whether to go on to the next input or which SessionEnd to give its
 * caller. The overload taking an engine runs the same loop with a handler that passes lines to the
 * interpreter.
 */
#include "shell/Session.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "interpreter/Parserv4.h"
#include "shell/EditedLines.h"
#include "shell/LineSource.h"

namespace minidb::shell {

namespace {

// kExhausted and kExit can both end as SessionEnd::kDone, but only kExhausted lets the next input
// run.
enum class InputEnd { kExhausted, kExit, kStopped, kReadFailed, kOutputFailed, kOutOfMemory };

// The report: the interpreter logs each line and prints what it reads.
class ReportedLines : public LineHandler {
 public:
  explicit ReportedLines(DBEngine& reportingEngine) : engine(reportingEngine) {}

  Outcome handle(std::string line, const InputFile&, long) override {
    return parseReportingExit(std::move(line), engine) ? Outcome::kEnd : Outcome::kGoOn;
  }

 private:
  DBEngine& engine;
};

// The line count is the caller's variable, so that it still names the current line after an
// exception has unwound this loop.
InputEnd readLines(const InputFile& input, LineSource& source, LineHandler& handler,
                   ShellOutput& output, long& lineNumber) {
  // Whoever types at a terminal must first see what the last line printed.
  bool flushBeforeReading = input.isTerminal();
  std::string line;
  while (true) {
    if (flushBeforeReading) output.flush();
    if (output.writeError() != 0) return InputEnd::kOutputFailed;
    ++lineNumber;
    source.askForMore(handler.continuesStatement());
    switch (source.nextLine(line)) {
      case LineSource::Next::kLine:
        break;
      case LineSource::Next::kDropped:
        handler.dropUnfinished();
        // The count was raised before the read, which gave no line: it goes from 5 to 6 and back,
        // and the next line typed is 6.
        --lineNumber;
        continue;
      case LineSource::Next::kEnd:
        return handler.endOfInput(input) == LineHandler::Outcome::kEnd ? InputEnd::kExit
                                                                       : InputEnd::kExhausted;
      case LineSource::Next::kStopped:
        return InputEnd::kStopped;
      case LineSource::Next::kFailed:
        return InputEnd::kReadFailed;
    }
    switch (handler.handle(std::move(line), input, lineNumber)) {
      case LineHandler::Outcome::kGoOn:
        break;
      case LineHandler::Outcome::kEnd:
        // The reader buffers past the line that ended the session; a seekable input is moved back
        // so that its next reader starts right after that line.
        source.giveBackUnread();
        return InputEnd::kExit;
      case LineHandler::Outcome::kStopped:
        return InputEnd::kStopped;
      case LineHandler::Outcome::kOutputFailed:
        return InputEnd::kOutputFailed;
    }
  }
}

InputEnd runInput(const InputFile& input, LineHandler& handler, ShellOutput& output, bool prompt) {
  long lineNumber = 0;
  // An exception skips the assignment below, so this value is what the bad_alloc path returns.
  InputEnd end = InputEnd::kOutOfMemory;
  try {
    std::unique_ptr<LineSource> source;
    if (prompt) {
      source = openTerminalLines(input.getDescriptor(), output);
    } else {
      source = std::make_unique<ScriptLines>(input.getDescriptor());
    }
    end = readLines(input, *source, handler, output, lineNumber);
    if (end == InputEnd::kReadFailed) {
      output.flush();
      std::cerr << "minidb-shell: cannot read " << input.getName() << ": "
                << std::strerror(source->readError()) << std::endl;
    }
  } catch (const std::bad_alloc&) {
    // The line that did not fit is gone with readLines' frame; what the log
    // holds is all that was run.
    output.flush();
    std::cerr << "minidb-shell: " << input.getName() << ":" << lineNumber << ": out of memory"
              << std::endl;
  }
  return end;
}

}  // namespace

SessionEnd runInputs(const std::vector<InputFile>& inputs, LineHandler& handler,
                     ShellOutput& output, bool prompt) {
  for (const InputFile& input : inputs) {
    switch (runInput(input, handler, output, prompt)) {
      case InputEnd::kExhausted:
        continue;
      case InputEnd::kExit:
        return SessionEnd::kDone;
      case InputEnd::kStopped:
        return SessionEnd::kStopped;
      case InputEnd::kReadFailed:
        return SessionEnd::kReadFailed;
      case InputEnd::kOutputFailed:
        return SessionEnd::kOutputFailed;
      case InputEnd::kOutOfMemory:
        return SessionEnd::kOutOfMemory;
    }
  }
  return SessionEnd::kDone;
}

SessionEnd runInputs(const std::vector<InputFile>& inputs, DBEngine& engine, ShellOutput& output,
                     bool prompt) {
  ReportedLines reported(engine);
  return runInputs(inputs, reported, output, prompt);
}

}  // namespace minidb::shell
