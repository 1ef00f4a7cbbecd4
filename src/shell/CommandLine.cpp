/*
 * Turns the arguments into a CommandLine in one left-to-right pass, then applies the checks that
 * need the whole line: at most one DATABASE, and nothing that --report refuses. Words that are no
 * option are gathered during the pass and judged after it, so options may also follow the
 * DATABASE. The first problem found ends the parse; several of the messages spell out a command to
 * type instead, with file names quoted for a shell. The file system is consulted only to tell a
 * file from a directory.
 */
#include "shell/CommandLine.h"

#include <sys/stat.h>

#include <cstddef>
#include <string_view>
#include <utility>

namespace minidb::shell {

// The header's extern declaration gives this constant pointer external linkage; without it, a
// const at namespace scope would be private to this file.
const char* const kUsage =
    "Usage: minidb-shell [OPTION ...] [DATABASE]\n"
    "Carries out statements against DATABASE, a database directory (created when\n"
    "missing), or without one against an in-memory database. A statement ends at\n"
    "its \";\" and may span lines. SHOW prints a table (or another mode, see .mode),\n"
    "other statements print nothing when they succeed, and a refused one prints\n"
    "FILE:LINE: Error: ... on standard error. Lines starting with \".\" are shell\n"
    "commands (.help lists them). Without -f or -c the lines come from standard\n"
    "input; at a terminal the shell prompts with \"minidb> \" (\"   ...> \" inside a\n"
    "statement). Reading stops after an EXIT statement, at the end of the last\n"
    "input, on SIGTERM, SIGHUP or SIGINT (at a prompt, SIGINT drops what is being\n"
    "typed and stops a statement that runs), or when a read, a write or memory\n"
    "fails.\n"
    "\n"
    "  -f, --file FILE     run FILE's lines (\"-\" is standard input); repeatable\n"
    "  -c, --command TEXT  run TEXT's lines; repeatable, in order with -f\n"
    "  --log FILE          write every line read to FILE when the session ends, so\n"
    "                      that -f FILE replays it\n"
    "  --bail              stop at the first statement that fails\n"
    "  --report            hand each line (from -f files or standard input) to the\n"
    "                      statement interpreter instead, which prints its tokens\n"
    "                      and what it would pass on, carries nothing out, and\n"
    "                      saves the lines to savefile.txt\n"
    "  --help              print this text and exit\n"
    "  --version           print the version and exit\n"
    "  --                  end the options: what follows is the DATABASE\n"
    "\n"
    "Exit status, the first that applies: 128 plus the signal's number when a signal\n"
    "ended the reading; 2 for a usage error, an input that cannot be opened or read,\n"
    "a database that cannot be opened, a failed write to standard output or\n"
    "exhausted memory; 1 when a statement failed or a file the session writes (the\n"
    "log, the database) could not be written; 0 otherwise.\n";

namespace {

// `word` as typed at a command line: in single quotes unless it is made of
// characters no shell reads specially.
std::string typedWord(const std::string& word) {
  constexpr std::string_view kPlain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+./,:@%=";
  // An empty word is quoted too, as '', since unquoted it would vanish from the command line.
  if (!word.empty() && word.find_first_not_of(kPlain) == std::string::npos) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds \' and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Starts from a fresh CommandLine, so options read before the error are not passed on.
CommandLine usageError(std::string error) {
  CommandLine commandLine;
  commandLine.action = CommandLine::Action::kUsageError;
  commandLine.error = std::move(error);
  return commandLine;
}

// The options after which a value follows, and what that value is called.
struct ValueOption {
  // Empty for an option that has no short form.
  std::string_view shortName;
  std::string_view longName;
  std::string_view value;
};

constexpr ValueOption kFileOption{"-f", "--file", "FILE"};
constexpr ValueOption kCommandOption{"-c", "--command", "TEXT"};
constexpr ValueOption kLogOption{"", "--log", "FILE"};

bool names(const ValueOption& option, const std::string& argument) {
  // Without the emptiness check an empty argument would match the missing short name of --log.
  return argument == option.longName || (!option.shortName.empty() && argument == option.shortName);
}

// Several words where the one DATABASE goes: most likely files to run.
std::string severalDatabases(const std::vector<std::string>& words) {
  std::string listed;
  std::string asFiles;
  for (const std::string& word : words) {
    // For the words a.sql and b c.sql, `listed` becomes a.sql 'b c.sql' and `asFiles` becomes -f
    // a.sql -f 'b c.sql'.
    listed += (listed.empty() ? "" : " ") + typedWord(word);
    asFiles += (asFiles.empty() ? "-f " : " -f ") + typedWord(word);
  }
  return "only one DATABASE can be given, not " + listed + "; to run several files: " + asFiles;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Once "--" has been seen, this branch takes everything, even another "--" or a word such as
    // --bail. A lone "-" lands here too and is judged after the loop.
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      positional.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--report") {
      commandLine.report = true;
    } else if (argument == "--bail") {
      commandLine.bail = true;
    } else if (argument == "--help" || argument == "--version") {
      commandLine.action =
          argument == "--help" ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
      // Returns at once, so mistakes further right go unnoticed while earlier ones have already
      // won: --help --bogus prints the help, --bogus --help is a usage error.
      return commandLine;
    } else if (names(kFileOption, argument) || names(kCommandOption, argument) ||
               names(kLogOption, argument)) {
      // Must stay a reference to one of the three constants: the branches below tell the options
      // apart by address, which a copy would not share.
      const ValueOption& option = names(kFileOption, argument)      ? kFileOption
                                  : names(kCommandOption, argument) ? kCommandOption
                                                                    : kLogOption;
      if (i + 1 == arguments.size()) {
        return usageError(argument + " takes a " + std::string(option.value) +
                          " (see minidb-shell --help)");
      }
      // The next argument is the value whatever it looks like, so -f --bail names a file called
      // --bail. Advancing `i` keeps the loop from reading it again as an option.
      const std::string& value = arguments[++i];
      if (&option == &kLogOption) {
        if (commandLine.logFile) return usageError("--log is given twice");
        commandLine.logFile = value;
      } else {
        commandLine.inputs.push_back(
            {&option == &kFileOption ? InputArgument::Kind::kFile : InputArgument::Kind::kCommand,
             value});
      }
    } else {
      return usageError("unknown option '" + argument + "' (see minidb-shell --help)");
    }
  }
  if (positional.size() > 1) return usageError(severalDatabases(positional));
  if (positional.size() == 1) {
    // A lone "-" before "--" is the habit of naming standard input.
    if (positional.front() == "-" && !optionsEnded) {
      return usageError("- is no database; to run standard input: minidb-shell -f -");
    }
    // An empty argument counts as a DATABASE: the optional then holds an empty string, which
    // differs from holding none.
    commandLine.database = positional.front();
  }
  if (commandLine.report && commandLine.database) {
    // Report mode once took its files where the database now goes.
    std::string asFile = databaseArgumentError(*commandLine.database, true);
    // Only an existing file that is no directory gets this hint; for a directory or a missing name
    // the text is empty, and the general refusal below applies.
    if (!asFile.empty()) return usageError(std::move(asFile));
  }
  if (commandLine.report) {
    // Only one culprit is named, in the order DATABASE, --log, -c; the loop looks for -c only
    // while nothing else was found.
    const char* other = commandLine.database ? "DATABASE" : commandLine.logFile ? "--log" : nullptr;
    for (const InputArgument& input : commandLine.inputs) {
      if (other == nullptr && input.kind == InputArgument::Kind::kCommand) other = "-c";
    }
    if (other != nullptr) {
      return usageError(std::string("--report takes no ") + other +
                        " (it reads its lines from -f files or standard input and saves them to "
                        "savefile.txt)");
    }
  }
  return commandLine;
}

std::string databaseArgumentError(const std::string& name, bool report) {
  struct stat status {};
  // stat follows symlinks, so a link to a directory passes. Any failure of stat, not just a
  // missing name, also gives the empty answer, so empty does not mean that the directory exists or
  // can be opened.
  if (::stat(name.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return "";
  return name + " is a file, not a database; to run its lines: minidb-shell " +
         (report ? "--report " : "") + "-f " + typedWord(name);
}

}  // namespace minidb::shell
