// minidb-shell: carries out statement lines from files, command texts or
// standard input on one database (or, with --report, hands them to the
// interpreter on one engine and saves its command log), then writes the
// session's log where --log asks.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/Database.h"
#include "engine/DBEngine.h"
#include "shell/CommandLine.h"
#include "shell/Connection.h"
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

// How errors name the lines of a -c TEXT.
constexpr const char* kCommandInputName = "-c";

// The line an execute-mode session at a terminal starts with.
constexpr const char* kInMemoryBanner =
    "Connected to an in-memory database: minidb-shell DIR or .save DIR keeps the data.";
constexpr const char* kDatabaseBanner = "Connected to the database ";

// Said when the session ends with a transaction open, which the close rolls
// back.
constexpr const char* kRolledBack =
    "minidb-shell: the session ended inside a transaction, which was rolled back";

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

// Writes the session's log to `path`, whatever ended the session. False,
// with the reason on standard error, when it cannot be written.
bool writeLog(const minidb::shell::Connection& connection, const std::string& path) {
  std::string reason;
  if (connection.saveLog(path, reason)) return true;
  std::cerr << "minidb-shell: cannot save " << path << ": " << reason << std::endl;
  return false;
}

// The database directory the command line names, or a new in-memory
// database; null, with the reason on standard error, when it cannot be
// opened. What the open has to say goes to standard error too.
std::unique_ptr<minidb::Database> openDatabase(const std::optional<std::string>& directory) {
  if (!directory) return std::make_unique<minidb::Database>();
  minidb::OpenedDatabase opened = minidb::Database::open(*directory);
  if (!opened.database) {
    std::cerr << "minidb-shell: " << opened.error << std::endl;
    return nullptr;
  }
  if (!opened.notice.empty()) std::cerr << "minidb-shell: " << opened.notice << std::endl;
  return std::move(opened.database);
}

// Ends the session's database: a transaction left open is rolled back, and
// said so, and a directory gets its last checkpoint. False, with the reason
// on standard error, when that could not be written.
bool closeDatabase(minidb::shell::Connection& connection) {
  if (connection.database().inTransaction()) std::cerr << kRolledBack << std::endl;
  const std::string error = connection.close();
  if (error.empty()) return true;
  std::cerr << "minidb-shell: " << error << std::endl;
  return false;
}

Outcome execute(const minidb::shell::CommandLine& commandLine,
                std::unique_ptr<minidb::Database> database,
                const std::vector<minidb::shell::InputFile>& inputs,
                minidb::shell::ShellOutput& output, bool interactive) {
  // Only a session asked to write its log keeps one.
  minidb::shell::Connection connection(std::move(database), commandLine.logFile
                                                                ? minidb::CommandLogging::kKept
                                                                : minidb::CommandLogging::kNone);
  if (interactive) {
    const std::string directory = connection.database().directory();
    if (directory.empty()) {
      std::cout << kInMemoryBanner << '\n';
    } else {
      std::cout << kDatabaseBanner << directory << ".\n";
    }
  }
  minidb::shell::ExecutedLines lines(connection, output, commandLine.bail, interactive);
  minidb::shell::SessionEnd end = runInputs(inputs, lines, output, interactive);
  lines.endSession();
  bool printed = lines.closeOutput();
  output.flush();
  bool closed = closeDatabase(connection);
  bool saved = !commandLine.logFile || writeLog(connection, *commandLine.logFile);
  return {end, lines.anyFailed(), saved && printed && closed};
}

// Opens the inputs the command line names, in order, or standard input
// when it names none; false, with the reason on standard error, at the
// first that cannot be opened.
bool openInputs(const minidb::shell::CommandLine& commandLine,
                std::vector<minidb::shell::InputFile>& inputs) {
  using minidb::shell::InputArgument;
  using minidb::shell::InputFile;
  if (commandLine.inputs.empty()) {
    inputs.push_back(InputFile::open("-"));
  } else {
    for (const InputArgument& input : commandLine.inputs) {
      inputs.push_back(input.kind == InputArgument::Kind::kFile
                           ? InputFile::open(input.text)
                           : InputFile::ofText(kCommandInputName, input.text));
      if (!inputs.back().isOpen()) break;
    }
  }
  if (inputs.back().isOpen()) return true;
  std::cerr << "minidb-shell: cannot open " << inputs.back().getName() << ": "
            << inputs.back().getError() << "\n";
  return false;
}

int run(int argc, char** argv) {
  using namespace minidb::shell;
  CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (commandLine.action == CommandLine::Action::kRun && commandLine.database) {
    std::string error = databaseArgumentError(*commandLine.database);
    if (!error.empty()) {
      commandLine.action = CommandLine::Action::kUsageError;
      commandLine.error = std::move(error);
    }
  }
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
  bool interactive = commandLine.inputs.empty() && ::isatty(STDIN_FILENO) == 1;

  // Every input is opened before the first line runs.
  std::vector<InputFile> inputs;
  if (!openInputs(commandLine, inputs)) return kBadUsageOrInputOrOutput;
  // Report mode carries nothing out, and so opens no database.
  std::unique_ptr<minidb::Database> database;
  if (!commandLine.report) {
    database = openDatabase(commandLine.database);
    if (!database) return kBadUsageOrInputOrOutput;
  }

  // A terminal shows each line as the interpreter ends it; a file or a pipe
  // gets the output in large blocks.
  ShellOutput output(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1, interactive);

  Outcome outcome = commandLine.report
                        ? report(inputs, output, interactive)
                        : execute(commandLine, std::move(database), inputs, output, interactive);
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
