#include "shell/ShellCommands.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/Database.h"
#include "formats/CsvImport.h"
#include "formats/OutputMode.h"
#include "formats/RelationText.h"
#include "formats/SqlDump.h"
#include "grammar/Expression.h"
#include "grammar/Keywords.h"
#include "shell/CommandWords.h"
#include "shell/InputFile.h"
#include "types/Interruption.h"

namespace minidb::shell {

namespace {

// The statements' forms and the operators, from the grammar's tables.
std::string statementsHelp() {
  std::string text = "Statements, each ended by \";\" (over lines, or several to a line):\n";
  for (const StatementKeyword& statement : kStatementKeywords) {
    for (std::string_view form : statement.forms) {
      if (form.empty()) continue;
      text.append("  ").append(statement.keyword).append(" ").append(form).append("\n");
    }
  }
  text.append("  name ").append(kAssignmentArrow).append(" expr ;\n");
  for (std::string_view transaction : kTransactionKeywords) {
    text.append("  ").append(transaction).append(" ;\n");
  }
  text += "  -- a comment\n";
  text += "Conditions: comparisons (a op v, or postfix a v op, with op one of";
  for (std::string_view op : kComparisonOperators) text.append(" ").append(op);
  text += "),\n  a IS [NOT] NULL, a [NOT] LIKE pattern (% any run, _ one character),\n";
  text += "  joined by NOT, AND (or side by side), OR and parentheses.\nExpressions:";
  std::string binary;
  for (const ExpressionOperator& op : kExpressionOperators) {
    if (op.kind == Expression::Kind::kCombination) {
      binary.append(" ").append(spelling(op));
    } else {
      text.append(" ").append(op.keyword).append(" ").append(op.form).append(",");
    }
  }
  text += "\n  and t op t with op one of" + binary + ".\n";
  return text;
}

CommandResult refused(std::string error) {
  CommandResult result;
  result.succeeded = false;
  result.error = std::move(error);
  return result;
}

CommandResult printing(std::string text) {
  CommandResult result;
  result.printed = std::move(text);
  return result;
}

std::string noRelationNamed(const std::string& name) { return "no relation named " + name; }

// How .show names a database that has no directory.
constexpr const char* kInMemory = "in memory";
// The longest name .show puts before a value.
constexpr std::size_t kLongestShownName = std::string_view("transaction").size();

// What a command is carried out on: its words (the command's name first),
// the database and the settings it may change.
struct CommandCall {
  const std::vector<std::string>& words;
  Database& database;
  ShellSettings& settings;
};

CommandResult help(const CommandCall& call);

CommandResult quit(const CommandCall&) {
  CommandResult result;
  result.exit = true;
  return result;
}

CommandResult tables(const CommandCall& call) {
  std::string text;
  for (const std::string& relation : call.database.relationNames()) text += relation + "\n";
  return printing(std::move(text));
}

CommandResult schemas(const CommandCall& call) {
  const Database& database = call.database;
  if (call.words.size() == 2) {
    std::string schema = database.schema(call.words[1]);
    if (schema.empty()) return refused(noRelationNamed(call.words[1]));
    return printing(schema + "\n");
  }
  std::string text;
  for (const std::string& name : database.relationNames()) text += database.schema(name) + "\n";
  return printing(std::move(text));
}

CommandResult setMode(const CommandCall& call) {
  const std::string& name = call.words[1];
  std::optional<OutputMode> mode = outputModeNamed(name);
  if (!mode) {
    return refused("unknown mode \"" + name + "\" (" + std::string(kOutputModeNames) + ")");
  }
  call.settings.output.mode = *mode;
  return {};
}

// Reads the word of .headers or .timer into `setting`.
CommandResult setOnOrOff(const CommandCall& call, bool& setting) {
  const std::string& word = call.words[1];
  if (word != "on" && word != "off") {
    return refused(call.words[0] + " takes on or off, not \"" + word + "\"");
  }
  setting = word == "on";
  return {};
}

CommandResult setHeaders(const CommandCall& call) {
  return setOnOrOff(call, call.settings.output.headers);
}

CommandResult setTimer(const CommandCall& call) { return setOnOrOff(call, call.settings.timer); }

CommandResult switchOutput(const std::vector<std::string>& words, bool once) {
  CommandResult result;
  result.switchOutput = OutputSwitch{words.size() > 1 ? words[1] : std::string(), once};
  return result;
}

CommandResult output(const CommandCall& call) { return switchOutput(call.words, false); }

CommandResult once(const CommandCall& call) { return switchOutput(call.words, true); }

// .import [--csv|--tsv] FILE r: the words after ".import".
CommandResult importFile(const CommandCall& call) {
  std::vector<std::string> arguments(call.words.begin() + 1, call.words.end());
  Database& database = call.database;
  std::optional<TextFormat> format;
  if (arguments.front().starts_with("--")) {
    if (arguments.front() == "--csv") {
      format = TextFormat::kCsv;
    } else if (arguments.front() == "--tsv") {
      format = TextFormat::kTsv;
    } else {
      return refused("unknown option \"" + arguments.front() + "\" (--csv or --tsv)");
    }
    arguments.erase(arguments.begin());
  }
  if (arguments.size() != 2) return refused("usage: .import [--csv|--tsv] FILE r");
  const std::string& path = arguments[0];
  const std::string& name = arguments[1];
  // Checked first, so that a large file is not read only to be refused.
  if (database.findRelation(name) != nullptr) {
    return refused("a relation named " + name + " already exists");
  }
  // The file may be a FIFO or /dev/stdin, whose writer a stop signal stops
  // waiting for.
  InputFile input = InputFile::openFile(path);
  if (!input.isOpen()) return refused("cannot open " + path + ": " + input.getError());
  std::string contents;
  int readError = 0;
  switch (readRest(input, contents, readError)) {
    case WholeInput::kRead:
      break;
    case WholeInput::kStopped: {
      CommandResult stopped = refused(".import interrupted");
      stopped.interrupted = true;
      return stopped;
    }
    case WholeInput::kFailed:
      return refused("cannot read " + path + ": " + std::strerror(readError));
  }
  std::vector<std::string> notices;
  std::string error;
  std::optional<Relation> relation = relationFromFileContents(
      path, contents, format.value_or(formatForFileName(path)), name, notices, error);
  if (!relation) return refused(std::move(error));
  ExecuteResult added = database.addRelation(std::move(*relation));
  if (!added.succeeded) return refused(std::move(added.error));
  CommandResult result;
  for (const std::string& notice : notices) result.notices += notice + "\n";
  return result;
}

CommandResult exportCsv(const CommandCall& call) {
  const std::string& name = call.words[1];
  const Relation* relation = call.database.findRelation(name);
  if (relation == nullptr) return refused(noRelationNamed(name));
  std::string error;
  if (!exportCsvFile(*relation, call.words[2], error)) return refused(std::move(error));
  return {};
}

// One transaction around the whole dump: a database on disk then writes it
// once instead of once per INSERT, and a dump that fails halfway (a table
// that already exists there) loads nothing. Names that SQLite would refuse
// or confuse are warned of, and the SQL is written all the same.
CommandResult dump(const CommandCall& call) {
  const Database& database = call.database;
  std::vector<const Relation*> relations;
  std::string text = "BEGIN TRANSACTION;\n";
  for (const std::string& name : database.relationNames()) {
    if (const Relation* relation = database.findRelation(name)) {
      text += relationAsSql(*relation);
      relations.push_back(relation);
    }
  }
  text += "COMMIT;\n";
  CommandResult result = printing(std::move(text));
  result.warnings = sqliteNameWarnings(relations);
  return result;
}

// The settings, the database and whether a transaction is open, a line
// each, the names right-aligned.
CommandResult show(const CommandCall& call) {
  const ShellSettings& settings = call.settings;
  const Database& database = call.database;
  const std::pair<const char*, std::string> lines[] = {
      {"mode", std::string(outputModeName(settings.output.mode))},
      {"headers", settings.output.headers ? "on" : "off"},
      {"timer", settings.timer ? "on" : "off"},
      {"output", settings.outputPath.empty() ? "standard output" : settings.outputPath},
      {"database", database.directory().empty() ? kInMemory : database.directory()},
      {"transaction", database.inTransaction() ? "open" : "none"},
  };
  std::string text;
  for (const auto& [name, value] : lines) {
    text += std::string(kLongestShownName - std::strlen(name), ' ') + name + ": " + value + "\n";
  }
  return printing(std::move(text));
}

// The caller opens the database, as the database must be let go of there.
CommandResult openDatabase(const CommandCall& call) {
  CommandResult result;
  result.databaseToOpen = call.words.size() > 1 ? call.words[1] : std::string();
  return result;
}

CommandResult saveDatabase(const CommandCall& call) {
  std::string error = call.database.saveTo(call.words[1]);
  if (!error.empty()) return refused(std::move(error));
  return {};
}

// The file is run by the caller, which reads its lines as it reads its own.
CommandResult read(const CommandCall& call) {
  CommandResult result;
  result.fileToRead = call.words[1];
  return result;
}

// A command: its name, how many argument words it takes, how it is typed,
// what it does (a line for .help's list) and more for .help about it, and
// the function that carries it out.
struct Command {
  const char* name;
  std::size_t fewestArguments;
  std::size_t mostArguments;
  const char* usage;
  const char* help;
  const char* details;
  CommandResult (*carryOut)(const CommandCall& call);
};

constexpr Command kCommands[] = {
    {".help", 0, 1, ".help [COMMAND]", "this list; with a COMMAND, what it does", "", help},
    {".quit", 0, 0, ".quit", "ends the session, as EXIT ; does", "", quit},
    {".exit", 0, 0, ".exit", "ends the session, as EXIT ; does", "", quit},
    {".tables", 0, 0, ".tables", "the relations' names", "", tables},
    {".schema", 0, 1, ".schema [r]", "the CREATE TABLE statement of r, or of every relation", "",
     schemas},
    {".mode", 1, 1, ".mode table|box|markdown|csv|tsv|list|line|json", "how SHOW prints",
     "  table     names, a rule, one line per tuple, then the count (at first)\n"
     "  box       the same cells drawn with box-drawing characters, then the count\n"
     "  markdown  a GitHub table\n"
     "  csv       RFC 4180, CRLF line ends\n"
     "  tsv       tab-separated, with \\t, \\n and \\\\ for a tab, a line break, a backslash\n"
     "  list      fields separated by |\n"
     "  line      each value on a line of its own, as name = value\n"
     "  json      an array of objects, one per tuple\n",
     setMode},
    {".headers", 1, 1, ".headers on|off", "the line of names in csv, tsv and list (on at first)",
     "", setHeaders},
    {".output", 0, 1, ".output [FILE]",
     "output to FILE (replaced whole), or back to standard output",
     "  FILE is replaced whole once the output goes elsewhere: at the next .output\n"
     "  or at the end of the session.\n",
     output},
    {".once", 1, 1, ".once FILE", "as .output FILE, for the next statement or command only", "",
     once},
    {".timer", 1, 1, ".timer on|off", "after each statement, its time on standard error", "",
     setTimer},
    {".import", 2, 3, ".import [--csv|--tsv] FILE r",
     "a CSV or TSV file with a header line as the new relation r",
     "  TSV when FILE ends in .tsv or .tab, unless an option says otherwise.\n", importFile},
    {".export", 2, 2, ".export r FILE", "r as a CSV file with a header line", "", exportCsv},
    {".dump", 0, 0, ".dump", "every relation as SQL, for the sqlite3 shell", "", dump},
    {".read", 1, 1, ".read FILE", "run FILE's lines as if typed", "", read},
    {".show", 0, 0, ".show", "the settings, the database and whether a transaction is open", "",
     show},
    {".open", 0, 1, ".open [DIR]",
     "end the current database and open the database directory DIR, or a new in-memory one",
     "  DIR is created when it is missing or empty. The current database is closed\n"
     "  (with a checkpoint) only once DIR is open; when DIR cannot be opened, the\n"
     "  current one stays. Refused inside a transaction.\n",
     openDatabase},
    {".save", 1, 1, ".save DIR",
     "write the relations into DIR, a new or empty directory, as a database",
     "  The session goes on with the current database. A .save that fails leaves\n"
     "  DIR as it was. Refused inside a transaction.\n",
     saveDatabase},
};

// The usages stand in a column this wide; a longer one has a line of its
// own.
constexpr std::size_t kUsageColumn = 21;

void appendCommandHelp(std::string& text, const Command& command) {
  std::string usage = std::string("  ") + command.usage;
  if (usage.size() > kUsageColumn) {
    usage += "\n";
    usage.resize(usage.size() + kUsageColumn, ' ');
  } else {
    usage.resize(kUsageColumn, ' ');
  }
  text += usage + "  " + command.help + "\n";
}

const Command* findCommand(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

std::string unknownCommand(const std::string& name) {
  return "unknown command \"" + name + "\" (.help lists the commands)";
}

CommandResult help(const CommandCall& call) {
  if (call.words.size() == 2) {
    // ".help mode" or ".help .mode".
    const std::string& word = call.words[1];
    const Command* command = findCommand(word.starts_with('.') ? word : "." + word);
    if (command == nullptr) return refused(unknownCommand(word));
    return printing(std::string(command->usage) + "\n  " + command->help + "\n" + command->details);
  }
  std::string text = statementsHelp();
  text += "Commands (.help COMMAND tells more):\n";
  for (const Command& command : kCommands) appendCommandHelp(text, command);
  return printing(std::move(text));
}

}  // namespace

CommandResult runShellCommand(const std::string& line, Database& database,
                              ShellSettings& settings) {
  const InterruptibleSection interruptible;
  try {
    // A file name is handed to the system as a C string, which would end it
    // at a NUL byte and name another file.
    if (line.find('\0') != std::string::npos) return refused("a command cannot hold a NUL byte");
    std::string error;
    std::optional<std::vector<std::string>> split = commandWords(line, error);
    if (!split) return refused(std::move(error));
    const std::vector<std::string>& words = *split;
    const Command* command = findCommand(words.front());
    if (command == nullptr) return refused(unknownCommand(words.front()));
    std::size_t arguments = words.size() - 1;
    if (arguments < command->fewestArguments || arguments > command->mostArguments) {
      return refused(std::string("usage: ") + command->usage);
    }
    return command->carryOut(CommandCall{words, database, settings});
  } catch (const std::bad_alloc&) {
    return refused("out of memory");
  } catch (const Interrupted&) {
    return refused("interrupted");
  }
}

}  // namespace minidb::shell
