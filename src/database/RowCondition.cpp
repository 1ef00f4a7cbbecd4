/*
 * Binds a parsed condition to one relation and tests that relation's rows with it. bind resolves
 * names to column positions, literals to numbers and operators to an enum, and reports errors, so
 * that evaluation has none to report. A bound tree is evaluated for one row by truthAt, or for a
 * whole column at a time by truthsOf, which uses the column's encoding and falls back on truthAt;
 * the two must agree on every row. Truth has three values, and a row matches only on kTrue.
 * matchingRows picks the cheapest route, and pinned exposes an equality a caller can use.
 */
#include "database/RowCondition.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/Condition.h"
#include "engine/TupleRows.h"
#include "grammar/Keywords.h"
#include "types/Interruption.h"
#include "types/Like.h"
#include "types/NumberOrder.h"
#include "types/Real.h"

namespace minidb {

namespace {

// The attribute position named by `token`, or -1: a quoted token is always
// a literal.
int columnNamed(const Relation& relation, const Token& token) {
  return token.quoted ? -1 : relation.findAttributePosition(token.text);
}

std::optional<ValueType> typeOf(const Attribute& attribute) {
  return readTypeText(attribute.getType());
}

bool isNumberColumn(const Attribute& attribute) {
  const std::optional<ValueType> type = typeOf(attribute);
  return type && isNumberType(type->kind);
}

// An attribute whose type text cannot be read counts as VARCHAR here and as no number in
// isNumberColumn, so its cells are compared as text.
bool isVarcharColumn(const Attribute& attribute) {
  const std::optional<ValueType> type = typeOf(attribute);
  return !type || type->kind == ColumnType::kVarchar;
}

// Whether cell `row` of `column` is NULL: the one place where a condition
// asks.
bool isNullCell(const Attribute& column, int row) { return column.isNull(row); }

// Cell `row` of a number column as a number: read from a numeric encoding
// as it stands, from the text otherwise. False for a cell that is no number.
bool numberAt(const Attribute& column, int row, Number& number) {
  // Rows past the stored cells skip the numeric branches and go through cellAt, so integerAt and
  // realAt are not asked for a row the column lacks.
  const ColumnCells& cells = column.columnCells();
  const auto at = static_cast<std::size_t>(row);
  if (at < cells.size() && cells.encoding() == CellEncoding::kInteger) {
    number.integer = true;
    number.whole = cells.integerAt(at);
    return true;
  }
  if (at < cells.size() && cells.encoding() == CellEncoding::kReal) {
    number.integer = false;
    number.real = cells.realAt(at);
    return true;
  }
  return readNumber(cellAt(column, row), number);
}

// The position given is that of the comparison's left operand, whichever side is at fault.
std::string where(const Comparison& comparison) {
  return " at token " + std::to_string(comparison.left.number);
}

const Attribute& attributeAt(const Relation& relation, int column) {
  return relation.attributeList()[static_cast<std::size_t>(column)];
}

}  // namespace

// Fills in the operator, both operands and how they are to be compared. At least one side must be
// a column. With two columns the types only have to be both numbers or both not, so INTEGER beside
// REAL is accepted; with a literal, the column's type decides how the literal is read.
bool RowCondition::bindComparison(const Condition& condition, const Relation& relation, Node& node,
                                  std::string& error) {
  const Comparison& comparison = condition.comparison;
  const std::string& op = comparison.op.text;
  if (op == "=" || op == "==") {
    node.op = Operator::kEqual;
  } else if (op == "!=" || op == "<>") {
    node.op = Operator::kNotEqual;
  } else if (op == "<") {
    node.op = Operator::kLess;
  } else if (op == "<=") {
    node.op = Operator::kLessOrEqual;
  } else if (op == ">") {
    node.op = Operator::kGreater;
  } else if (op == ">=") {
    node.op = Operator::kGreaterOrEqual;
  } else {
    error = quoted(op) + " is not an operator at token " + std::to_string(comparison.op.number) +
            ": the operators are = == != <> < <= > >=";
    return false;
  }
  node.left.column = columnNamed(relation, comparison.left);
  node.right.column = columnNamed(relation, comparison.right);
  if (node.left.column < 0 && node.right.column < 0) {
    error = "neither " + quoted(comparison.left.text) + " nor " + quoted(comparison.right.text) +
            " is an attribute of " + relation.getTableName() + where(comparison);
    return false;
  }
  if (node.left.column >= 0 && node.right.column >= 0) {
    const Attribute& left = attributeAt(relation, node.left.column);
    const Attribute& right = attributeAt(relation, node.right.column);
    node.numbers = isNumberColumn(left);
    if (node.numbers != isNumberColumn(right)) {
      error = "cannot compare " + left.getName() + " (" + left.getType() + ") with " +
              right.getName() + " (" + right.getType() + ")" + where(comparison);
      return false;
    }
    return true;
  }
  const bool literalOnLeft = node.left.column < 0;
  const Attribute& attribute =
      attributeAt(relation, literalOnLeft ? node.right.column : node.left.column);
  Operand& literal = literalOnLeft ? node.left : node.right;
  literal.literal = (literalOnLeft ? comparison.left : comparison.right).text;
  const std::optional<ValueType> type = typeOf(attribute);
  node.numbers = type && isNumberType(type->kind);
  // Text columns keep this value: equality with a literal is then plain equality of texts. The
  // number cases below may take it back.
  node.textEquality = true;
  if (!node.numbers) return true;
  if (!readLiteralNumber(literal, attribute.getName(), error)) {
    error += where(comparison);
    return false;
  }
  // Equality compares the stored texts where the literal has the canonical
  // text of a value of the column's type; any other literal (4.5 beside an
  // INTEGER, an integer that no double holds exactly beside a REAL)
  // compares as a number.
  const Number& number = literal.number;
  // On an INTEGER column a literal read as the whole number 7 is rewritten to the text "7", the
  // form the cells have. A literal such as 4.5 has no such form, so textEquality is turned off and
  // the comparison is done on numbers.
  if (type->kind == ColumnType::kInteger) {
    node.textEquality = number.integer;
    if (number.integer) literal.literal = std::to_string(number.whole);
  } else if (number.integer) {
    // Converting and comparing back shows whether the double is exact. 9007199254740993 becomes
    // 9007199254740992.0, which differs, so that literal stays an integer and is compared as a
    // number; 5 survives and is treated as a REAL from here on.
    const auto real = static_cast<double>(number.whole);
    node.textEquality = compareNumbers(real, number.whole) == 0;
    if (node.textEquality) {
      // A double holds it exactly: it compares with the cells as a REAL.
      literal.literal = realText(real);
      literal.number.integer = false;
      literal.number.real = real;
    }
  } else {
    literal.literal = realText(number.real);
  }
  return true;
}

// Tries an integer first, so that whole numbers keep all their digits instead of passing through a
// double. Text that is no integer is read as a REAL, and each way of failing has its own message;
// bindComparison adds the token position.
bool RowCondition::readLiteralNumber(Operand& literal, const std::string& attribute,
                                     std::string& error) {
  if (readInteger(literal.literal, literal.number.whole)) {
    literal.number.integer = true;
    return true;
  }
  literal.number.integer = false;
  switch (readReal(literal.literal, literal.number.real)) {
    case RealReading::kRead:
      return true;
    case RealReading::kOutOfRange:
      error = quoted(literal.literal) + " is out of the REAL range (attribute " + attribute + ")";
      return false;
    case RealReading::kTooCloseToZero:
      error =
          quoted(literal.literal) + " is too close to 0 for a REAL (attribute " + attribute + ")";
      return false;
    case RealReading::kNotAReal:
      break;
  }
  error = quoted(literal.literal) + " is not a number (attribute " + attribute + ")";
  return false;
}

// Copies the shape of the condition into `node` and resolves each leaf on the way down. It stops
// at the first error and leaves the node half filled, which is harmless because bind then discards
// the whole tree.
bool RowCondition::bindNode(const Condition& condition, const Relation& relation, Node& node,
                            std::string& error) {
  node.kind = condition.kind;
  node.negated = condition.negated;
  const Comparison& comparison = condition.comparison;
  switch (condition.kind) {
    case Condition::Kind::kAlways:
      return true;
    case Condition::Kind::kComparison:
      return bindComparison(condition, relation, node, error);
    case Condition::Kind::kIsNull:
      node.left.column = columnNamed(relation, comparison.left);
      if (node.left.column < 0) {
        error = quoted(comparison.left.text) + " is not an attribute of " +
                relation.getTableName() + where(comparison);
        return false;
      }
      return true;
    case Condition::Kind::kLike: {
      node.left.column = columnNamed(relation, comparison.left);
      if (node.left.column < 0) {
        error = quoted(comparison.left.text) + " is not an attribute of " +
                relation.getTableName() + where(comparison);
        return false;
      }
      const Attribute& attribute = attributeAt(relation, node.left.column);
      if (!isVarcharColumn(attribute)) {
        error = "LIKE needs a VARCHAR attribute, not " + attribute.getName() + " (" +
                attribute.getType() + ")" + where(comparison);
        return false;
      }
      // An unquoted pattern that happens to name an attribute is refused rather than taken as
      // text, because the pattern is fixed at binding and cannot vary by row.
      if (columnNamed(relation, comparison.right) >= 0) {
        error = "the pattern of LIKE is a value, not the attribute " + comparison.right.text +
                " at token " + std::to_string(comparison.right.number) + " (quote it for the text)";
        return false;
      }
      node.right.literal = comparison.right.text;
      const std::optional<std::string_view> prefix = likePrefix(node.right.literal);
      node.plainPrefix = prefix.has_value();
      // Keeps a length and not the view: a view into the literal could dangle once the node is
      // copied or moved.
      if (prefix) node.prefixLength = prefix->size();
      return true;
    }
    case Condition::Kind::kNot:
    case Condition::Kind::kAnd:
    case Condition::Kind::kOr:
      // Sized before the loop, so each operand is bound in its final place.
      node.operands.resize(condition.operands.size());
      for (std::size_t i = 0; i < condition.operands.size(); ++i) {
        if (!bindNode(condition.operands[i], relation, node.operands[i], error)) return false;
      }
      return true;
  }
  return true;
}

std::optional<RowCondition> RowCondition::bind(const Condition& condition, const Relation& relation,
                                               std::string& error) {
  RowCondition bound;
  if (!bindNode(condition, relation, bound.root, error)) return std::nullopt;
  return bound;
}

// True for a comparison of one column with one literal by =, where matching the literal's text
// finds exactly the equal cells. The two tests `column < 0` must differ, which rules out column
// beside column. pinned and matchingRows rely on this to look up literal.literal as text.
bool RowCondition::isEquality(const Node& node) {
  return node.kind == Condition::Kind::kComparison && node.op == Operator::kEqual &&
         node.textEquality && (node.left.column < 0) != (node.right.column < 0);
}

// Turns a three-way order into a truth: negative for left before right, 0 for equal, positive for
// after. An order of -1 makes <, <= and != true. It never gives kUnknown, so NULL must be dealt
// with before the call.
RowCondition::Truth RowCondition::ordered(Operator op, int order) {
  bool result = false;
  switch (op) {
    case Operator::kEqual:
      result = order == 0;
      break;
    case Operator::kNotEqual:
      result = order != 0;
      break;
    case Operator::kLess:
      result = order < 0;
      break;
    case Operator::kLessOrEqual:
      result = order <= 0;
      break;
    case Operator::kGreater:
      result = order > 0;
      break;
    case Operator::kGreaterOrEqual:
      result = order >= 0;
      break;
  }
  return result ? kTrue : kFalse;
}

// Compares two texts that are known not to be NULL. For a literal operand of a number comparison
// the text is used only by the equality shortcut; otherwise the number read at binding is taken.
RowCondition::Truth RowCondition::compare(const Node& node, std::string_view left,
                                          std::string_view right) {
  if (node.kind == Condition::Kind::kLike) {
    // With a plain prefix only the first prefixLength characters of the pattern count: a length of
    // 2 asks whether the cell starts with those two, and likeMatches is not needed.
    const bool match = node.plainPrefix ? left.starts_with(right.substr(0, node.prefixLength))
                                        : likeMatches(left, right);
    return match != node.negated ? kTrue : kFalse;
  }
  if (!node.numbers) {
    const int order = left.compare(right);
    return ordered(node.op, order < 0 ? -1 : (order > 0 ? 1 : 0));
  }
  if (node.textEquality) {
    // Both texts are canonical here, one text for each value, so comparing them gives the numeric
    // answer without reading the cell as a number.
    if (node.op == Operator::kEqual) return left == right ? kTrue : kFalse;
    if (node.op == Operator::kNotEqual) return left != right ? kTrue : kFalse;
  }
  const auto number = [](const Operand& operand, std::string_view cell, Number& value) {
    if (operand.column < 0) {
      value = operand.number;
      return true;
    }
    return readNumber(cell, value);
  };
  Number leftNumber;
  Number rightNumber;
  // A cell that is no number satisfies no comparison.
  if (!number(node.left, left, leftNumber) || !number(node.right, right, rightNumber)) {
    return kFalse;
  }
  // Handles an integer beside a real, which the raw operators on either type alone could not.
  return ordered(node.op, compareNumber(leftNumber, rightNumber));
}

// Evaluates `count` rows of one numeric column against a literal of the same type; `truths` must
// have at least `count` entries. The operator is first mirrored if the literal stands on the left,
// so 5 < cell is run as cell > 5, and the loops need only one operand order. Choosing the operator
// outside the loop leaves a single comparison per row. It knows nothing of NULL, so the caller
// must exclude columns that may hold one.
template <typename Value, typename Read>
void RowCondition::numberTruths(std::size_t count, Operator op, bool literalOnLeft, Value literal,
                                Read read, std::vector<Truth>& truths) {
  // literal < cell is cell > literal, and so on.
  if (literalOnLeft) {
    switch (op) {
      case Operator::kLess:
        op = Operator::kGreater;
        break;
      case Operator::kLessOrEqual:
        op = Operator::kGreaterOrEqual;
        break;
      case Operator::kGreater:
        op = Operator::kLess;
        break;
      case Operator::kGreaterOrEqual:
        op = Operator::kLessOrEqual;
        break;
      case Operator::kEqual:
      case Operator::kNotEqual:
        break;
    }
  }
  const auto fill = [&](auto holds) {
    for (std::size_t row = 0; row < count; ++row) {
      checkInterruptEvery(row);
      truths[row] = holds(read(row)) ? kTrue : kFalse;
    }
  };
  switch (op) {
    case Operator::kEqual:
      return fill([literal](Value value) { return value == literal; });
    case Operator::kNotEqual:
      return fill([literal](Value value) { return value != literal; });
    case Operator::kLess:
      return fill([literal](Value value) { return value < literal; });
    case Operator::kLessOrEqual:
      return fill([literal](Value value) { return value <= literal; });
    case Operator::kGreater:
      return fill([literal](Value value) { return value > literal; });
    case Operator::kGreaterOrEqual:
      return fill([literal](Value value) { return value >= literal; });
  }
}

// Compares two numbers in one row without going through their text where the encoding allows it.
// Each side reports kTrue when it produced a number, kUnknown for NULL and kFalse for a cell that
// is no number.
RowCondition::Truth RowCondition::compareNumbersAt(const Node& node, const Relation& relation,
                                                   int row) {
  const auto side = [&](const Operand& operand, Number& number) -> Truth {
    if (operand.column < 0) {
      number = operand.number;
      return kTrue;
    }
    const Attribute& column = attributeAt(relation, operand.column);
    if (isNullCell(column, row)) return kUnknown;
    // A cell that is no number satisfies no comparison.
    return numberAt(column, row, number) ? kTrue : kFalse;
  };
  Number left;
  Number right;
  const Truth leftTruth = side(node.left, left);
  const Truth rightTruth = side(node.right, right);
  // The lower truth wins: a NULL beside a good number gives kUnknown, but a NULL beside a cell
  // that is no number gives kFalse.
  if (leftTruth != kTrue || rightTruth != kTrue) return std::min(leftTruth, rightTruth);
  return ordered(node.op, compareNumber(left, right));
}

// Evaluates one row by walking the tree, in three-valued logic. AND is the minimum, OR the maximum
// and NOT the distance from kTrue, which works only while Truth runs kFalse, kUnknown, kTrue in
// even steps from 0. Adding or reordering values would break all three.
RowCondition::Truth RowCondition::truthAt(const Node& node, const Relation& relation, int row) {
  const auto side = [&](const Operand& operand, bool& null) -> std::string_view {
    if (operand.column < 0) return operand.literal;
    const Attribute& column = attributeAt(relation, operand.column);
    // Only ever turns `null` on, so one flag serves both sides and the second call cannot erase
    // what the first found.
    null = null || isNullCell(column, row);
    return cellAt(column, row);
  };
  switch (node.kind) {
    case Condition::Kind::kAlways:
      return kTrue;
    case Condition::Kind::kIsNull: {
      const bool null = isNullCell(attributeAt(relation, node.left.column), row);
      // IS NULL always has a definite answer, so it never yields kUnknown; `!=` flips it for the
      // negated form.
      return null != node.negated ? kTrue : kFalse;
    }
    case Condition::Kind::kComparison:
      if (node.numbers) return compareNumbersAt(node, relation, row);
      [[fallthrough]];
    case Condition::Kind::kLike: {
      bool null = false;
      const std::string_view left = side(node.left, null);
      const std::string_view right = side(node.right, null);
      // Comes before compare, so a NULL cell stays kUnknown under a negated LIKE too, instead of
      // being turned into a match.
      if (null) return kUnknown;
      return compare(node, left, right);
    }
    case Condition::Kind::kNot:
      // Swaps kTrue and kFalse and leaves kUnknown as it is, so negating a comparison with NULL
      // does not select the row.
      return static_cast<Truth>(kTrue - truthAt(node.operands.front(), relation, row));
    case Condition::Kind::kAnd: {
      Truth truth = kTrue;
      for (const Node& operand : node.operands) {
        truth = std::min(truth, truthAt(operand, relation, row));
        // No later operand can raise a minimum that is already the lowest. kUnknown must not stop
        // the loop, because a later kFalse still changes the result.
        if (truth == kFalse) break;
      }
      return truth;
    }
    case Condition::Kind::kOr: {
      Truth truth = kFalse;
      for (const Node& operand : node.operands) {
        truth = std::max(truth, truthAt(operand, relation, row));
        // The mirror of AND: kTrue is the highest value and ends the search, while kUnknown can
        // still become kTrue.
        if (truth == kTrue) break;
      }
      return truth;
    }
  }
  return kFalse;
}

// Fills `truths`, whose size is the number of rows wanted, with what truthAt would give for each
// row. Inner nodes combine whole vectors; leaves choose between a numeric loop, a table per
// dictionary code and row-by-row evaluation.
void RowCondition::truthsOf(const Node& node, const Relation& relation,
                            std::vector<Truth>& truths) {
  const std::size_t count = truths.size();
  switch (node.kind) {
    case Condition::Kind::kAlways:
      std::fill(truths.begin(), truths.end(), kTrue);
      return;
    case Condition::Kind::kNot:
      truthsOf(node.operands.front(), relation, truths);
      for (Truth& truth : truths) truth = static_cast<Truth>(kTrue - truth);
      return;
    case Condition::Kind::kAnd:
    case Condition::Kind::kOr: {
      const bool all = node.kind == Condition::Kind::kAnd;
      truthsOf(node.operands.front(), relation, truths);
      // One buffer serves every further operand, since each call overwrites it completely. Unlike
      // truthAt, this evaluates all operands even where a row is already decided.
      std::vector<Truth> more(count);
      for (std::size_t i = 1; i < node.operands.size(); ++i) {
        truthsOf(node.operands[i], relation, more);
        for (std::size_t row = 0; row < count; ++row) {
          truths[row] = all ? std::min(truths[row], more[row]) : std::max(truths[row], more[row]);
        }
      }
      return;
    }
    case Condition::Kind::kIsNull:
    case Condition::Kind::kComparison:
    case Condition::Kind::kLike:
      break;
  }
  // Exactly one side is a column. With two columns `cells` stays null and the rows are taken one
  // at a time further down.
  const bool oneColumn = (node.left.column < 0) != (node.right.column < 0);
  const Attribute* column =
      oneColumn
          ? &attributeAt(relation, node.left.column < 0 ? node.right.column : node.left.column)
          : nullptr;
  const ColumnCells* cells = column != nullptr ? &column->columnCells() : nullptr;
  if (node.kind == Condition::Kind::kComparison && node.numbers && cells != nullptr &&
      cells->isNumeric()) {
    // A numeric column: its numbers beside the literal's, in one loop.
    const bool literalOnLeft = node.left.column < 0;
    const Number& literal = literalOnLeft ? node.left.number : node.right.number;
    // A column may store fewer cells than there are rows asked for; the loops over the encoding
    // stop here and the rest goes through truthAt.
    const std::size_t stored = std::min(count, cells->size());
    const bool nulls = cells->mayHoldNull();
    const bool integers = cells->encoding() == CellEncoding::kInteger;
    // The common cases, numbers and literal of one type and no NULL, in a
    // loop of plain comparisons.
    if (!nulls && !integers && !literal.integer) {
      numberTruths(
          stored, node.op, literalOnLeft, literal.real,
          [cells](std::size_t row) { return cells->realAt(row); }, truths);
    } else if (!nulls && integers && literal.integer) {
      numberTruths(
          stored, node.op, literalOnLeft, literal.whole,
          [cells](std::size_t row) { return cells->integerAt(row); }, truths);
    }
    // True in exactly the two cases numberTruths has just handled. What is left are columns that
    // may hold NULL and literals of the other type, such as 4.5 beside an INTEGER column.
    const bool done = !nulls && integers == literal.integer;
    Number cell;
    cell.integer = integers;
    for (std::size_t row = 0; row < stored && !done; ++row) {
      checkInterruptEvery(row);
      if (nulls && cells->isNull(row)) {
        truths[row] = kUnknown;
        continue;
      }
      if (integers) {
        cell.whole = cells->integerAt(row);
      } else {
        cell.real = cells->realAt(row);
      }
      // The operands keep their written order here, as the operator has not been mirrored for this
      // loop.
      truths[row] = ordered(
          node.op, literalOnLeft ? compareNumber(literal, cell) : compareNumber(cell, literal));
    }
    for (std::size_t row = stored; row < count; ++row) {
      truths[row] = truthAt(node, relation, static_cast<int>(row));
    }
    return;
  }
  // IS NULL is kept off the dictionary path because it asks about the row's NULL mark, not about a
  // value that could be compared once.
  if (node.kind == Condition::Kind::kIsNull || cells == nullptr ||
      cells->encoding() != CellEncoding::kDictionary) {
    for (std::size_t row = 0; row < count; ++row) {
      checkInterruptEvery(row);
      truths[row] = truthAt(node, relation, static_cast<int>(row));
    }
    return;
  }
  // A dictionary column: each distinct value is compared once.
  const bool literalOnLeft = node.left.column < 0;
  // Holds one truth per distinct value, indexed by its code: a column of 1000 rows with 3 values
  // needs 3 comparisons and 1000 lookups.
  std::vector<Truth> byCode(cells->values().size());
  for (std::size_t code = 0; code < byCode.size(); ++code) {
    const std::string_view value = cells->values().values[code];
    byCode[code] = literalOnLeft ? compare(node, node.left.literal, value)
                                 : compare(node, value, node.right.literal);
  }
  const std::size_t stored = std::min(count, cells->size());
  cells->forEachCode(stored, [&](std::size_t row, std::uint32_t code) {
    // A NULL row must not take the truth of a code, since byCode was computed for values only.
    truths[row] = isNullCell(*column, static_cast<int>(row)) ? kUnknown : byCode[code];
  });
  for (std::size_t row = stored; row < count; ++row) {
    truths[row] = truthAt(node, relation, static_cast<int>(row));
  }
}

// Returns a column and the literal that every matching row must hold there, or an empty result. In
// an AND any one equality will do, as all operands must be true, so the first is taken; under OR
// or NOT none is binding. The result points at the literal inside this object, so it must not
// outlive it.
RowCondition::Pinned RowCondition::pinned() const {
  const auto pin = [](const Node& node) -> Pinned {
    const bool literalOnLeft = node.left.column < 0;
    const Operand& literal = literalOnLeft ? node.left : node.right;
    return {literalOnLeft ? node.right.column : node.left.column, &literal.literal};
  };
  if (isEquality(root)) return pin(root);
  if (root.kind != Condition::Kind::kAnd) return {};
  for (const Node& operand : root.operands) {
    if (isEquality(operand)) return pin(operand);
  }
  return {};
}

// kUnknown counts as no match, just like kFalse.
bool RowCondition::holds(const Relation& relation, int row) const {
  return truthAt(root, relation, row) == kTrue;
}

// Lists the rows for which holds would be true. A condition without restriction lists every row, a
// leading equality narrows the rows through rowsEqualTo, and anything else is evaluated for the
// whole relation by truthsOf.
std::vector<int> RowCondition::matchingRows(const Relation& relation) const {
  const int count = relation.getTupleCount();
  std::vector<int> rows;
  if (root.kind == Condition::Kind::kAlways) {
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) rows.push_back(row);
    return rows;
  }
  // The common case, equality with a value, alone or first in an AND,
  // reads the column alone; the rest of the AND only tests the rows it let
  // through.
  const Node* first = root.kind == Condition::Kind::kAnd ? &root.operands.front() : &root;
  if (isEquality(*first)) {
    const Operand& column = first->left.column < 0 ? first->right : first->left;
    const Operand& value = first->left.column < 0 ? first->left : first->right;
    rows = rowsEqualTo(attributeAt(relation, column.column), value.literal, count);
    // Nothing is left to test when the equality is the entire condition.
    if (first == &root) return rows;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      checkInterruptEvery(i);
      bool all = true;
      for (std::size_t k = 1; k < root.operands.size() && all; ++k) {
        // Testing for kTrue alone is enough: an operand that is kUnknown keeps the AND from being
        // true as surely as kFalse does.
        all = truthAt(root.operands[k], relation, rows[i]) == kTrue;
      }
      // Compacts the list in place. From rows 2, 5 and 9 with 5 failing, 9 moves to index 1 and
      // the resize below cuts the list to 2 entries. `kept` never passes `i`, so no untested row
      // is overwritten.
      if (all) rows[kept++] = rows[i];
    }
    rows.resize(kept);
    return rows;
  }
  // The vector's size tells truthsOf how many rows to evaluate.
  std::vector<Truth> truths(static_cast<std::size_t>(count));
  truthsOf(root, relation, truths);
  for (int row = 0; row < count; ++row) {
    if (truths[static_cast<std::size_t>(row)] == kTrue) rows.push_back(row);
  }
  return rows;
}

}  // namespace minidb
