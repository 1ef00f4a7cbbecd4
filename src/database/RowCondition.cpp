#include "database/RowCondition.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/Condition.h"
#include "engine/TupleRows.h"
#include "types/Interruption.h"
#include "types/Values.h"

namespace minidb {

namespace {

// The attribute position named by `token`, or -1: a quoted token is always
// a literal.
int columnNamed(const Relation& relation, const Token& token) {
  return token.quoted ? -1 : relation.findAttributePosition(token.text);
}

bool isIntegerColumn(const Attribute& attribute) {
  const std::optional<ValueType> type = readTypeText(attribute.getType());
  return type && type->kind == ColumnType::kInteger;
}

std::string where(const Comparison& comparison) {
  return " at token " + std::to_string(comparison.left.number);
}

}  // namespace

bool RowCondition::ordered(Operator op, int order) {
  switch (op) {
    case Operator::kEqual:
      return order == 0;
    case Operator::kNotEqual:
      return order != 0;
    case Operator::kLess:
      return order < 0;
    case Operator::kLessOrEqual:
      return order <= 0;
    case Operator::kGreater:
      return order > 0;
    case Operator::kGreaterOrEqual:
      return order >= 0;
  }
  return false;
}

std::optional<RowCondition> RowCondition::bind(const std::vector<Comparison>& comparisons,
                                               const Relation& relation, std::string& error) {
  RowCondition condition;
  condition.comparisons.reserve(comparisons.size());
  const std::vector<Attribute>& attributes = relation.attributeList();
  for (const Comparison& comparison : comparisons) {
    Bound bound;
    const std::string& op = comparison.op.text;
    if (comparison.op.quoted) {
      error = "\"" + op + "\" is not an operator at token " + std::to_string(comparison.op.number);
      return std::nullopt;
    }
    if (op == "=" || op == "==") {
      bound.op = Operator::kEqual;
    } else if (op == "!=") {
      bound.op = Operator::kNotEqual;
    } else if (op == "<") {
      bound.op = Operator::kLess;
    } else if (op == "<=") {
      bound.op = Operator::kLessOrEqual;
    } else if (op == ">") {
      bound.op = Operator::kGreater;
    } else if (op == ">=") {
      bound.op = Operator::kGreaterOrEqual;
    } else {
      error = quoted(op) + " is not an operator at token " + std::to_string(comparison.op.number) +
              ": the operators are = == != < <= > >=";
      return std::nullopt;
    }
    bound.left.column = columnNamed(relation, comparison.left);
    bound.right.column = columnNamed(relation, comparison.right);
    if (bound.left.column < 0 && bound.right.column < 0) {
      error = "neither " + quoted(comparison.left.text) + " nor " + quoted(comparison.right.text) +
              " is an attribute of " + relation.getTableName() + where(comparison);
      return std::nullopt;
    }
    if (bound.left.column >= 0 && bound.right.column >= 0) {
      const Attribute& left = attributes[static_cast<std::size_t>(bound.left.column)];
      const Attribute& right = attributes[static_cast<std::size_t>(bound.right.column)];
      bound.integer = isIntegerColumn(left);
      if (bound.integer != isIntegerColumn(right)) {
        error = "cannot compare " + left.getName() + " (" + left.getType() + ") with " +
                right.getName() + " (" + right.getType() + ")" + where(comparison);
        return std::nullopt;
      }
    } else {
      const bool literalOnLeft = bound.left.column < 0;
      const Attribute& attribute = attributes[static_cast<std::size_t>(
          literalOnLeft ? bound.right.column : bound.left.column)];
      Operand& literal = literalOnLeft ? bound.left : bound.right;
      literal.literal = (literalOnLeft ? comparison.left : comparison.right).text;
      bound.integer = isIntegerColumn(attribute);
      if (bound.integer) {
        // The literal is compared in canonical form, as the cells are stored.
        if (!checkValue(ValueType{ColumnType::kInteger, 0}, literal.literal, attribute.getName(),
                        error) ||
            !readInteger(literal.literal, literal.number)) {
          error += where(comparison);
          return std::nullopt;
        }
      }
    }
    condition.comparisons.push_back(std::move(bound));
  }
  return condition;
}

bool RowCondition::test(const Bound& comparison, const Relation& relation, int row) const {
  const std::vector<Attribute>& attributes = relation.attributeList();
  const auto text = [&](const Operand& operand) -> std::string_view {
    if (operand.column < 0) return operand.literal;
    return cellAt(attributes[static_cast<std::size_t>(operand.column)], row);
  };
  const std::string_view left = text(comparison.left);
  const std::string_view right = text(comparison.right);
  if (comparison.op == Operator::kEqual) return left == right;
  if (comparison.op == Operator::kNotEqual) return left != right;
  if (!comparison.integer) {
    const int order = left.compare(right);
    return ordered(comparison.op, order < 0 ? -1 : (order > 0 ? 1 : 0));
  }
  const auto number = [&](const Operand& operand, std::string_view cell, std::int64_t& value) {
    if (operand.column < 0) {
      value = operand.number;
      return true;
    }
    return readInteger(cell, value);
  };
  std::int64_t leftNumber = 0;
  std::int64_t rightNumber = 0;
  if (!number(comparison.left, left, leftNumber) || !number(comparison.right, right, rightNumber)) {
    return false;
  }
  return ordered(comparison.op, leftNumber < rightNumber ? -1 : (leftNumber > rightNumber ? 1 : 0));
}

RowCondition::Pinned RowCondition::pinned() const {
  for (const Bound& comparison : comparisons) {
    const bool attributeWithLiteral = (comparison.left.column < 0) != (comparison.right.column < 0);
    if (!attributeWithLiteral || comparison.op != Operator::kEqual) continue;
    const bool literalOnLeft = comparison.left.column < 0;
    const Operand& literal = literalOnLeft ? comparison.left : comparison.right;
    return {literalOnLeft ? comparison.right.column : comparison.left.column, &literal.literal};
  }
  return {};
}

bool RowCondition::holds(const Relation& relation, int row) const {
  for (const Bound& comparison : comparisons) {
    if (!test(comparison, relation, row)) return false;
  }
  return true;
}

void RowCondition::filter(const Bound& comparison, const Relation& relation,
                          std::vector<int>& rows) const {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    checkInterruptEvery(i);
    if (test(comparison, relation, rows[i])) rows[kept++] = rows[i];
  }
  rows.resize(kept);
}

std::vector<int> RowCondition::matchingRows(const Relation& relation) const {
  const int count = relation.getTupleCount();
  std::vector<int> rows;
  if (comparisons.empty()) {
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) rows.push_back(row);
    return rows;
  }
  // The first comparison scans the relation; the others only test the rows
  // it let through.
  const Bound& first = comparisons.front();
  const bool attributeWithLiteral = (first.left.column < 0) != (first.right.column < 0);
  if (attributeWithLiteral && first.op == Operator::kEqual) {
    // The common case, equality with a value, reads the column alone.
    const Operand& column = first.left.column < 0 ? first.right : first.left;
    const Operand& value = first.left.column < 0 ? first.left : first.right;
    rows = rowsEqualTo(relation.attributeList()[static_cast<std::size_t>(column.column)],
                       value.literal, count);
  } else {
    for (int row = 0; row < count; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      if (test(first, relation, row)) rows.push_back(row);
    }
  }
  for (std::size_t i = 1; i < comparisons.size(); ++i) filter(comparisons[i], relation, rows);
  return rows;
}

}  // namespace minidb
