#include "database/Database.h"

#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <variant>

#include "database/Catalog.h"
#include "database/ChangeStatements.h"
#include "database/ExpressionStatements.h"
#include "database/FileStatements.h"
#include "database/RelationStatements.h"
#include "formats/RelationFile.h"
#include "grammar/Statement.h"
#include "types/Interruption.h"
#include "types/Values.h"

namespace minidb {

namespace {

constexpr const char* kOutOfMemory = "out of memory";
constexpr const char* kInterrupted = "interrupted";
constexpr const char* kLineBreak =
    "a statement is one line and cannot hold a line break (\"\\n\" or \"\\r\")";

ExecuteResult failure(std::string error) {
  ExecuteResult result;
  result.succeeded = false;
  result.error = std::move(error);
  return result;
}

}  // namespace

struct Database::State {
  Catalog catalog;
  bool keepsLog = false;
  // Each line is read into this one value, which lends its storage to the
  // next statement.
  Statement reading;

  // Reads `line` and carries it out. With `logged`, moves that string into
  // the command log once the line is read (it may be `line` itself, which
  // is not read again).
  ExecuteResult readAndCarryOut(const std::string& line, std::string* logged);
  // Carries out a statement that has been read; may throw std::bad_alloc,
  // having changed nothing.
  ExecuteResult carryOut(Statement& statement);
};

namespace {

// Carries out each kind of statement against the catalog: true when it is
// done, false with `error` set when it is refused.
struct StatementCarrier {
  Catalog& catalog;
  std::optional<Relation>& shown;
  std::string& error;

  bool operator()(const CreateStatement& statement) {
    return createTable(catalog, statement, error);
  }
  bool operator()(const DropStatement& statement) { return dropTable(catalog, statement, error); }
  bool operator()(InsertValuesStatement& statement) {
    return insertValues(catalog, statement, error);
  }
  bool operator()(const InsertRelationStatement& statement) {
    return insertRelation(catalog, statement, error);
  }
  bool operator()(const UpdateStatement& statement) { return update(catalog, statement, error); }
  bool operator()(const DeleteStatement& statement) {
    return deleteFrom(catalog, statement, error);
  }
  bool operator()(const ShowStatement& statement) {
    const bool name = statement.expression.size() == 1 && !statement.expression.front().quoted;
    if (name) return showRelation(catalog, statement, shown, error);
    return showExpression(catalog, statement, shown, error);
  }
  bool operator()(const AssignStatement& statement) { return assign(catalog, statement, error); }
  bool operator()(const FileStatement& statement) {
    return carryOutFileStatement(catalog, statement, error);
  }
  bool operator()(const CommentStatement&) { return true; }
  bool operator()(const ExitStatement&) { return true; }
};

}  // namespace

Database::Database(CommandLogging logging) : state(std::make_unique<State>()) {
  state->keepsLog = logging == CommandLogging::kKept;
}

Database::~Database() = default;

ExecuteResult Database::execute(std::string line) {
  // A replay reads the saved log back as the shell reads a script: a line
  // break would end the line there (and a "\r" before it would go with it),
  // and a line that begins with "." would run as one of the shell's
  // commands. The first is refused unlogged; the second is read as a
  // statement, as always, and not logged.
  if (line.find_first_of("\n\r") != std::string::npos) {
    try {
      ExecuteResult refused = failure(kLineBreak);
      refused.exit = isExitLine(line);
      return refused;
    } catch (const std::bad_alloc&) {
      return failure(kOutOfMemory);
    }
  }
  if (!line.empty() && line.front() == '.') return executeUnlogged(line);
  // Reading changes nothing, so the line may be read before it is logged:
  // it is then moved into the log rather than copied, and carried out after.
  return state->readAndCarryOut(line, &line);
}

ExecuteResult Database::executeUnlogged(const std::string& line) {
  return state->readAndCarryOut(line, nullptr);
}

ExecuteResult Database::State::readAndCarryOut(const std::string& line, std::string* logged) {
  const bool exit = isExitLine(line);
  // A statement checks for an interrupt only while nothing it did shows.
  const InterruptibleSection interruptible;
  try {
    Statement& statement = reading;
    std::string error;
    const bool read = readStatement(line, statement, error);
    if (logged != nullptr && keepsLog) catalog.log(std::move(*logged));
    ExecuteResult result = read ? carryOut(statement) : failure(std::move(error));
    result.exit = exit;
    return result;
  } catch (const std::bad_alloc&) {
    ExecuteResult result = failure(kOutOfMemory);
    result.exit = exit;
    return result;
  } catch (const Interrupted&) {
    ExecuteResult result = failure(kInterrupted);
    result.exit = exit;
    return result;
  }
}

ExecuteResult Database::State::carryOut(Statement& statement) {
  ExecuteResult result;
  std::string error;
  if (std::visit(StatementCarrier{catalog, result.shown, error}, statement)) return result;
  return failure(std::move(error));
}

void Database::log(std::string line) {
  if (state->keepsLog) state->catalog.log(std::move(line));
}

bool Database::saveLog(const std::string& path, std::string& reason) const {
  int error = 0;
  if (state->catalog.saveLog(path, error)) return true;
  reason = std::strerror(error);
  return false;
}

std::vector<std::string> Database::relationNames() const { return state->catalog.relationNames(); }

const Relation* Database::findRelation(const std::string& name) const {
  return state->catalog.findRelation(name);
}

std::string Database::schema(const std::string& name) const {
  const Relation* relation = state->catalog.findRelation(name);
  return relation == nullptr ? "" : createTableText(*relation);
}

ExecuteResult Database::addRelation(Relation relation) {
  const InterruptibleSection interruptible;
  try {
    std::string error;
    if (!enterRelation(state->catalog, std::move(relation), error)) {
      return failure(std::move(error));
    }
    return ExecuteResult{};
  } catch (const std::bad_alloc&) {
    return failure(kOutOfMemory);
  } catch (const Interrupted&) {
    return failure(kInterrupted);
  }
}

}  // namespace minidb
