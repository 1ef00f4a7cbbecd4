// What the shell's command line asks for: `minidb-shell [--report] [--bail]
// [--help] [--version] [--] [FILE ...]`.
#pragma once

#include <string>
#include <vector>

namespace minidb::shell {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };

  Action action = Action::kRun;
  // The inputs in the order given; "-" is standard input. Empty when none was
  // named, which means standard input.
  std::vector<std::string> files;
  // --report: the lines go to the statement interpreter, which reports what
  // it reads, instead of being carried out.
  bool report = false;
  // --bail: carrying out ends at the first statement that fails.
  bool bail = false;
  // For kUsageError: what was wrong, in one line.
  std::string error;
};

// Reads the arguments after the program name. Options are taken wherever
// they stand, in order, until "--"; the first --help or --version decides the
// action. Every other word, and every word after "--", is a FILE.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
extern const char* const kUsage;

}  // namespace minidb::shell
