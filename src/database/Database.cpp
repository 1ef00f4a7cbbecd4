#include "database/Database.h"

#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "database/Catalog.h"
#include "database/ChangeStatements.h"
#include "database/ExpressionStatements.h"
#include "database/FileStatements.h"
#include "database/RelationStatements.h"
#include "formats/RelationFile.h"
#include "grammar/Statement.h"
#include "io/FileError.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

constexpr const char* kOutOfMemory = "out of memory";
constexpr const char* kInterrupted = "interrupted";
constexpr const char* kNoStatement = "the text holds no statement";

// A refusal; `exit` when the statement refused was EXIT, which ends the
// session all the same.
ExecuteResult failure(std::string error, bool exit = false) {
  ExecuteResult result;
  result.succeeded = false;
  result.error = std::move(error);
  result.exit = exit;
  return result;
}

}  // namespace

struct Database::State {
  Catalog catalog;
  bool keepsLog = false;
  // Each statement is read into this one value, which lends its storage to
  // the next.
  Statement reading;

  // Reads the statement `text` and carries it out.
  ExecuteResult readAndCarryOut(std::string_view text);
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
  std::vector<std::string>& notices;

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
    return carryOutFileStatement(catalog, statement, error, &notices);
  }
  bool operator()(const CommentStatement&) { return true; }
  bool operator()(const ExitStatement&) { return true; }
};

}  // namespace

Database::Database(CommandLogging logging) : state(std::make_unique<State>()) {
  state->keepsLog = logging == CommandLogging::kKept;
}

Database::~Database() = default;

ExecuteResult Database::execute(std::string_view text) { return state->readAndCarryOut(text); }

ExecuteResult Database::State::readAndCarryOut(std::string_view text) {
  bool exit = false;
  // A statement checks for an interrupt only while nothing it did shows.
  const InterruptibleSection interruptible;
  try {
    Statement& statement = reading;
    std::string error;
    const bool read = readStatement(text, statement, error);
    exit = std::holds_alternative<ExitStatement>(statement);
    if (read && std::holds_alternative<CommentStatement>(statement)) error = kNoStatement;
    ExecuteResult result = read && error.empty() ? carryOut(statement) : failure(std::move(error));
    result.exit = exit;
    return result;
  } catch (const std::bad_alloc&) {
    return failure(kOutOfMemory, exit);
  } catch (const Interrupted&) {
    return failure(kInterrupted, exit);
  }
}

ExecuteResult Database::State::carryOut(Statement& statement) {
  ExecuteResult result;
  std::string error;
  if (std::visit(StatementCarrier{catalog, result.shown, error, result.notices}, statement)) {
    return result;
  }
  return failure(std::move(error));
}

void Database::log(std::string line) {
  if (state->keepsLog) state->catalog.log(std::move(line));
}

bool Database::saveLog(const std::string& path, std::string& reason) const {
  int error = 0;
  if (state->catalog.saveLog(path, error)) return true;
  reason = fileErrorText(error);
  return false;
}

std::vector<std::string> Database::relationNames() const { return state->catalog.relationNames(); }

const Relation* Database::findRelation(const std::string& name) const {
  return state->catalog.findRelation(name);
}

std::string Database::schema(const std::string& name) const {
  const Relation* relation = state->catalog.findRelation(name);
  return relation == nullptr ? "" : createTableText(*relation, state->catalog.keyColumns(name));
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
