#include "shell/LineSource.h"

#include <signal.h>

#include <iostream>

#include "shell/Signals.h"

namespace minidb::shell {

LineSource::Next ScriptLines::nextLine(std::string& line) {
  line.clear();
  while (true) {
    // A signal that came while the last line ran ends the reading here.
    if (receivedStopSignal() != 0) return Next::kStopped;
    switch (reader.nextLine(line)) {
      case LineReader::Result::kLine:
        return Next::kLine;
      case LineReader::Result::kEnd:
        return Next::kEnd;
      case LineReader::Result::kFailed:
        return Next::kFailed;
      case LineReader::Result::kInterrupted:
        break;
    }
  }
}

LineSource::Next TerminalLines::nextLine(std::string& line) {
  line.clear();
  // Ctrl-C while the last line ran: the terminal has already dropped what
  // was typed ahead, and the prompt is the fresh start.
  takeBackInterrupt();
  showPrompt();
  while (true) {
    switch (reader.nextLine(line)) {
      case LineReader::Result::kLine:
        return Next::kLine;
      case LineReader::Result::kEnd:
        std::cout << '\n';
        return Next::kEnd;
      case LineReader::Result::kFailed:
        std::cout << '\n';
        return Next::kFailed;
      case LineReader::Result::kInterrupted:
        break;
    }
    if (receivedStopSignal() != SIGINT) {
      if (receivedStopSignal() != 0) return Next::kStopped;
      continue;
    }
    // Ctrl-C: the line typed so far is gone, and the terminal's echo of it
    // left the prompt's line open.
    takeBackInterrupt();
    line.clear();
    std::cout << '\n';
    if (continuing) return Next::kDropped;
    showPrompt();
  }
}

void TerminalLines::showPrompt() {
  if (output.isLineOpen()) std::cout << '\n';
  std::cout << prompt();
  output.flush();
  // The user's Enter will end the prompt's line.
  output.lineEnded();
}

}  // namespace minidb::shell
