#include "database/Database.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

#include "database/Catalog.h"
#include "database/ChangeStatements.h"
#include "database/ExpressionStatements.h"
#include "database/FileStatements.h"
#include "database/RelationFile.h"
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

  // CREATE TABLE r ( a T , ... ) [PRIMARY KEY ( a , ... )] ;
  bool create(const CreateStatement& statement, std::string& error);
  // DROP TABLE r ;
  bool drop(const DropStatement& statement, std::string& error);
  // SHOW r ;
  bool show(const ShowStatement& statement, std::optional<Relation>& shown, std::string& error);

  // Checks `relation` as addRelation describes and enters it.
  bool add(Relation relation, std::string& error);
};

bool Database::State::create(const CreateStatement& statement, std::string& error) {
  const std::string& name = statement.relation.text;
  if (!catalog.nameIsFree(name, error) || !checkRelationName(name, error)) return false;
  std::vector<Attribute> attributes;
  std::vector<ValueType> types;
  if (!declaredAttributes(statement, attributes, types, error)) return false;
  Relation relation(name, std::move(attributes));
  KeyIndex key(keyColumnsOf(relation));
  catalog.add(std::move(relation), std::move(key), std::move(types));
  return true;
}

bool Database::State::drop(const DropStatement& statement, std::string& error) {
  if (catalog.drop(statement.relation.text)) return true;
  error = noRelationNamed(statement.relation.text);
  return false;
}

bool Database::State::show(const ShowStatement& statement, std::optional<Relation>& shown,
                           std::string& error) {
  const Relation* relation = catalog.findRelation(statement.expression.front().text, error);
  if (relation == nullptr) return false;
  // A copy shares the columns until either side changes them.
  shown = *relation;
  return true;
}

bool Database::State::add(Relation relation, std::string& error) {
  const std::string name = relation.getTableName();
  if (!checkRelationName(name, error) || !catalog.nameIsFree(name, error)) return false;
  const std::vector<Attribute>& attributes = relation.attributeList();
  if (attributes.empty()) {
    error = name + " needs at least one attribute";
    return false;
  }
  const int rows = relation.getTupleCount();
  std::vector<ValueType> types;
  std::unordered_set<std::string> earlier;
  for (const Attribute& attribute : attributes) {
    if (!checkAttributeName(name, attribute.getName(), earlier, error)) return false;
    const std::optional<ValueType> type = attributeType(attribute, error);
    if (!type) return false;
    types.push_back(*type);
    if (attribute.getSize() != rows) {
      error = "the attributes of " + name + " hold different numbers of values";
      return false;
    }
  }
  // Every cell is checked; INTEGER cells are made canonical where they are
  // not already.
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    Attribute& attribute = *relation.attributeAt(static_cast<int>(k));
    const ValueType type = types[k];
    for (int row = 0; row < rows; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      const std::string& cell = attribute.cells()[static_cast<std::size_t>(row)];
      if (isStoredValue(type, cell)) continue;
      std::string value = cell;
      if (!checkValue(type, value, attribute.getName(), error)) return false;
      attribute.setCell(row, std::move(value));
    }
  }
  KeyIndex key(keyColumnsOf(relation));
  const int repeated = key.rebuild(relation);
  if (repeated >= 0) {
    error = "two tuples of " + name + " have the key " +
            describeKey(relation, key, [&](std::size_t i) -> const std::string& {
              return relation.attributeList()[static_cast<std::size_t>(key.keyColumns()[i])]
                  .cells()[static_cast<std::size_t>(repeated)];
            });
    return false;
  }
  catalog.add(std::move(relation), std::move(key), std::move(types));
  return true;
}

Database::Database() : state(std::make_unique<State>()) {}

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
    if (logged != nullptr) catalog.engine().storeCommands(std::move(*logged));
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
  State& s = *this;
  const bool done = std::visit(
      [&](auto& read) {
        using Read = std::decay_t<decltype(read)>;
        if constexpr (std::is_same_v<Read, CreateStatement>) {
          return s.create(read, error);
        } else if constexpr (std::is_same_v<Read, DropStatement>) {
          return s.drop(read, error);
        } else if constexpr (std::is_same_v<Read, InsertValuesStatement>) {
          return insertValues(s.catalog, read, error);
        } else if constexpr (std::is_same_v<Read, UpdateStatement>) {
          return update(s.catalog, read, error);
        } else if constexpr (std::is_same_v<Read, DeleteStatement>) {
          return deleteFrom(s.catalog, read, error);
        } else if constexpr (std::is_same_v<Read, FileStatement>) {
          return carryOutFileStatement(
              s.catalog, read,
              [&s](Relation relation, std::string& why) { return s.add(std::move(relation), why); },
              error);
        } else if constexpr (std::is_same_v<Read, InsertRelationStatement>) {
          return insertRelation(s.catalog, read, error);
        } else if constexpr (std::is_same_v<Read, AssignStatement>) {
          return assign(s.catalog, read, error);
        } else if constexpr (std::is_same_v<Read, ShowStatement>) {
          const bool name = read.expression.size() == 1 && !read.expression.front().quoted;
          if (!name) return showExpression(s.catalog, read, result.shown, error);
          return s.show(read, result.shown, error);
        } else {
          // Comments and EXIT.
          return true;
        }
      },
      statement);
  return done ? result : failure(std::move(error));
}

void Database::log(std::string line) { state->catalog.engine().storeCommands(std::move(line)); }

bool Database::saveLog(const std::string& path, std::string& reason) const {
  int error = 0;
  if (state->catalog.engine().saveLog(path, error)) return true;
  reason = std::strerror(error);
  return false;
}

std::vector<std::string> Database::relationNames() const {
  std::vector<std::string> names;
  for (const Relation& relation : state->catalog.engine().getRelations()) {
    names.push_back(relation.getTableName());
  }
  return names;
}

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
    if (!state->add(std::move(relation), error)) return failure(std::move(error));
    return ExecuteResult{};
  } catch (const std::bad_alloc&) {
    return failure(kOutOfMemory);
  } catch (const Interrupted&) {
    return failure(kInterrupted);
  }
}

DBEngine& Database::engine() { return state->catalog.engine(); }

const DBEngine& Database::engine() const { return state->catalog.engine(); }

}  // namespace minidb
