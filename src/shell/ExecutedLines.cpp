#include "shell/ExecutedLines.h"

#include <signal.h>

#include <cstring>
#include <iostream>
#include <new>

#include "database/Database.h"
#include "shell/InputFile.h"
#include "shell/LineSource.h"
#include "shell/Signals.h"

namespace minidb::shell {

namespace {

bool isCommand(const std::string& line) { return !line.empty() && line.front() == '.'; }

}  // namespace

ExecutedLines::ExecutedLines(Database& database, ShellOutput& output, bool stopAtFailure,
                             bool prompting)
    : db(database), out(output), bail(stopAtFailure), interactive(prompting) {}

LineHandler::Outcome ExecutedLines::handle(std::string line, const InputFile& input,
                                           long lineNumber) {
  // Logged before it runs, whatever it is; memory running out here ends the
  // session, the log so far intact.
  db.log(line);
  const Position where{&input, nullptr, lineNumber};
  switch (carryOut(line, where, 0)) {
    case Next::kGoOn:
      return Outcome::kGoOn;
    case Next::kExit:
    case Next::kBail:
      return Outcome::kEnd;
    case Next::kInterrupted:
      // The prompt takes the interrupt back before it reads again.
      return refuse(where, ".read interrupted") == Next::kBail ? Outcome::kEnd : Outcome::kGoOn;
    case Next::kStopped:
      return Outcome::kStopped;
    case Next::kOutputFailed:
      return Outcome::kOutputFailed;
  }
  return Outcome::kGoOn;
}

ExecutedLines::Next ExecutedLines::carryOut(const std::string& line, Position where, int depth) {
  if (isCommand(line)) {
    CommandResult command = runShellCommand(line, db, mode);
    if (!command.succeeded) return refuse(where, command.error);
    std::cout << command.printed;
    for (const std::string& warning : command.warnings) report(where, "warning: " + warning);
    if (command.fileToRead.empty()) return Next::kGoOn;
    if (depth == kDeepestRead) {
      return refuse(where, ".read goes at most " + std::to_string(kDeepestRead) + " files deep");
    }
    return readFile(command.fileToRead, where, depth + 1);
  }

  ExecuteResult result = db.executeUnlogged(line);
  if (!result.succeeded) {
    Next next = refuse(where, result.error);
    return next == Next::kGoOn && result.exit ? Next::kExit : next;
  }
  if (result.shown) {
    try {
      std::cout << formatShown(*result.shown, mode);
    } catch (const std::bad_alloc&) {
      return refuse(where, "out of memory");
    }
  }
  return result.exit ? Next::kExit : Next::kGoOn;
}

ExecutedLines::Next ExecutedLines::readFile(const std::string& name, Position where, int depth) {
  InputFile file = InputFile::open(name);
  if (!file.isOpen()) {
    // Opening a pipe waits for its writer; a stop signal cuts that wait
    // short, and then ends the .read as it would during a read of a line.
    if (receivedStopSignal() != 0) return stopped();
    return refuse(where, "cannot open " + name + ": " + file.getError());
  }
  ScriptLines lines(file.getDescriptor());
  std::string line;
  for (long lineNumber = 1;; ++lineNumber) {
    if (out.writeError() != 0) return Next::kOutputFailed;
    switch (lines.nextLine(line)) {
      case LineSource::Next::kLine:
        break;
      case LineSource::Next::kEnd:
        return Next::kGoOn;
      case LineSource::Next::kStopped:
        return stopped();
      case LineSource::Next::kFailed:
        return refuse(where, "cannot read " + name + ": " + std::strerror(lines.readError()));
    }
    switch (Next next = carryOut(line, Position{nullptr, &name, lineNumber}, depth)) {
      case Next::kGoOn:
        break;
      case Next::kExit:
        return Next::kGoOn;
      case Next::kBail:
      case Next::kInterrupted:
      case Next::kStopped:
      case Next::kOutputFailed:
        return next;
    }
  }
}

ExecutedLines::Next ExecutedLines::stopped() const {
  return interactive && receivedStopSignal() == SIGINT ? Next::kInterrupted : Next::kStopped;
}

ExecutedLines::Next ExecutedLines::refuse(Position where, const std::string& error) {
  failed = true;
  report(where, "Error: " + error);
  return bail ? Next::kBail : Next::kGoOn;
}

void ExecutedLines::report(Position where, const std::string& text) {
  std::string message;
  // A line typed at a terminal needs no position: it was just typed. (The
  // terminal is asked only here, for a refused line, not for every line.)
  if (where.input == nullptr || !where.input->isTerminal()) {
    const std::string& file = where.input != nullptr ? where.input->getName() : *where.file;
    message = file + ":" + std::to_string(where.number) + ": ";
  }
  message += text + "\n";
  // What the lines before printed comes first, also when both streams go to
  // one file; the message is written in one piece.
  out.flush();
  std::cerr << message << std::flush;
}

}  // namespace minidb::shell
