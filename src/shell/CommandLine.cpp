#include "shell/CommandLine.h"

namespace minidb::shell {

const char* const kUsage =
    "Usage: minidb-shell [FILE ...]\n"
    "Runs every line of each FILE, in order, through the minidb statement interpreter\n"
    "and prints what it reports. \"-\" stands for standard input, which is also read\n"
    "when no FILE is named. Reading stops after an EXIT statement, at the end of the\n"
    "last input, on SIGTERM, SIGHUP or SIGINT (at a prompt SIGINT only drops the line\n"
    "being typed), or when a read, a write or memory fails; then every line read is\n"
    "written to savefile.txt in the working directory.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status, the first that applies: 128 plus the signal's number when a signal\n"
    "ended the reading; 2 for a usage error, a FILE that cannot be opened or read, a\n"
    "failed write to standard output or exhausted memory; 1 when savefile.txt could\n"
    "not be written; 0 otherwise.\n";

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      commandLine.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "--version") {
      commandLine.action =
          argument == "--help" ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
      return commandLine;
    } else {
      commandLine.action = CommandLine::Action::kUsageError;
      commandLine.error = "unknown option '" + argument + "' (see minidb-shell --help)";
      return commandLine;
    }
  }
  return commandLine;
}

}  // namespace minidb::shell
