#include "database/ChangeStatements.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "database/RowCondition.h"
#include "engine/TupleRows.h"
#include "types/Values.h"

namespace minidb {

namespace {

// The rows of `relation` that `condition` (a WHERE clause, kAlways for
// none) selects; nothing, with `error` set, for a condition that does not
// bind.
std::optional<std::vector<int>> selectedRows(const Condition& condition, const Relation& relation,
                                             std::string& error) {
  const std::optional<RowCondition> bound = RowCondition::bind(condition, relation, error);
  if (!bound) return std::nullopt;
  return bound->matchingRows(relation);
}

// Checks the statement's value `value` for `attribute` of type `type`, in
// place: NULL for any attribute outside the PRIMARY KEY, otherwise a value
// of the type, made canonical.
bool checkStatementValue(ValueType type, Token& value, const Attribute& attribute,
                         std::string& error) {
  if (!isNullValue(value)) return checkValue(type, value.text, attribute.getName(), error);
  if (!attribute.isKey()) return true;
  error = nullInKeyError(attribute.getName());
  return false;
}

int columnNamed(const Relation& relation, const std::string& name) {
  return relation.findAttributePosition(name);
}

// The catalog's own attributes, in order, to change in place. Found before
// a change begins, since the list allocates.
std::vector<Attribute*> ownColumns(Relation& relation) {
  std::vector<Attribute*> columns;
  columns.reserve(relation.attributeList().size());
  for (int k = 0; k < relation.getSize(); ++k) columns.push_back(relation.attributeAt(k));
  return columns;
}

// Removes `rows` from every column. Allocates nothing.
void removeFromColumns(const std::vector<Attribute*>& columns, const std::vector<int>& rows) {
  for (Attribute* column : columns) column->removeCells(rows);
}

}  // namespace

// INSERT INTO r VALUES FROM ( v , ... ) ;
bool insertValues(Catalog& catalog, InsertValuesStatement& statement, std::string& error) {
  const std::string& name = statement.relation.text;
  const Catalog::Entry table = catalog.find(name, error);
  if (table.relation == nullptr) return false;
  Relation& relation = *table.relation;
  const std::vector<Attribute>& attributes = relation.attributeList();
  if (statement.values.size() != attributes.size()) {
    error = name + " has " + std::to_string(attributes.size()) + " attribute" +
            (attributes.size() == 1 ? "" : "s") + ", the INSERT gives " +
            std::to_string(statement.values.size()) + " value" +
            (statement.values.size() == 1 ? "" : "s");
    return false;
  }
  // The values are checked, and made canonical, in the statement itself.
  std::vector<Token>& values = statement.values;
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    if (!checkStatementValue((*table.types)[k], values[k], attributes[k], error)) return false;
  }
  KeyIndex& key = *table.key;
  const auto keyCell = [&](std::size_t i) -> KeyValue {
    const Token& value = values[static_cast<std::size_t>(key.keyColumns()[i])];
    return {value.text, isNullValue(value)};
  };
  const std::uint64_t hash = key.hashKey(keyCell);
  // The key's slot is most likely a cache miss: it is asked for now, and
  // the room for the tuple made while it comes. Room made for a tuple that
  // is then refused changes nothing anyone can see.
  key.prefetch(hash);
  const int row = relation.getTupleCount();
  for (int k = 0; k < relation.getSize(); ++k) {
    relation.attributeAt(k)->makeRoomFor(values[static_cast<std::size_t>(k)].text);
  }
  if (key.find(relation, hash, keyCell) >= 0) {
    error = name + " already holds the key " + describeKey(relation, key, keyCell);
    return false;
  }
  key.reserve(relation, 1);
  // Nothing below allocates.
  for (std::size_t k = 0; k < values.size(); ++k) {
    Attribute& column = *relation.attributeAt(static_cast<int>(k));
    if (isNullValue(values[k])) {
      column.addNull();
    } else {
      column.addCell(std::move(values[k].text));
    }
  }
  key.insert(hash, row);
  return true;
}

namespace {

// What an UPDATE sets: the positions of the attributes assigned, in the
// statement's order, and their checked values, in canonical form. Points
// into itself, so it is not copied.
struct Assigned {
  Assigned() = default;
  Assigned(const Assigned&) = delete;
  Assigned& operator=(const Assigned&) = delete;

  std::vector<int> columns;
  std::vector<std::string> values;
  // Whether the value at the same place is NULL.
  std::vector<bool> nulls;
  // For each attribute of the relation, its new value, or nullptr where it
  // keeps its own.
  std::vector<const std::string*> byColumn;
  // For each attribute of the relation, whether it is set to NULL.
  std::vector<bool> nullByColumn;
};

// Checks every assignment of `statement` against relation `name`: the
// attribute exists, is set once, and takes the value. Done before any tuple
// is looked at.
bool checkAssignments(const UpdateStatement& statement, const Relation& relation,
                      const std::vector<ValueType>& types, Assigned& assigned, std::string& error) {
  const std::string& name = statement.relation.text;
  assigned.values.reserve(statement.assignments.size());
  assigned.byColumn.assign(relation.attributeList().size(), nullptr);
  assigned.nullByColumn.assign(relation.attributeList().size(), false);
  for (const Assignment& assignment : statement.assignments) {
    const int column = columnNamed(relation, assignment.attribute.text);
    if (column < 0 || assignment.attribute.quoted) {
      error = name + " has no attribute named " + assignment.attribute.text;
      return false;
    }
    if (assigned.byColumn[static_cast<std::size_t>(column)] != nullptr) {
      error = assignment.attribute.text + " is set twice";
      return false;
    }
    Token value = assignment.value;
    if (!checkStatementValue(types[static_cast<std::size_t>(column)], value,
                             relation.attributeList()[static_cast<std::size_t>(column)], error)) {
      return false;
    }
    assigned.nulls.push_back(isNullValue(value));
    assigned.values.push_back(std::move(value.text));
    assigned.nullByColumn[static_cast<std::size_t>(column)] = assigned.nulls.back();
    assigned.columns.push_back(column);
    // Marked for the check above; pointed at its checked value once all are
    // read.
    assigned.byColumn[static_cast<std::size_t>(column)] = &assignment.value.text;
  }
  for (std::size_t a = 0; a < assigned.columns.size(); ++a) {
    assigned.byColumn[static_cast<std::size_t>(assigned.columns[a])] = &assigned.values[a];
  }
  return true;
}

// Whether the assignments set an attribute of the key.
bool changesKey(const KeyIndex& key, const Assigned& assigned) {
  for (int column : key.keyColumns()) {
    if (assigned.byColumn[static_cast<std::size_t>(column)] != nullptr) return true;
  }
  return false;
}

// Checks that the keys the changed `rows` (increasing) will have are still
// distinct: none equals the key of a row that keeps its own, nor the new key
// of another changed row.
bool checkNewKeys(const std::string& name, const Relation& relation, const KeyIndex& key,
                  const Assigned& assigned, const std::vector<int>& rows, std::string& error) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  // The key each changed row will have: the values set, and its own cells
  // elsewhere.
  const auto newKey = [&](int row) {
    return [&, row](std::size_t i) -> KeyValue {
      const auto column = static_cast<std::size_t>(key.keyColumns()[i]);
      const std::string* value = assigned.byColumn[column];
      if (value != nullptr) return {*value, assigned.nullByColumn[column]};
      return {cellAt(attributes[column], row), attributes[column].isNull(row)};
    };
  };
  std::vector<std::pair<std::uint64_t, int>> hashes;
  hashes.reserve(rows.size());
  for (int row : rows) {
    const std::uint64_t hash = key.hashKey(newKey(row));
    const int holder = key.find(relation, hash, newKey(row));
    if (holder >= 0 && !std::binary_search(rows.begin(), rows.end(), holder)) {
      error = name + " already holds the key " + describeKey(relation, key, newKey(row));
      return false;
    }
    hashes.emplace_back(hash, row);
  }
  std::sort(hashes.begin(), hashes.end());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    for (std::size_t j = i + 1; j < hashes.size() && hashes[j].first == hashes[i].first; ++j) {
      bool equal = true;
      for (std::size_t k = 0; k < key.keyColumns().size() && equal; ++k) {
        const KeyValue left = newKey(hashes[i].second)(k);
        const KeyValue right = newKey(hashes[j].second)(k);
        equal = left.null == right.null && left.text == right.text;
      }
      if (equal) {
        error = "the UPDATE gives two tuples of " + name + " the key " +
                describeKey(relation, key, newKey(hashes[i].second));
        return false;
      }
    }
  }
  return true;
}

// Sets the assigned values in `rows` of `relation` and, when `keyChanges`,
// moves those rows to their new keys in `key`. All the room is made first,
// so that the change itself allocates nothing: should memory run out, the
// relation and its index are as they were.
void setValues(Relation& relation, KeyIndex& key, const Assigned& assigned,
               const std::vector<int>& rows, bool keyChanges) {
  const std::vector<Attribute*> own = ownColumns(relation);
  const std::vector<int>& columns = assigned.columns;
  // Each assigned column is set in a copy, swapped in once all are ready.
  std::vector<Attribute> updated;
  updated.reserve(columns.size());
  for (std::size_t a = 0; a < columns.size(); ++a) {
    updated.push_back(*own[static_cast<std::size_t>(columns[a])]);
    if (assigned.nulls[a]) {
      updated.back().setNulls(rows);
    } else {
      updated.back().setCells(rows, assigned.values[a]);
    }
  }
  std::vector<int> numbers;
  if (keyChanges) {
    key.reserve(relation, static_cast<int>(rows.size()));
    numbers.resize(rows.size());
  }
  // Nothing below allocates.
  if (keyChanges) {
    for (std::size_t i = 0; i < rows.size(); ++i) numbers[i] = key.erase(relation, rows[i]);
  }
  for (std::size_t a = 0; a < columns.size(); ++a) {
    own[static_cast<std::size_t>(columns[a])]->swapCells(updated[a]);
  }
  if (keyChanges) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      key.reinsert(key.hashRow(relation, rows[i]), numbers[i]);
    }
  }
}

}  // namespace

// UPDATE r SET ( a = v , ... ) [WHERE ( cond )] ;
bool update(Catalog& catalog, const UpdateStatement& statement, std::string& error) {
  const std::string& name = statement.relation.text;
  const Catalog::Entry table = catalog.find(name, error);
  if (table.relation == nullptr) return false;
  Relation& relation = *table.relation;
  Assigned assigned;
  if (!checkAssignments(statement, relation, *table.types, assigned, error)) return false;
  const std::optional<std::vector<int>> selected =
      selectedRows(statement.condition, relation, error);
  if (!selected) return false;
  const std::vector<int>& rows = *selected;
  if (rows.empty()) return true;
  KeyIndex& key = *table.key;
  const bool keyChanges = changesKey(key, assigned);
  if (keyChanges && !checkNewKeys(name, relation, key, assigned, rows, error)) return false;
  setValues(relation, key, assigned, rows, keyChanges);
  return true;
}

// DELETE FROM r [WHERE ( cond )] ;
bool deleteFrom(Catalog& catalog, const DeleteStatement& statement, std::string& error) {
  const std::string& name = statement.relation.text;
  const Catalog::Entry table = catalog.find(name, error);
  if (table.relation == nullptr) return false;
  Relation& relation = *table.relation;
  const std::optional<std::vector<int>> selected =
      selectedRows(statement.condition, relation, error);
  if (!selected) return false;
  const std::vector<int>& rows = *selected;
  if (rows.empty()) return true;
  const int count = relation.getTupleCount();
  KeyIndex& key = *table.key;
  const std::vector<Attribute*> own = ownColumns(relation);

  if (rows.size() == static_cast<std::size_t>(count)) {
    // Every tuple goes: each column is replaced by an empty one, and its
    // cells are let go.
    std::vector<Attribute> empty;
    empty.reserve(own.size());
    for (const Attribute* column : own) {
      empty.emplace_back(column->getName(), column->getType(), column->isKey());
    }
    for (std::size_t k = 0; k < own.size(); ++k) *own[k] = std::move(empty[k]);
    key.clear();
    return true;
  }

  for (Attribute* column : own) column->makeRoom(0);
  key.prepareRemoval();
  // Nothing below allocates.
  key.removeRows(rows);
  removeFromColumns(own, rows);
  return true;
}

}  // namespace minidb
