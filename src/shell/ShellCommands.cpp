#include "shell/ShellCommands.h"

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/Database.h"
#include "formats/CsvImport.h"
#include "formats/RelationText.h"
#include "formats/SqlDump.h"
#include "formats/TablePrinter.h"
#include "grammar/Expression.h"
#include "grammar/Keywords.h"
#include "grammar/Tokens.h"

namespace minidb::shell {

namespace {

constexpr const char* kCommandsHelp =
    "Commands:\n"
    "  .help                this text\n"
    "  .tables              the relations' names\n"
    "  .schema [r]          the CREATE TABLE statement of r, or of every relation\n"
    "  .mode table|csv|tsv  how SHOW prints\n"
    "  .import FILE r       a CSV file with a header line as the new relation r\n"
    "  .export r FILE       r as a CSV file with a header line\n"
    "  .dump                every relation as SQL, for the sqlite3 shell\n"
    "  .read FILE           run FILE's lines as if typed\n";

// The statements' forms and the operators, from the grammar's tables, then
// the commands.
std::string helpText() {
  std::string text = "Statements, one per line, ended by \";\":\n";
  for (const StatementKeyword& statement : kStatementKeywords) {
    for (std::string_view form : statement.forms) {
      if (form.empty()) continue;
      text.append("  ").append(statement.keyword).append(" ").append(form).append("\n");
    }
  }
  text.append("  name ").append(kAssignmentArrow).append(" expr ;\n");
  text += "  -- a comment\n";
  text += "Conditions: operand operand operator, with";
  for (std::string_view op : kComparisonOperators) text.append(" ").append(op);
  text += ".\nExpressions:";
  std::string binary;
  for (const ExpressionOperator& op : kExpressionOperators) {
    if (op.kind == Expression::Kind::kCombination) {
      binary.append(" ").append(op.keyword);
    } else {
      text.append(" ").append(op.keyword).append(" ").append(op.form).append(",");
    }
  }
  text += "\n  and t op t with op one of" + binary + ".\n";
  return text + kCommandsHelp;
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

CommandResult schemas(const Database& database, const std::vector<std::string>& words) {
  if (words.size() == 2) {
    std::string schema = database.schema(words[1]);
    if (schema.empty()) return refused(noRelationNamed(words[1]));
    return printing(schema + "\n");
  }
  std::string text;
  for (const std::string& name : database.relationNames()) text += database.schema(name) + "\n";
  return printing(std::move(text));
}

CommandResult setMode(const std::string& name, OutputMode& mode) {
  if (name == "table") {
    mode = OutputMode::kTable;
  } else if (name == "csv") {
    mode = OutputMode::kCsv;
  } else if (name == "tsv") {
    mode = OutputMode::kTsv;
  } else {
    return refused("unknown mode \"" + name + "\" (table, csv or tsv)");
  }
  return {};
}

CommandResult importCsv(Database& database, const std::string& path, const std::string& name) {
  // Checked first, so that a large file is not read only to be refused.
  if (database.findRelation(name) != nullptr) {
    return refused("a relation named " + name + " already exists");
  }
  std::string error;
  std::optional<Relation> relation = importCsvFile(path, name, error);
  if (!relation) return refused(std::move(error));
  ExecuteResult added = database.addRelation(std::move(*relation));
  if (!added.succeeded) return refused(std::move(added.error));
  return {};
}

CommandResult exportCsv(const Database& database, const std::string& name,
                        const std::string& path) {
  const Relation* relation = database.findRelation(name);
  if (relation == nullptr) return refused(noRelationNamed(name));
  std::string error;
  if (!exportCsvFile(*relation, path, error)) return refused(std::move(error));
  return {};
}

// One transaction around the whole dump: a database on disk then writes it
// once instead of once per INSERT, and a dump that fails halfway (a table
// that already exists there) loads nothing.
CommandResult dump(const Database& database) {
  std::string text = "BEGIN TRANSACTION;\n";
  for (const std::string& name : database.relationNames()) {
    if (const Relation* relation = database.findRelation(name)) text += relationAsSql(*relation);
  }
  text += "COMMIT;\n";
  return printing(std::move(text));
}

// The command's name, its argument words, and whether their number is right.
struct Command {
  const char* name;
  std::size_t fewestArguments;
  std::size_t mostArguments;
  const char* usage;
};

constexpr Command kCommands[] = {
    {".help", 0, 0, ".help"},
    {".tables", 0, 0, ".tables"},
    {".schema", 0, 1, ".schema [r]"},
    {".mode", 1, 1, ".mode table|csv|tsv"},
    {".import", 2, 2, ".import FILE r"},
    {".export", 2, 2, ".export r FILE"},
    {".dump", 0, 0, ".dump"},
    {".read", 1, 1, ".read FILE"},
};

CommandResult carryOut(const std::vector<std::string>& words, Database& database,
                       OutputMode& mode) {
  const std::string& name = words.front();
  if (name == ".help") return printing(helpText());
  if (name == ".tables") {
    std::string text;
    for (const std::string& relation : database.relationNames()) text += relation + "\n";
    return printing(std::move(text));
  }
  if (name == ".schema") return schemas(database, words);
  if (name == ".mode") return setMode(words[1], mode);
  if (name == ".import") return importCsv(database, words[1], words[2]);
  if (name == ".export") return exportCsv(database, words[1], words[2]);
  if (name == ".dump") return dump(database);
  CommandResult read;
  read.fileToRead = words[1];
  return read;
}

}  // namespace

std::string formatShown(const Relation& relation, OutputMode mode) {
  switch (mode) {
    case OutputMode::kCsv:
      return relationAsCsv(relation);
    case OutputMode::kTsv:
      return relationAsTsv(relation);
    case OutputMode::kTable:
      break;
  }
  return formatTable(relation);
}

CommandResult runShellCommand(const std::string& line, Database& database, OutputMode& mode) {
  try {
    // A file name is handed to the system as a C string, which would end it
    // at a NUL byte and name another file.
    if (line.find('\0') != std::string::npos) return refused("a command cannot hold a NUL byte");
    std::vector<std::string> words = splitTokens(line);
    for (const Command& command : kCommands) {
      if (words.front() != command.name) continue;
      std::size_t arguments = words.size() - 1;
      if (arguments < command.fewestArguments || arguments > command.mostArguments) {
        return refused(std::string("usage: ") + command.usage);
      }
      return carryOut(words, database, mode);
    }
    return refused("unknown command \"" + words.front() + "\" (.help lists the commands)");
  } catch (const std::bad_alloc&) {
    return refused("out of memory");
  }
}

}  // namespace minidb::shell
