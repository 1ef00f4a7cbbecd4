#include "shell/ShellCommands.h"

#include <cstddef>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "database/Database.h"
#include "formats/CsvImport.h"
#include "formats/RelationText.h"
#include "formats/SqlDump.h"
#include "formats/TablePrinter.h"
#include "interpreter/Parserv4.h"

namespace minidb::shell {

namespace {

constexpr const char* kHelp =
    "Statements, one per line, ended by \";\":\n"
    "  CREATE TABLE r ( a INTEGER , b VARCHAR(n) , ... ) [PRIMARY KEY ( a , ... )] ;\n"
    "  DROP TABLE r ;\n"
    "  INSERT INTO r VALUES FROM ( v , ... ) ;\n"
    "  INSERT INTO r VALUES FROM RELATION expr ;\n"
    "  UPDATE r SET ( a = v , ... ) [WHERE ( a v op ... )] ;\n"
    "  DELETE FROM r [WHERE ( a v op ... )] ;\n"
    "  SHOW r ;    SHOW expr ;    name <- expr ;\n"
    "  SAVE r ;    OPEN r ;    CLOSE r ;    EXIT ;\n"
    "  -- a comment\n"
    "Conditions: operand operand operator, with = == != < <= > >=.\n"
    "Expressions: SELECT ( cond ) t, PROJECT ( a , ... ) t, RENAME ( n , ... ) t,\n"
    "  and t op t with op one of UNION DIFFERENCE INTERSECT PRODUCT JOIN.\n"
    "Commands:\n"
    "  .help                this text\n"
    "  .tables              the relations' names\n"
    "  .schema [r]          the CREATE TABLE statement of r, or of every relation\n"
    "  .mode table|csv|tsv  how SHOW prints\n"
    "  .import FILE r       a CSV file with a header line as the new relation r\n"
    "  .export r FILE       r as a CSV file with a header line\n"
    "  .dump                every relation as SQL, for the sqlite3 shell\n"
    "  .read FILE           run FILE's lines as if typed\n";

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
// that already exists there) loads nothing. Names that SQLite would refuse
// or confuse are warned of, and the SQL is written all the same.
CommandResult dump(const Database& database) {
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
  if (name == ".help") return printing(kHelp);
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
