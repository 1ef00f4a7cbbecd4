// minidb-shell: runs statement lines from files or standard input through
// the interpreter on one engine, then saves the command log.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "shell/CommandLine.h"
#include "shell/InputFile.h"
#include "shell/Session.h"
#include "shell/ShellOutput.h"
#include "shell/Signals.h"

namespace {

// The exit statuses, of which the first that applies is given: 128 plus the
// number of a signal that ended the reading, then these.
constexpr int kSignalBase = 128;
constexpr int kBadUsageOrInputOrOutput = 2;
constexpr int kSaveFailed = 1;

int run(int argc, char** argv) {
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
      return kBadUsageOrInputOrOutput;
    case CommandLine::Action::kRun:
      break;
  }
  installSignalHandlers();

  // Only someone typing at a terminal is prompted; a named "-" is a script.
  bool interactive = commandLine.files.empty() && ::isatty(STDIN_FILENO) == 1;
  if (commandLine.files.empty()) commandLine.files.push_back("-");

  // Every input is opened before the first line runs.
  std::vector<InputFile> inputs;
  for (const std::string& name : commandLine.files) {
    inputs.push_back(InputFile::open(name));
    if (!inputs.back().isOpen()) {
      std::cerr << "minidb-shell: cannot open " << name << ": " << inputs.back().getError() << "\n";
      return kBadUsageOrInputOrOutput;
    }
  }

  // A terminal shows each line as the interpreter ends it; a file or a pipe
  // gets the output in large blocks.
  ShellOutput output(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1);

  minidb::DBEngine engine;
  SessionEnd end = runInputs(inputs, engine, output, interactive);
  // Whatever ended the reading, the lines run so far are saved.
  output.flush();
  bool saved = engine.save();
  output.flush();
  if (output.writeError() != 0) {
    std::cerr << "minidb-shell: cannot write standard output: "
              << std::strerror(output.writeError()) << std::endl;
  }

  if (end == SessionEnd::kStopped) return kSignalBase + receivedStopSignal();
  if (end != SessionEnd::kDone || output.writeError() != 0) return kBadUsageOrInputOrOutput;
  return saved ? 0 : kSaveFailed;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "minidb-shell: out of memory" << std::endl;
    return kBadUsageOrInputOrOutput;
  }
}
