// Database carries statements out against the catalog it owns (execute
// mode): relations with typed attributes and a key, conditions, relation
// expressions and the files of relations. It prints nothing and throws
// nothing: every outcome, errors included, comes back as a result.
//
// execute takes the text of one statement, which may run over several
// lines; an input of many statements is split into them first, as the shell
// splits its lines (grammar/StatementSplitter.h). The command log is the
// caller's to keep, and a Database constructed with CommandLogging::kKept
// keeps one: log appends a line to it (the shell hands it each line it
// reads) and saveLog writes it; execute logs nothing. OPEN reads the
// statements of its relation file itself.
//
// A relation's key is the set of its attributes flagged as key
// (Attribute::isKey), or all its attributes when none is. No two tuples of a
// relation are equal on its key, and every statement either succeeds whole
// or changes nothing. Only statements (and addRelation, checked as they
// are) change the relations: what the interface hands out is a copy or a
// view that cannot change them.
//
// Statements, and addRelation, can be interrupted (types/Interruption.h):
// once an interrupt is requested, the one that runs is refused with the
// error "interrupted" within a few thousand steps of its work, and changes
// nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Relation.h"

namespace minidb {

// What one statement came to.
struct ExecuteResult {
  bool succeeded = true;
  // Why the statement was refused, in the user's words, without the
  // "Error: " that the shell puts before it; empty on success.
  std::string error;
  // The relation a SHOW produced.
  std::optional<Relation> shown;
  // Whether the statement was EXIT (its first token "EXIT"), even a refused
  // one.
  bool exit = false;
};

// Whether a Database keeps a command log. One that keeps none takes no
// memory for the lines it runs; its saveLog writes an empty log.
enum class CommandLogging { kNone, kKept };

class Database {
 public:
  explicit Database(CommandLogging logging = CommandLogging::kNone);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Carries out the one statement that `text` holds; refuses text that
  // holds none (only whitespace and comments) or several.
  ExecuteResult execute(std::string_view text);
  // Appends `line` to the command log and does nothing else.
  void log(std::string line);

  // Writes the command log to `path`, replacing the file only once the new
  // one is complete. False, with `reason` set (the system's description),
  // when it cannot; the old file then stays as it was.
  bool saveLog(const std::string& path, std::string& reason) const;

  // The relations' names, in order of creation.
  std::vector<std::string> relationNames() const;
  // The relation named `name`, read in place, or nullptr. Valid while it is
  // in the catalog and until the next statement changes it; a copy of it is
  // independent of the catalog.
  const Relation* findRelation(const std::string& name) const;
  // The CREATE TABLE statement of the relation named `name`, as it would be
  // typed, with a PRIMARY KEY clause only where the relation has one; empty
  // when there is no such relation.
  std::string schema(const std::string& name) const;

  // Enters `relation`, under its own name, into the catalog as a new
  // relation. Its attributes' types must be "INTEGER", "REAL" or "VARCHAR(n)" and
  // its cells values of them; refused when the name is invalid or taken, or
  // two tuples are equal on the key. Serves the shell's .import and OPEN.
  ExecuteResult addRelation(Relation relation);

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace minidb
