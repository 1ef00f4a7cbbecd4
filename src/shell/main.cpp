// minidb-shell: carries out statement lines from files or standard input on
// one database (or, with --report, hands them to the interpreter on one
// engine), then saves the command log.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "database/Database.h"
#include "engine/DBEngine.h"
#include "shell/CommandLine.h"
#include "shell/ExecutedLines.h"
#include "shell/InputFile.h"
#include "shell/Session.h"
#include "shell/ShellOutput.h"
#include "shell/Signals.h"

namespace {

// The exit statuses, of which the first that applies is given: 128 plus the
// number of a signal that ended the reading, then these.
constexpr int kSignalBase = 128;
constexpr int kBadUsageOrInputOrOutput = 2;
constexpr int kStatementOrSaveFailed = 1;

constexpr const char* kSaveFile = "savefile.txt";

// What a session came to, for the exit status.
struct Outcome {
  minidb::shell::SessionEnd end;
  bool statementFailed;
  bool saved;
};

// Report mode: the interpreter reports each line, and a failed save is its
// message on standard output.
Outcome report(const std::vector<minidb::shell::InputFile>& inputs,
               minidb::shell::ShellOutput& output, bool interactive) {
  minidb::DBEngine engine;
  minidb::shell::SessionEnd end = runInputs(inputs, engine, output, interactive);
  // Whatever ended the reading, the lines run so far are saved.
  output.flush();
  bool saved = engine.save();
  return {end, false, saved};
}

Outcome execute(const std::vector<minidb::shell::InputFile>& inputs,
                minidb::shell::ShellOutput& output, bool interactive, bool bail) {
  minidb::Database database(minidb::CommandLogging::kKept);
  minidb::shell::ExecutedLines lines(database, output, bail, interactive);
  minidb::shell::SessionEnd end = runInputs(inputs, lines, output, interactive);
  lines.endSession();
  bool printed = lines.closeOutput();
  output.flush();
  std::string reason;
  bool saved = database.saveLog(kSaveFile, reason);
  if (!saved) std::cerr << "minidb-shell: cannot save " << kSaveFile << ": " << reason << std::endl;
  return {end, lines.anyFailed(), saved && printed};
}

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
  ShellOutput output(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1, interactive);

  Outcome outcome = commandLine.report ? report(inputs, output, interactive)
                                       : execute(inputs, output, interactive, commandLine.bail);
  output.flush();
  if (output.writeError() != 0) {
    std::cerr << "minidb-shell: cannot write standard output: "
              << std::strerror(output.writeError()) << std::endl;
  }

  if (outcome.end == SessionEnd::kStopped) return kSignalBase + receivedStopSignal();
  if (outcome.end != SessionEnd::kDone || output.writeError() != 0) {
    return kBadUsageOrInputOrOutput;
  }
  return outcome.statementFailed || !outcome.saved ? kStatementOrSaveFailed : 0;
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
