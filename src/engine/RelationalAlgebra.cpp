// The engine's relational-algebra operations on single relations and the
// product. None of them reads or changes the engine's own state.
#include "engine/DBEngine.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <utility>

#include "engine/Condition.h"
#include "engine/TupleRows.h"

namespace minidb {

namespace {

constexpr const char* kProjectionSuffix = " Projection";
constexpr const char* kRenameCountsDiffer =
    "FAILURE TO RENAME: number of attributes do not match.\n";
constexpr const char* kRenameNotTheAttributes =
    "FAILURE TO RENAME: the attributes to be renamed do not exist in the relation.\n";
constexpr const char* kProductTooLarge =
    "Failure to multiply: the product would hold more than 2147483647 tuples.\n";

}  // namespace

Relation DBEngine::selection(std::string attributeName, std::string value,
                             Relation relation) const {
  return equality(std::move(attributeName), std::move(value), std::move(relation));
}

Relation DBEngine::projection(std::vector<std::string> attributeNames, Relation relation) const {
  // Every chosen column keeps one cell per tuple of the input, so the
  // projection holds exactly the input's tuples even if a later column leads.
  // A name takes every attribute that bears it, not only the first.
  const int rows = relation.getTupleCount();
  std::vector<Attribute> chosen;
  for (const std::string& name : attributeNames) {
    for (int k : relation.findAttributePositions(name)) {
      chosen.push_back(fitToRows(relation.attributeList()[static_cast<std::size_t>(k)], rows));
    }
  }
  return Relation(relation.getTableName() + kProjectionSuffix, std::move(chosen));
}

Relation DBEngine::product(std::string tableName, Relation first, Relation second) const {
  std::vector<Attribute> leftColumns = emptyColumnsLike(first);
  std::vector<Attribute> rightColumns = emptyColumnsLike(second);
  const int leftRows = first.getTupleCount();
  const int rightRows = second.getTupleCount();
  const std::int64_t rows = std::int64_t{leftRows} * rightRows;
  if (rows > INT_MAX) {
    std::cout << kProductTooLarge;
  } else {
    // Tuple i of the first relation followed by each tuple of the second.
    reserveRows(leftColumns, static_cast<std::size_t>(rows));
    reserveRows(rightColumns, static_cast<std::size_t>(rows));
    appendEachRowRepeated(leftColumns, first, rightRows);
    appendAllRows(rightColumns, second, leftRows);
  }
  Relation result(std::move(tableName));
  result.insertAttributes(std::move(leftColumns));
  result.insertAttributes(std::move(rightColumns));
  return result;
}

void DBEngine::rename(Relation& relation, std::vector<std::string> oldNames,
                      std::vector<std::string> newNames) const {
  if (oldNames.size() != newNames.size()) {
    std::cout << kRenameCountsDiffer;
    return;
  }
  if (relation.getAttributeNames() != oldNames) {
    std::cout << kRenameNotTheAttributes;
    return;
  }
  // Attribute i takes new name i, whatever names the others bear meanwhile;
  // the copies share their cells with the relation's own attributes.
  std::vector<Attribute> renamed = relation.attributeList();
  for (std::size_t i = 0; i < renamed.size(); ++i) renamed[i].setName(std::move(newNames[i]));
  relation = Relation(relation.getTableName(), std::move(renamed));
}

}  // namespace minidb
