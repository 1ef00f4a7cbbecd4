// The algebra's operations on single relations and the product, and the
// engine's members that print their refusals. None of them reads or changes
// the engine's own state.
#include "engine/Algebra.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <utility>

#include "engine/Condition.h"
#include "engine/DBEngine.h"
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

// `relation` under the name `name`; its columns are shared.
Relation named(std::string name, const Relation& relation) {
  return Relation(std::move(name), relation.attributeList());
}

}  // namespace

AlgebraResult projectionOf(const Relation& relation,
                           const std::vector<std::string>& attributeNames) {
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
  return Relation(relation.getTableName(), std::move(chosen));
}

AlgebraResult productOf(const Relation& first, const Relation& second) {
  const int leftRows = first.getTupleCount();
  const int rightRows = second.getTupleCount();
  const std::int64_t rows = std::int64_t{leftRows} * rightRows;
  if (rows > INT_MAX) return Refusal::kTooManyTuples;
  // Tuple i of the first relation followed by each tuple of the second. A
  // side whose tuples stand once each, in order, as they do opposite a
  // single tuple, keeps its columns as they are.
  std::vector<Attribute> leftColumns;
  std::vector<Attribute> rightColumns;
  if (rightRows == 1) {
    for (const Attribute& column : first.attributeList()) {
      leftColumns.push_back(fitToRows(column, leftRows));
    }
  } else {
    leftColumns = emptyColumnsLike(first);
    reserveRows(leftColumns, static_cast<std::size_t>(rows));
    appendEachRowRepeated(leftColumns, first, rightRows);
  }
  if (leftRows == 1) {
    for (const Attribute& column : second.attributeList()) {
      rightColumns.push_back(fitToRows(column, rightRows));
    }
  } else {
    rightColumns = emptyColumnsLike(second);
    reserveRows(rightColumns, static_cast<std::size_t>(rows));
    appendAllRows(rightColumns, second, leftRows);
  }
  Relation result(first.getTableName());
  result.insertAttributes(std::move(leftColumns));
  result.insertAttributes(std::move(rightColumns));
  return result;
}

AlgebraResult renamed(const Relation& relation, std::vector<std::string> newNames) {
  if (relation.attributeList().size() != newNames.size()) return Refusal::kNameCountsDiffer;
  // Attribute i takes new name i, whatever names the others bear meanwhile;
  // the copies share their cells with the relation's own attributes.
  std::vector<Attribute> columns = relation.attributeList();
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i].setName(std::move(newNames[i]));
  return Relation(relation.getTableName(), std::move(columns));
}

AlgebraResult renamed(const Relation& relation, const std::vector<std::string>& oldNames,
                      std::vector<std::string> newNames) {
  if (oldNames.size() != newNames.size()) return Refusal::kNameCountsDiffer;
  if (relation.getAttributeNames() != oldNames) return Refusal::kNotTheAttributes;
  return renamed(relation, std::move(newNames));
}

Relation DBEngine::selection(std::string attributeName, std::string value,
                             Relation relation) const {
  return equality(std::move(attributeName), std::move(value), std::move(relation));
}

Relation DBEngine::projection(std::vector<std::string> attributeNames, Relation relation) const {
  AlgebraResult projected = projectionOf(relation, attributeNames);
  std::string name = relation.getTableName() + kProjectionSuffix;
  if (!projected.relation) return Relation(std::move(name));
  return named(std::move(name), *projected.relation);
}

Relation DBEngine::product(std::string tableName, Relation first, Relation second) const {
  AlgebraResult result = productOf(first, second);
  if (result.relation) return named(std::move(tableName), *result.relation);
  std::cout << kProductTooLarge;
  Relation empty(std::move(tableName));
  empty.insertAttributes(emptyColumnsLike(first));
  empty.insertAttributes(emptyColumnsLike(second));
  return empty;
}

void DBEngine::rename(Relation& relation, std::vector<std::string> oldNames,
                      std::vector<std::string> newNames) const {
  AlgebraResult result = renamed(relation, oldNames, std::move(newNames));
  if (result.relation) {
    relation = std::move(*result.relation);
  } else {
    std::cout << (result.refusal == Refusal::kNameCountsDiffer ? kRenameCountsDiffer
                                                               : kRenameNotTheAttributes);
  }
}

}  // namespace minidb
