#include "shell/Session.h"

#include <cstring>
#include <iostream>
#include <utility>

#include "interpreter/Parserv4.h"
#include "shell/LineReader.h"

namespace minidb::shell {

namespace {

enum class InputEnd { kExhausted, kExit, kReadFailed };

InputEnd runInput(const InputFile& input, DBEngine& engine, Prompt* prompt) {
  LineReader reader(input.getDescriptor());
  // Whoever reads a terminal must see what the last line printed.
  bool flushBeforeReading = input.isTerminal();
  std::string line;
  while (true) {
    if (prompt != nullptr) {
      prompt->show();
    } else if (flushBeforeReading) {
      std::cout.flush();
    }
    if (!reader.nextLine(line)) break;
    bool isExit = isExitStatement(line);
    parse(std::move(line), engine);
    if (isExit) {
      reader.giveBackUnread();
      return InputEnd::kExit;
    }
  }
  if (prompt != nullptr) prompt->inputEnded();
  if (reader.readError() == 0) return InputEnd::kExhausted;
  std::cout.flush();
  std::cerr << "minidb-shell: cannot read " << input.getName() << ": "
            << std::strerror(reader.readError()) << std::endl;
  return InputEnd::kReadFailed;
}

}  // namespace

bool isExitStatement(const std::string& line) {
  TokenList tokens = splitTokens(line);
  return !tokens.empty() && tokens.front() == "EXIT" && tokens.back() == ";";
}

bool runInputs(const std::vector<InputFile>& inputs, DBEngine& engine, Prompt* prompt) {
  for (const InputFile& input : inputs) {
    InputEnd end = runInput(input, engine, prompt);
    if (end == InputEnd::kExit) return true;
    if (end == InputEnd::kReadFailed) return false;
  }
  return true;
}

}  // namespace minidb::shell
