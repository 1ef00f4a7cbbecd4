// The natural join and duplicate elimination, both through a GroupIndex: the
// join indexes the right relation on the shared attributes and looks up
// every left tuple; duplicate elimination indexes a relation on all of its
// attributes and keeps each group's first tuple. Then the engine's members
// that print their refusals.
#include "engine/Algebra.h"

#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/DBEngine.h"
#include "engine/GroupIndex.h"
#include "engine/JoinLayout.h"
#include "engine/TupleRows.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

constexpr const char* kJoinTooLarge =
    "Failure to join: the join would hold more than 2147483647 tuples.\n";

// Whether `rows` is exactly 0, 1, ..., count - 1.
bool isEveryRowInOrder(const std::vector<int>& rows, int count) {
  if (rows.size() != static_cast<std::size_t>(count)) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] != static_cast<int>(i)) return false;
  }
  return true;
}

// The cells of `column` at `rows`, as a column of its own; when the rows
// are every row in order, the column's cells are shared instead of copied.
Attribute gathered(const Attribute& column, const std::vector<int>& rows, bool everyRowInOrder,
                   int count) {
  if (everyRowInOrder) return fitToRows(column, count);
  Attribute result = emptyColumnLike(column);
  result.addCells(column, rows);
  return result;
}

}  // namespace

AlgebraResult naturalJoinOf(const Relation& left, const Relation& right) {
  const JoinLayout layout = layoutOf(left, right);
  const int leftCount = left.getTupleCount();
  const int rightCount = right.getTupleCount();
  // Each right tuple may well have a key of its own: room for that many
  // groups spares the index its growing.
  const GroupIndex index(layout.rightKey, rightCount, rightCount);
  std::vector<int> leftRows;
  std::vector<int> rightRows;
  if (!index.matchRows(layout.leftKey, leftCount, leftRows, rightRows)) {
    return Refusal::kTooManyTuples;
  }

  const bool leftInOrder = isEveryRowInOrder(leftRows, leftCount);
  const bool rightInOrder = isEveryRowInOrder(rightRows, rightCount);
  std::vector<Attribute> columns;
  columns.reserve(left.attributeList().size() + layout.rightOthers.size());
  for (const Attribute& column : left.attributeList()) {
    checkInterrupt();
    columns.push_back(gathered(column, leftRows, leftInOrder, leftCount));
  }
  for (const Attribute* column : layout.rightOthers) {
    checkInterrupt();
    columns.push_back(gathered(*column, rightRows, rightInOrder, rightCount));
  }
  return Relation(left.getTableName(), std::move(columns));
}

AlgebraResult withoutDuplicates(const Relation& relation) {
  // The columns are shared, not copied, when there is no duplicate.
  std::vector<const Attribute*> columns;
  for (const Attribute& column : relation.attributeList()) columns.push_back(&column);
  const GroupIndex index(std::move(columns), relation.getTupleCount());
  return pickRows(relation.getTableName(), relation, index.firstRowOfEachGroup());
}

Relation DBEngine::naturalJoin(Relation left, Relation right) const {
  AlgebraResult joined = naturalJoinOf(left, right);
  if (joined.relation) return std::move(*joined.relation);
  std::cout << kJoinTooLarge;
  std::vector<Attribute> columns = emptyColumnsLike(left);
  for (const Attribute* column : layoutOf(left, right).rightOthers) {
    columns.push_back(emptyColumnLike(*column));
  }
  return Relation(left.getTableName(), std::move(columns));
}

Relation DBEngine::removeDuplicates(Relation relation) const {
  AlgebraResult unique = withoutDuplicates(relation);
  return unique.relation ? std::move(*unique.relation) : relation;
}

}  // namespace minidb
