#include "shell/ExecutedLines.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "database/Database.h"
#include "shell/InputFile.h"
#include "shell/LineSource.h"
#include "shell/Signals.h"
#include "types/Interruption.h"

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
      // Refused already, and --bail lets the session go on: the prompt
      // takes the interrupt back before it reads again.
      return Outcome::kGoOn;
    case Next::kStopped:
      return Outcome::kStopped;
    case Next::kOutputFailed:
      return Outcome::kOutputFailed;
  }
  return Outcome::kGoOn;
}

ExecutedLines::Next ExecutedLines::carryOut(const std::string& line, Position where, int depth) {
  Next next =
      isCommand(line) ? carryOutCommand(line, where, depth) : carryOutStatement(line, where);
  // What a .once named is written once the statement or command after it
  // has printed.
  std::string error;
  if (!printed.finishedOne(depth, error)) {
    Next refusal = refuse(where, error);
    if (next == Next::kGoOn) next = refusal;
  }
  return next;
}

ExecutedLines::Next ExecutedLines::carryOutCommand(const std::string& line, Position where,
                                                   int depth) {
  // What the lines before printed goes first: `.export r /dev/stdout`
  // writes straight into standard output.
  out.flush();
  CommandResult command = runShellCommand(line, db, settings);
  // Interrupted at the prompt, the command is refused; otherwise the
  // signal ends the session.
  if (command.interrupted && stopped() == Next::kStopped) return Next::kStopped;
  if (!command.succeeded) {
    Next next = refuse(where, command.error);
    return command.interrupted || interruptRequested() ? stopped() : next;
  }
  printed.print(command.printed);
  for (const std::string& warning : command.warnings) report(where, "warning: " + warning);
  if (!command.notices.empty()) {
    out.flush();
    std::cerr << command.notices << std::flush;
  }
  if (command.switchOutput) {
    std::string error;
    if (!printed.switchTo(command.switchOutput->path, command.switchOutput->once, depth, error)) {
      return refuse(where, error);
    }
  }
  if (command.exit) return Next::kExit;
  if (command.fileToRead.empty()) return Next::kGoOn;
  if (depth == kDeepestRead) {
    return refuse(where, ".read goes at most " + std::to_string(kDeepestRead) + " files deep");
  }
  Next next = readFile(command.fileToRead, where, depth + 1);
  // Ctrl-C abandons the .read typed at the prompt, and those it runs: said
  // once, of the one typed.
  if (next == Next::kInterrupted && depth == 0) refuse(where, ".read interrupted");
  return next;
}

ExecutedLines::Next ExecutedLines::carryOutStatement(const std::string& line, Position where) {
  const auto start = std::chrono::steady_clock::now();
  ExecuteResult result = db.executeUnlogged(line);
  Next next = result.exit ? Next::kExit : Next::kGoOn;
  if (!result.succeeded) {
    Next refusal = refuse(where, result.error);
    if (interruptRequested()) return stopped();
    if (refusal != Next::kGoOn) next = refusal;
  } else if (result.shown) {
    const InterruptibleSection interruptible;
    try {
      printed.printRelation(*result.shown, settings.output);
    } catch (const std::bad_alloc&) {
      next = refuse(where, "out of memory");
    } catch (const Interrupted&) {
      refuse(where, "interrupted");
      return stopped();
    }
  }
  if (settings.timer) {
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    char text[64];
    std::snprintf(text, sizeof text, "Time: %.3f ms\n", took.count());
    out.flush();
    std::cerr << text << std::flush;
  }
  return next;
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

bool ExecutedLines::closeOutput() {
  std::string error;
  if (printed.close(error)) return true;
  out.flush();
  std::cerr << "minidb-shell: " << error << std::endl;
  return false;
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
