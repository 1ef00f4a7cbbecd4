/*
 * Carries out CREATE TABLE, DROP TABLE and SHOW, and enters relations that were built elsewhere.
 * The functions that add a relation validate first and call catalog.add as their last step, so a
 * refusal leaves the catalog as it was. The key index is built from the relation while it is still
 * local; then relation, key and column types move into the catalog together.
 */
#include "database/RelationStatements.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/Catalog.h"
#include "database/KeyIndex.h"
#include "types/Interruption.h"
#include "types/Values.h"

namespace minidb {

// A new relation has no tuples, so its key index needs the key's positions and no rebuild. The key
// is made before the relation is moved away, because declaredKeyColumns reads it.
bool createTable(Catalog& catalog, const CreateStatement& statement, std::string& error) {
  const std::string& name = statement.relation.text;
  if (!catalog.nameIsFree(name, error) || !checkRelationName(name, error)) return false;
  std::vector<Attribute> attributes;
  std::vector<ValueType> types;
  if (!declaredAttributes(statement, attributes, types, error)) return false;
  Relation relation(name, std::move(attributes));
  KeyIndex key(declaredKeyColumns(statement, relation));
  catalog.add(std::move(relation), std::move(key), std::move(types));
  return true;
}

// The catalog's own answer tells whether the name existed; no lookup comes first.
bool dropTable(Catalog& catalog, const DropStatement& statement, std::string& error) {
  if (catalog.drop(statement.relation.text)) return true;
  error = noRelationNamed(statement.relation.text);
  return false;
}

bool showRelation(const Catalog& catalog, const ShowStatement& statement,
                  std::optional<Relation>& shown, std::string& error) {
  const Relation* relation = catalog.findRelation(statement.expression.front().text, error);
  if (relation == nullptr) return false;
  // A copy shares the columns until either side changes them.
  shown = *relation;
  return true;
}

// Takes the relation by value because cells may be rewritten before it is stored. With a `cells`
// other than kEvery the cell loop is skipped: names, types and column sizes are still checked, and
// so are repeated keys, but the cells go in as they stand.
bool enterRelation(Catalog& catalog, Relation relation, std::string& error,
                   std::vector<int> keyColumns, CellCheck cells) {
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
    // Later loops use `rows` for every column, so a column of another length must be refused
    // before them.
    if (attribute.getSize() != rows) {
      error = "the attributes of " + name + " hold different numbers of values";
      return false;
    }
  }
  // Every cell is checked; INTEGER cells are made canonical where they are
  // not already.
  for (std::size_t k = 0; cells == CellCheck::kEvery && k < attributes.size(); ++k) {
    Attribute& attribute = *relation.attributeAt(static_cast<int>(k));
    const ValueType type = types[k];
    // A column held as integers holds canonical integers only: INTEGER
    // values as they stand, read without their text.
    const ColumnCells& stored = attribute.columnCells();
    if (type.kind == ColumnType::kInteger && stored.encoding() == CellEncoding::kInteger &&
        !stored.mayHoldNull()) {
      continue;
    }
    // Made only once a cell must change, then filled with every cell.
    std::optional<Attribute> canonical;
    for (int row = 0; row < rows; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      if (attribute.isNull(row)) {
        // A key attribute admits no NULL; in other columns a NULL is carried over unchanged.
        if (attribute.isKey()) {
          error = nullInKeyError(attribute.getName());
          return false;
        }
        if (canonical) canonical->addNull();
        continue;
      }
      const std::string_view cell = attribute.cellView(row);
      if (isStoredValue(type, cell)) {
        if (canonical) canonical->addCell(std::string(cell));
        continue;
      }
      std::string value(cell);
      // checkValue works on a copy and may rewrite it, which is why `value` and not `cell` is
      // added below.
      if (!checkValue(type, value, attribute.getName(), error)) return false;
      if (!canonical) {
        canonical.emplace();
        canonical->reserveCells(rows);
        // Takes over the cells before this one, which needed no change. If row 3 is the first to
        // change, rows 0 to 2 are copied here, and from then on each pass adds one cell, which
        // keeps the rows aligned.
        canonical->addCells(attribute, row);
      }
      canonical->addCell(std::move(value));
    }
    // Only the cells change places: `canonical` was made without a name, type or key flag, and the
    // attribute must keep its own.
    if (canonical) attribute.swapCells(*canonical);
  }
  KeyIndex key(keyColumns.empty() ? keyColumnsOf(relation) : std::move(keyColumns));
  // Runs after the cells are canonical, so that two spellings of one number count as the same key.
  // The result is the row of a repeated key, or negative when there is none.
  const int repeated = key.rebuild(relation);
  if (repeated >= 0) {
    error = "two tuples of " + name + " have the key " +
            describeKey(relation, key, [&](std::size_t i) -> KeyValue {
              const Attribute& column =
                  relation.attributeList()[static_cast<std::size_t>(key.keyColumns()[i])];
              // Reads the positions from `key`, since the parameter keyColumns may have been moved
              // into it.
              return {column.cellView(repeated), column.isNull(repeated)};
            });
    return false;
  }
  catalog.add(std::move(relation), std::move(key), std::move(types));
  return true;
}

}  // namespace minidb
