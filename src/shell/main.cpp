// minidb-shell: runs statement lines from files or standard input through
// the interpreter on one engine, then saves the command log.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "shell/CommandLine.h"
#include "shell/InputFile.h"
#include "shell/Session.h"
#include "shell/ShellOutput.h"

namespace {

constexpr int kSaveFailed = 1;
constexpr int kBadUsageOrInput = 2;

}  // namespace

int main(int argc, char** argv) {
  using namespace minidb::shell;
  CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (commandLine.action) {
    case CommandLine::Action::kHelp:
      std::cout << kUsage;
      return 0;
    case CommandLine::Action::kVersion:
      std::cout << "minidb-shell " << MINIDB_VERSION << "\n";
      return 0;
    case CommandLine::Action::kUsageError:
      std::cerr << "minidb-shell: " << commandLine.error << "\n";
      return kBadUsageOrInput;
    case CommandLine::Action::kRun:
      break;
  }

  // Only someone typing at a terminal is prompted; a named "-" is a script.
  bool interactive = commandLine.files.empty() && ::isatty(STDIN_FILENO) == 1;
  if (commandLine.files.empty()) commandLine.files.push_back("-");

  // Every input is opened before the first line runs.
  std::vector<InputFile> inputs;
  for (const std::string& name : commandLine.files) {
    inputs.push_back(InputFile::open(name));
    if (!inputs.back().isOpen()) {
      std::cerr << "minidb-shell: cannot open " << name << ": " << inputs.back().getError() << "\n";
      return kBadUsageOrInput;
    }
  }

  // A terminal shows each line as the interpreter ends it; a file or a pipe
  // gets the output in large blocks.
  ShellOutput output(::isatty(STDOUT_FILENO) == 1);

  minidb::DBEngine engine;
  bool readAll = runInputs(inputs, engine, output, interactive);
  if (!engine.save()) return kSaveFailed;
  return readAll ? 0 : kBadUsageOrInput;
}
