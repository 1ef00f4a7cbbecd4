#include "shell/Session.h"

#include <cstring>
#include <iostream>
#include <utility>

#include "interpreter/Parserv4.h"
#include "shell/LineReader.h"

namespace minidb::shell {

namespace {

constexpr const char* kPrompt = "minidb> ";

enum class InputEnd { kExhausted, kExit, kReadFailed };

void showPrompt(ShellOutput& output) {
  if (output.isLineOpen()) std::cout << '\n';
  std::cout << kPrompt;
  output.flush();
  // The user's Enter will end the prompt's line.
  output.lineEnded();
}

InputEnd runInput(const InputFile& input, DBEngine& engine, ShellOutput& output, bool prompt) {
  LineReader reader(input.getDescriptor());
  // Whoever types at a terminal must first see what the last line printed.
  bool flushBeforeReading = input.isTerminal();
  std::string line;
  while (true) {
    if (prompt) showPrompt(output);
    if (flushBeforeReading) output.flush();
    if (!reader.nextLine(line)) break;
    bool isExit = isExitStatement(line);
    parse(std::move(line), engine);
    if (isExit) {
      reader.giveBackUnread();
      return InputEnd::kExit;
    }
  }
  // The end of input was typed at the prompt, whose line is still open.
  if (prompt) std::cout << '\n';
  if (reader.readError() == 0) return InputEnd::kExhausted;
  output.flush();
  std::cerr << "minidb-shell: cannot read " << input.getName() << ": "
            << std::strerror(reader.readError()) << std::endl;
  return InputEnd::kReadFailed;
}

}  // namespace

bool isExitStatement(const std::string& line) {
  TokenList tokens = splitTokens(line);
  return !tokens.empty() && tokens.front() == "EXIT" && tokens.back() == ";";
}

bool runInputs(const std::vector<InputFile>& inputs, DBEngine& engine, ShellOutput& output,
               bool prompt) {
  for (const InputFile& input : inputs) {
    InputEnd end = runInput(input, engine, output, prompt);
    if (end == InputEnd::kExit) return true;
    if (end == InputEnd::kReadFailed) return false;
  }
  return true;
}

}  // namespace minidb::shell
