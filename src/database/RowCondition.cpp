#include "database/RowCondition.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>
#include <utility>

#include "database/Values.h"
#include "engine/TupleRows.h"

namespace minidb {

namespace {

// The attribute position named by `token`, or -1: a quoted token is always
// a literal.
int columnNamed(const Relation& relation, const Token& token) {
  if (token.quoted) return -1;
  const std::vector<Attribute>& attributes = relation.attributeList();
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    if (attributes[k].getName() == token.text) return static_cast<int>(k);
  }
  return -1;
}

bool isIntegerColumn(const Attribute& attribute) {
  const std::optional<ValueType> type = readTypeText(attribute.getType());
  return type && type->kind == ColumnType::kInteger;
}

// Whether `cell` and `value` are the same text. Sizes and first bytes are
// compared inline: most cells of a scan differ there, and a call to memcmp
// for each would cost more than the scan's own work (a 10^6-cell scan
// takes a third of the time of one with ==).
bool sameText(const std::string& cell, const std::string& value) {
  const std::size_t size = value.size();
  if (cell.size() != size) return false;
  if (size == 0) return true;
  return cell[0] == value[0] && std::memcmp(cell.data(), value.data(), size) == 0;
}

// Appends the rows in [begin, end) whose cell equals `literal`.
void appendRowsEqualTo(const std::vector<std::string>& cells, const std::string& literal, int begin,
                       int end, std::vector<int>& rows) {
  for (int row = begin; row < end; ++row) {
    if (sameText(cells[static_cast<std::size_t>(row)], literal)) rows.push_back(row);
  }
}

// Below this many cells a column is scanned on this thread alone: a thread
// costs more than it saves.
constexpr int kCellsForThreads = 1 << 18;
constexpr unsigned kMostThreads = 4;

// The rows among the first `rows` cells whose cell equals `literal`, in
// order. A long column is bound by the memory's speed more than by one
// processor's, so its parts are scanned side by side, each part's rows
// gathered apart and joined in order. A thread that cannot be started
// leaves its part to this one; what a thread throws is thrown here.
std::vector<int> rowsEqualTo(const std::vector<std::string>& cells, const std::string& literal,
                             int rows) {
  const unsigned parts = rows < kCellsForThreads
                             ? 1
                             : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  std::vector<std::vector<int>> found(parts);
  std::vector<std::exception_ptr> failures(parts);
  const auto scan = [&](unsigned part) {
    try {
      const int begin = static_cast<int>(static_cast<long>(rows) * part / parts);
      const int end = static_cast<int>(static_cast<long>(rows) * (part + 1) / parts);
      appendRowsEqualTo(cells, literal, begin, end, found[part]);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  std::vector<bool> started(parts, false);
  try {
    helpers.reserve(parts);
    for (unsigned part = 1; part < parts; ++part) {
      helpers.emplace_back(scan, part);
      started[part] = true;
    }
  } catch (...) {
    // The parts not started are scanned here.
  }
  scan(0);
  for (unsigned part = 1; part < parts; ++part) {
    if (!started[part]) scan(part);
  }
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  if (parts == 1) return std::move(found.front());
  std::size_t total = 0;
  for (const std::vector<int>& part : found) total += part.size();
  std::vector<int> all;
  all.reserve(total);
  for (const std::vector<int>& part : found) all.insert(all.end(), part.begin(), part.end());
  return all;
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
  const auto text = [&](const Operand& operand) -> const std::string& {
    if (operand.column < 0) return operand.literal;
    return cellAt(attributes[static_cast<std::size_t>(operand.column)], row);
  };
  const std::string& left = text(comparison.left);
  const std::string& right = text(comparison.right);
  if (comparison.op == Operator::kEqual) return left == right;
  if (comparison.op == Operator::kNotEqual) return left != right;
  if (!comparison.integer) {
    const int order = left.compare(right);
    return ordered(comparison.op, order < 0 ? -1 : (order > 0 ? 1 : 0));
  }
  const auto number = [&](const Operand& operand, const std::string& cell, std::int64_t& value) {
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

bool RowCondition::holds(const Relation& relation, int row) const {
  for (const Bound& comparison : comparisons) {
    if (!test(comparison, relation, row)) return false;
  }
  return true;
}

void RowCondition::filter(const Bound& comparison, const Relation& relation,
                          std::vector<int>& rows) const {
  std::size_t kept = 0;
  for (int row : rows) {
    if (test(comparison, relation, row)) rows[kept++] = row;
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
    const Attribute& attribute = relation.attributeList()[static_cast<std::size_t>(column.column)];
    const std::vector<std::string>& cells = attribute.cells();
    const std::string& literal = value.literal;
    const int present = std::min(count, static_cast<int>(cells.size()));
    rows = rowsEqualTo(cells, literal, present);
    // Missing cells read as empty.
    if (literal.empty()) {
      for (int row = present; row < count; ++row) rows.push_back(row);
    }
  } else {
    for (int row = 0; row < count; ++row) {
      if (test(first, relation, row)) rows.push_back(row);
    }
  }
  for (std::size_t i = 1; i < comparisons.size(); ++i) filter(comparisons[i], relation, rows);
  return rows;
}

}  // namespace minidb
