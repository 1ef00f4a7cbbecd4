#include "shell/CommandLine.h"

namespace minidb::shell {

const char* const kUsage =
    "Usage: minidb-shell [--report] [--bail] [FILE ...]\n"
    "Carries out every statement of each FILE, in order, against one in-memory\n"
    "database. A statement ends at its \";\" and may span lines. SHOW prints a\n"
    "table (or another mode, see .mode), other statements print nothing when they\n"
    "succeed, and a refused one prints FILE:LINE: Error: ... on standard error.\n"
    "Lines starting with \".\" are shell commands (.help lists them). \"-\" stands\n"
    "for standard input, which is also read when no FILE is named; at a terminal\n"
    "the shell prompts with \"minidb> \" (\"   ...> \" inside a statement). Reading\n"
    "stops after an EXIT statement, at the end of the last input, on SIGTERM, SIGHUP\n"
    "or SIGINT (at a prompt, SIGINT drops what is being typed and stops a statement\n"
    "that runs), or when a read, a write or memory fails; then every line read is\n"
    "written to savefile.txt in the working directory, so that handing that file\n"
    "to the shell replays the session.\n"
    "\n"
    "  --report   hand each line to the statement interpreter instead, which prints\n"
    "             its tokens and what it would pass on, and carries nothing out\n"
    "  --bail     stop at the first statement that fails\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status, the first that applies: 128 plus the signal's number when a signal\n"
    "ended the reading; 2 for a usage error, a FILE that cannot be opened or read, a\n"
    "failed write to standard output or exhausted memory; 1 when a statement failed\n"
    "or savefile.txt could not be written; 0 otherwise.\n";

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      commandLine.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--report") {
      commandLine.report = true;
    } else if (argument == "--bail") {
      commandLine.bail = true;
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
