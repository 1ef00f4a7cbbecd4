#include "database/ExpressionStatements.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "database/ExpressionEvaluator.h"
#include "database/KeyIndex.h"
#include "engine/TupleRows.h"
#include "types/Interruption.h"
#include "types/Values.h"

namespace minidb {

namespace {

// Whether `key` is made of every attribute of a relation with `count` of
// them: a set of tuples then never repeats a key.
bool coversEveryAttribute(const KeyIndex& key, std::size_t count) {
  return key.keyColumns().size() == count;
}

// The first value in `column` longer than `type`, a VARCHAR, allows, or -1.
// INTEGER cells need no check: every relation of the catalog holds them in
// canonical form, and no operation of the algebra changes a cell.
int firstTooLong(const Attribute& column, ValueType type) {
  if (type.kind != ColumnType::kVarchar) return -1;
  const ColumnCells& cells = column.columnCells();
  const auto size = static_cast<std::size_t>(type.size);
  for (std::size_t row = 0; row < cells.size(); ++row) {
    checkInterruptEvery(row);
    if (cells[row].size() > size) return static_cast<int>(row);
  }
  return -1;
}

}  // namespace

bool showExpression(const Catalog& catalog, const ShowStatement& statement,
                    std::optional<Relation>& shown, std::string& error) {
  shown = evaluateExpression(statement.expression, catalog.engine(), error);
  return shown.has_value();
}

bool assign(Catalog& catalog, const AssignStatement& statement, std::string& error) {
  const std::string& name = statement.target.text;
  if (!catalog.nameIsFree(name, error) || !checkRelationName(name, error)) return false;
  const std::optional<Relation> value =
      evaluateExpression(statement.expression, catalog.engine(), error);
  if (!value) return false;
  std::vector<ValueType> types;
  for (const Attribute& column : value->attributeList()) {
    const std::optional<ValueType> type = attributeType(column, error);
    if (!type) return false;
    types.push_back(*type);
  }
  // The new relation shares the value's columns, and with them the cells of
  // the relations it was computed from.
  Relation relation(name, value->attributeList());
  KeyIndex key(keyColumnsOf(relation));
  const int repeated = key.rebuild(relation);
  if (repeated >= 0) {
    // Results are sets; this guards the catalog should one not be.
    error = "two tuples of " + name + " are equal";
    return false;
  }
  catalog.add(std::move(relation), std::move(key), std::move(types));
  return true;
}

bool insertRelation(Catalog& catalog, const InsertRelationStatement& statement,
                    std::string& error) {
  const std::string& name = statement.relation.text;
  const Catalog::Entry table = catalog.find(name, error);
  if (table.relation == nullptr) return false;
  const std::optional<Relation> value =
      evaluateExpression(statement.expression, catalog.engine(), error);
  if (!value) return false;
  Relation& relation = *table.relation;
  if (!haveSameShape(relation, *value, "INSERT at token 1", error)) return false;

  const std::vector<Attribute>& targets = relation.attributeList();
  const std::vector<Attribute>& sources = value->attributeList();
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const ValueType type = (*table.types)[k];
    const int row = firstTooLong(sources[k], type);
    if (row < 0) continue;
    std::string cell(cellAt(sources[k], row));
    checkValue(type, cell, targets[k].getName(), error);
    return false;
  }

  const int count = value->getTupleCount();
  if (count == 0) return true;
  // No NULL may enter an attribute of the PRIMARY KEY.
  for (std::size_t k = 0; k < targets.size(); ++k) {
    if (!targets[k].isKey() || !sources[k].mayHoldNull()) continue;
    for (int row = 0; row < count; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      if (sources[k].isNull(row)) {
        error = nullInKeyError(targets[k].getName());
        return false;
      }
    }
  }
  KeyIndex& key = *table.key;
  const auto keyOf = [&](int row) {
    return [&, row](std::size_t i) -> KeyValue {
      const Attribute& source = sources[static_cast<std::size_t>(key.keyColumns()[i])];
      return {cellAt(source, row), source.isNull(row)};
    };
  };
  // The value is a set, so only a key of fewer attributes than all can
  // repeat within it.
  if (!coversEveryAttribute(key, targets.size())) {
    KeyIndex within(key.keyColumns());
    const int repeated = within.rebuild(*value);
    if (repeated >= 0) {
      error = "the INSERT gives two tuples of " + name + " the key " +
              describeKey(relation, key, keyOf(repeated));
      return false;
    }
  }
  std::vector<std::uint64_t> hashes(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) {
    checkInterruptEvery(static_cast<std::size_t>(row));
    const std::uint64_t hash = key.hashKey(keyOf(row));
    if (key.find(relation, hash, keyOf(row)) >= 0) {
      error = name + " already holds the key " + describeKey(relation, key, keyOf(row));
      return false;
    }
    hashes[static_cast<std::size_t>(row)] = hash;
  }

  // Room first: for the cells to move in, in the columns' own cells, and
  // the index's slots.
  for (int k = 0; k < relation.getSize(); ++k) {
    checkInterrupt();
    relation.attributeAt(k)->makeRoomFor(sources[static_cast<std::size_t>(k)], count);
  }
  key.reserve(relation, count);
  // Nothing below allocates.
  const int first = relation.getTupleCount();
  for (std::size_t k = 0; k < sources.size(); ++k) {
    relation.attributeAt(static_cast<int>(k))->addCells(sources[k], count);
  }
  for (int row = 0; row < count; ++row)
    key.insert(hashes[static_cast<std::size_t>(row)], first + row);
  return true;
}

}  // namespace minidb
