#include "shell/ExecutedLines.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "database/Database.h"
#include "grammar/Tokens.h"
#include "shell/Connection.h"
#include "shell/InputFile.h"
#include "shell/LineSource.h"
#include "shell/Signals.h"
#include "types/Interruption.h"

namespace minidb::shell {

namespace {

bool isBlank(std::string_view text) {
  return text.find_first_not_of(kWhitespace) == std::string_view::npos;
}

}  // namespace

ExecutedLines::ExecutedLines(Connection& connection, ShellOutput& output, bool stopAtFailure,
                             bool prompting)
    : connected(connection), out(output), bail(stopAtFailure), interactive(prompting) {}

LineHandler::Outcome ExecutedLines::handle(std::string line, const InputFile& input,
                                           long lineNumber) {
  const Position where{&input, nullptr, lineNumber};
  const Next next = takeLine(typed, line, where, 0);
  // The session may end here, inside a statement begun on this line.
  if (next != Next::kGoOn) keepWhatRan(typed);
  switch (next) {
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

void ExecutedLines::dropUnfinished() {
  typed.splitter.dropUnfinished();
  keepWhatRan(typed);
}

LineHandler::Outcome ExecutedLines::endOfInput(const InputFile& input) {
  const Next next = finishReading(typed, Position{&input, nullptr, 0});
  return next == Next::kBail ? Outcome::kEnd : Outcome::kGoOn;
}

ExecutedLines::Next ExecutedLines::finishReading(Reading& reading, Position at) {
  long start = 0;
  if (reading.splitter.finish(start)) return Next::kGoOn;
  keepWhatRan(reading);
  at.number = start;
  return refuse(at, std::string(kUnfinishedStatement));
}

ExecutedLines::Next ExecutedLines::takeLine(Reading& reading, const std::string& line,
                                            Position where, int depth) {
  reading.splitter.addLine(line, where.number, reading.pieces);
  const bool command =
      !reading.pieces.empty() && reading.pieces.front().kind == InputPiece::Kind::kCommand;
  // A command is logged once it has run, as what it turned out to be.
  if (!command) logStatementLine(reading, line, where.number, depth);
  for (const InputPiece& piece : reading.pieces) {
    const Next next = carryOut(piece, Position{where.input, where.file, piece.line}, depth);
    if (next != Next::kGoOn) return next;
  }
  return Next::kGoOn;
}

void ExecutedLines::logStatementLine(Reading& reading, const std::string& line, long number,
                                     int depth) {
  // Memory running out here ends the session, the log so far intact.
  auto logHeld = [&] {
    for (std::string& held : reading.held) connected.log(std::move(held));
    reading.held.clear();
  };
  // EXIT ends a file that .read runs: the log goes on with the lines after
  // the .read, and so holds neither the EXIT nor what follows it.
  if (depth > 0) {
    for (const InputPiece& piece : reading.pieces) {
      if (!piece.exits) continue;
      if (piece.line != number) return keepWhatRan(reading);
      logHeld();
      const std::string_view before = std::string_view(line).substr(0, piece.column);
      if (!isBlank(before)) connected.log(std::string(before));
      return;
    }
  }
  if (!reading.splitter.inStatement()) {
    logHeld();
    connected.log(line);
  } else if (reading.splitter.unfinishedLine() == number) {
    logHeld();
    reading.held.push_back(line);
    reading.heldStart = reading.splitter.unfinishedColumn();
  } else {
    reading.held.push_back(line);
  }
}

void ExecutedLines::keepWhatRan(Reading& reading) {
  if (reading.held.empty()) return;
  const std::string& first = reading.held.front();
  if (!isBlank(std::string_view(first).substr(0, reading.heldStart))) {
    connected.log(first.substr(0, reading.heldStart));
  }
  reading.held.clear();
}

void ExecutedLines::endSession() { keepWhatRan(typed); }

ExecutedLines::Next ExecutedLines::carryOut(const InputPiece& piece, Position where, int depth) {
  Next next = piece.kind == InputPiece::Kind::kCommand
                  ? carryOutCommand(std::string(piece.text), where, depth)
                  : carryOutStatement(piece.text, where);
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
  settings.outputPath = printed.target();
  CommandResult command = runShellCommand(line, connected.database(), settings);
  // A .read is logged as the lines it runs; a .quit in a file that .read
  // runs ends that file, and is left out of the log as an EXIT there is.
  if (command.fileToRead.empty() && !(command.exit && depth > 0)) connected.log(line);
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
  if (command.databaseToOpen) return openDatabase(*command.databaseToOpen, where);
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

ExecutedLines::Next ExecutedLines::carryOutStatement(std::string_view statement, Position where) {
  const auto start = std::chrono::steady_clock::now();
  ExecuteResult result = connected.database().execute(statement);
  Next next = result.exit ? Next::kExit : Next::kGoOn;
  if (!result.notices.empty()) {
    out.flush();
    for (const std::string& notice : result.notices) std::cerr << notice << '\n';
    std::cerr << std::flush;
  }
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

ExecutedLines::Next ExecutedLines::openDatabase(const std::string& directory, Position where) {
  std::string notice;
  std::string closeError;
  std::string error = connected.open(directory, notice, closeError);
  if (!error.empty()) return refuse(where, error);
  if (!notice.empty()) report(where, "warning: " + notice);
  if (!closeError.empty()) return refuse(where, closeError);
  return Next::kGoOn;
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
  Reading reading;
  std::string line;
  for (long lineNumber = 1;; ++lineNumber) {
    if (out.writeError() != 0) return Next::kOutputFailed;
    switch (lines.nextLine(line)) {
      case LineSource::Next::kLine:
        break;
      case LineSource::Next::kEnd:
        return finishReading(reading, Position{nullptr, &name, 0});
      case LineSource::Next::kStopped:
        keepWhatRan(reading);
        return stopped();
      case LineSource::Next::kFailed:
        keepWhatRan(reading);
        return refuse(where, "cannot read " + name + ": " + std::strerror(lines.readError()));
      case LineSource::Next::kDropped:
        // Only a prompt drops a statement.
        break;
    }
    const Next next = takeLine(reading, line, Position{nullptr, &name, lineNumber}, depth);
    // The file may end here, inside a statement begun on this line.
    if (next != Next::kGoOn) keepWhatRan(reading);
    switch (next) {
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
