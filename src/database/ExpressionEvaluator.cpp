#include "database/ExpressionEvaluator.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "database/RowCondition.h"
#include "engine/Algebra.h"
#include "engine/Condition.h"
#include "engine/Grouping.h"
#include "engine/Matching.h"
#include "engine/Ordering.h"
#include "engine/TupleRows.h"
#include "types/Interruption.h"
#include "types/Values.h"

namespace minidb {

namespace {

// Whether two type texts are of one type: both INTEGER, or both VARCHAR of
// whatever sizes. Texts that name neither are of one type when equal.
bool sameType(const Attribute& left, const Attribute& right) {
  const std::optional<ValueType> leftType = readTypeText(left.getType());
  const std::optional<ValueType> rightType = readTypeText(right.getType());
  if (leftType && rightType) return leftType->kind == rightType->kind;
  return left.getType() == right.getType();
}

// The type text of `left` or `right`, of one type, whichever allows more:
// the larger VARCHAR, the left's otherwise.
std::string widerType(const Attribute& left, const Attribute& right) {
  const std::optional<ValueType> leftType = readTypeText(left.getType());
  const std::optional<ValueType> rightType = readTypeText(right.getType());
  if (leftType && rightType && leftType->kind == ColumnType::kVarchar &&
      rightType->kind == ColumnType::kVarchar && rightType->size > leftType->size) {
    return right.getType();
  }
  return left.getType();
}

const Attribute* attributeNamed(const Relation& relation, const std::string& name) {
  return relation.findAttribute(name);
}

// How the engine reads an attribute's cells: INTEGER and REAL as numbers,
// any other type as text.
CellKind kindOf(const Attribute& attribute) {
  const std::optional<ValueType> type = readTypeText(attribute.getType());
  if (type && type->kind == ColumnType::kInteger) return CellKind::kInteger;
  if (type && type->kind == ColumnType::kReal) return CellKind::kReal;
  return CellKind::kText;
}

bool isNumber(const Attribute& attribute) { return kindOf(attribute) != CellKind::kText; }

// The type text of a REAL result.
constexpr const char* kRealType = "REAL";

// A REAL column's cells as an equijoin's key opposite an INTEGER one: a
// whole number within 64 bits written as the integer it is, so that equal
// numbers have equal cells (3.0 is stored as "3", but 2^60 as
// "1152921504606847000"); every other cell stays, and can equal no INTEGER.
Attribute integralForm(const Attribute& column, int rows) {
  Attribute key(column.getName(), column.getType(), false);
  for (int row = 0; row < rows; ++row) {
    checkInterruptEvery(static_cast<std::size_t>(row));
    if (column.isNull(row)) {
      key.addNull();
      continue;
    }
    const std::string_view cell = cellAt(column, row);
    const double value = realOf(cell);
    if (value == std::trunc(value) && value >= -9223372036854775808.0 &&
        value < 9223372036854775808.0) {
      key.addCell(std::to_string(static_cast<std::int64_t>(value)));
    } else {
      key.addCell(std::string(cell));
    }
  }
  return key;
}

// Every operand of `condition`: the tokens that may name attributes.
void operandsOf(const Condition& condition, std::vector<const Token*>& operands) {
  switch (condition.kind) {
    case Condition::Kind::kComparison:
      operands.push_back(&condition.comparison.left);
      operands.push_back(&condition.comparison.right);
      break;
    case Condition::Kind::kIsNull:
    case Condition::Kind::kLike:
      operands.push_back(&condition.comparison.left);
      break;
    case Condition::Kind::kAlways:
      break;
    case Condition::Kind::kNot:
    case Condition::Kind::kAnd:
    case Condition::Kind::kOr:
      for (const Condition& operand : condition.operands) operandsOf(operand, operands);
      break;
  }
}

// The conditions whose AND `condition` is, ANDs within ANDs flattened.
void conjunctsOf(const Condition& condition, std::vector<const Condition*>& conjuncts) {
  if (condition.kind == Condition::Kind::kAnd) {
    for (const Condition& operand : condition.operands) conjunctsOf(operand, conjuncts);
  } else if (condition.kind != Condition::Kind::kAlways) {
    conjuncts.push_back(&condition);
  }
}

// Whether `token` is an equality operator of a condition.
bool isEquality(const Token& token) {
  return !token.quoted && (token.text == "=" || token.text == "==");
}

// "UNION at token 3", where an operator's errors begin.
std::string operatorAt(const Token& token) {
  return token.text + " at token " + std::to_string(token.number);
}

// Why the algebra refused the operator at `token`. The evaluator checks the
// operands first, in the words of the language, so only a result too large
// to count reaches the algebra's own refusal.
std::string refusalAt(const Token& token, Refusal refusal) {
  if (refusal == Refusal::kTooManyTuples) {
    return operatorAt(token) + " would hold more than " + std::to_string(INT_MAX) + " tuples";
  }
  if (refusal == Refusal::kSumOutOfRange)
    return operatorAt(token) + " goes beyond its type's range";
  return operatorAt(token) + " cannot take its operands";
}

// `relation` with the type of attribute k changed to types[k] wherever the
// latter is not empty; its cells are shared.
Relation withTypes(const Relation& relation, const std::vector<std::string>& types) {
  std::vector<Attribute> columns = relation.attributeList();
  for (std::size_t k = 0; k < columns.size() && k < types.size(); ++k) {
    if (!types[k].empty()) columns[k].setType(types[k]);
  }
  return Relation(relation.getTableName(), std::move(columns));
}

// Carries out one expression; the first refusal ends the evaluation.
class Evaluator {
 public:
  Evaluator(const RelationLookup& relations, std::string& message)
      : lookup(relations), error(message) {}

  // Recursion follows the nesting of terms, which the reader bounds
  // (kMaxExpressionDepth); a chain of operators is walked in a loop.
  std::optional<Relation> evaluate(const Expression& expression) {
    checkInterrupt();
    switch (expression.kind) {
      case Expression::Kind::kRelation:
        return relationNamed(expression.token.text);
      case Expression::Kind::kSelect:
        return select(expression);
      case Expression::Kind::kProject:
        return project(expression);
      case Expression::Kind::kRename:
        return rename(expression);
      case Expression::Kind::kGroup:
        return group(expression);
      case Expression::Kind::kOrder:
        return order(expression, -1);
      case Expression::Kind::kLimit:
        return limit(expression);
      case Expression::Kind::kCombination:
        return combine(expression, expression.operands.size());
    }
    return std::nullopt;
  }

 private:
  std::optional<Relation> refuse(std::string message) {
    error = std::move(message);
    return std::nullopt;
  }

  // The algebra's result, or its refusal in the words of the operator at
  // `token`.
  std::optional<Relation> resultOf(AlgebraResult result, const Token& token) {
    if (!result.relation) return refuse(refusalAt(token, result.refusal));
    return std::move(result.relation);
  }

  // The catalog's relation, its columns shared, without key flags.
  std::optional<Relation> relationNamed(const std::string& name) {
    const Relation* found = lookup(name);
    if (found == nullptr) return refuse("no relation named " + name);
    std::vector<Attribute> columns = found->attributeList();
    for (Attribute& column : columns) column.setKey(false);
    return Relation(found->getTableName(), std::move(columns));
  }

  std::optional<Relation> operandOf(const Expression& expression) {
    if (expression.operands.empty()) return refuse("an operator without its operand");
    return evaluate(expression.operands.front());
  }

  std::optional<Relation> select(const Expression& expression) {
    if (!expression.operands.empty()) {
      const Expression& operand = expression.operands.front();
      if (operand.kind == Expression::Kind::kCombination && !operand.operators.empty() &&
          (operand.operators.back() == BinaryOperator::kProduct ||
           operand.operators.back() == BinaryOperator::kJoin)) {
        return selectOverJoin(expression);
      }
    }
    std::optional<Relation> operand = operandOf(expression);
    if (!operand) return std::nullopt;
    return selectFrom(expression, std::move(*operand));
  }

  // The tuples of `operand` that satisfy the SELECT's condition.
  std::optional<Relation> selectFrom(const Expression& expression, Relation operand) {
    const std::optional<RowCondition> condition =
        RowCondition::bind(expression.condition, operand, error);
    if (!condition) return std::nullopt;
    return selected(*condition, operand);
  }

  std::optional<Relation> selected(const RowCondition& condition, const Relation& operand) {
    const std::vector<int> rows = condition.matchingRows(operand);
    const RowCondition::Pinned pinned = condition.pinned();
    if (pinned.column < 0) return pickRows(operand.getTableName(), operand, rows);
    return pickRowsEqualTo(operand.getTableName(), operand, rows,
                           static_cast<std::size_t>(pinned.column), *pinned.value);
  }

  // SELECT over a natural JOIN or a PRODUCT, carried out as the written
  // expression would be but cheaper: a condition that reads one side only
  // runs on that side first, and over a PRODUCT the equalities of an
  // attribute of one side with one of the other make a hashed join, the
  // other comparisons a filter after it.
  std::optional<Relation> selectOverJoin(const Expression& expression) {
    const Expression& operand = expression.operands.front();
    const std::size_t count = operand.operands.size();
    std::optional<Relation> left = combine(operand, count - 1);
    if (!left) return std::nullopt;
    std::optional<Relation> right = evaluate(operand.operands.back());
    if (!right) return std::nullopt;
    const BinaryOperator op = operand.operators.back();
    const Token& token = operand.operatorTokens.back();
    // The heading the written expression gives the condition: binding it
    // there first makes every refusal the one the written order makes.
    std::optional<Relation> heading = emptyResultOf(op, token, *left, *right);
    if (!heading) return std::nullopt;
    if (!RowCondition::bind(expression.condition, *heading, error)) return std::nullopt;

    bool allLeft = true;
    bool allRight = true;
    std::vector<const Token*> operands;
    operandsOf(expression.condition, operands);
    for (const Token* side : operands) {
      if (side->quoted || attributeNamed(*heading, side->text) == nullptr) continue;
      allLeft = allLeft && attributeNamed(*left, side->text) != nullptr;
      allRight = allRight && attributeNamed(*right, side->text) != nullptr;
    }
    if (allLeft) {
      std::optional<Relation> narrowed = selectFrom(expression, std::move(*left));
      if (!narrowed) return std::nullopt;
      return apply(op, token, std::move(*narrowed), std::move(*right));
    }
    if (allRight) {
      std::optional<Relation> narrowed = selectFrom(expression, std::move(*right));
      if (!narrowed) return std::nullopt;
      return apply(op, token, std::move(*left), std::move(*narrowed));
    }
    if (op == BinaryOperator::kProduct) return equijoin(expression, token, *left, *right);
    std::optional<Relation> combined = apply(op, token, std::move(*left), std::move(*right));
    if (!combined) return std::nullopt;
    return selectFrom(expression, std::move(*combined));
  }

  // The attributes `op` would give its result, without its tuples; refused
  // as `op` refuses its operands.
  std::optional<Relation> emptyResultOf(BinaryOperator op, const Token& token, const Relation& left,
                                        const Relation& right) {
    const Relation leftHeading(left.getTableName(), emptyColumnsLike(left));
    const Relation rightHeading(right.getTableName(), emptyColumnsLike(right));
    return apply(op, token, leftHeading, rightHeading);
  }

  // SELECT ( condition ) ( left PRODUCT right ) through a hashed join on
  // the condition's equalities of a left attribute with a right one; the
  // plain product when there is none.
  std::optional<Relation> equijoin(const Expression& expression, const Token& token,
                                   const Relation& left, const Relation& right) {
    std::vector<const Condition*> conjuncts;
    conjunctsOf(expression.condition, conjuncts);
    Condition rest;
    rest.kind = Condition::Kind::kAnd;
    std::vector<const Attribute*> leftKey;
    std::vector<const Attribute*> rightKey;
    // Number columns rewritten for the comparison; reserving keeps the
    // pointers to them valid.
    std::vector<Attribute> rewritten;
    rewritten.reserve(conjuncts.size());
    for (const Condition* conjunct : conjuncts) {
      if (conjunct->kind != Condition::Kind::kComparison || conjunct->negated ||
          !isEquality(conjunct->comparison.op)) {
        rest.operands.push_back(*conjunct);
        continue;
      }
      const Comparison& comparison = conjunct->comparison;
      const Attribute* a =
          comparison.left.quoted ? nullptr : attributeNamed(left, comparison.left.text);
      const Attribute* b =
          comparison.right.quoted ? nullptr : attributeNamed(right, comparison.right.text);
      if (a == nullptr || b == nullptr) {
        a = comparison.right.quoted ? nullptr : attributeNamed(left, comparison.right.text);
        b = comparison.left.quoted ? nullptr : attributeNamed(right, comparison.left.text);
      }
      if (a == nullptr || b == nullptr) {
        rest.operands.push_back(*conjunct);
        continue;
      }
      // INTEGER against REAL compares as numbers.
      if (kindOf(*a) == CellKind::kReal && kindOf(*b) == CellKind::kInteger) {
        rewritten.push_back(integralForm(*a, left.getTupleCount()));
        a = &rewritten.back();
      } else if (kindOf(*a) == CellKind::kInteger && kindOf(*b) == CellKind::kReal) {
        rewritten.push_back(integralForm(*b, right.getTupleCount()));
        b = &rewritten.back();
      }
      leftKey.push_back(a);
      rightKey.push_back(b);
    }
    if (leftKey.empty()) {
      std::optional<Relation> combined = product(token, left, right);
      if (!combined) return std::nullopt;
      return selectFrom(expression, std::move(*combined));
    }
    std::optional<Relation> joined = resultOf(equijoinOf(left, right, leftKey, rightKey), token);
    if (!joined || rest.operands.empty()) return joined;
    if (rest.operands.size() == 1) rest = Condition(rest.operands.front());
    const std::optional<RowCondition> filter = RowCondition::bind(rest, *joined, error);
    if (!filter) return std::nullopt;
    return selected(*filter, *joined);
  }

  // The position of the attribute `name` names in `relation`, or a refusal
  // by `token`'s operator.
  std::optional<int> positionOf(const Relation& relation, const Token& name, const Token& token) {
    const int position = relation.findAttributePosition(name.text);
    if (position < 0) {
      refuse(operatorAt(token) + " names " + name.text + ", which is not an attribute of " +
             relation.getTableName());
      return std::nullopt;
    }
    return position;
  }

  std::optional<Relation> group(const Expression& expression) {
    std::optional<Relation> operand = operandOf(expression);
    if (!operand) return std::nullopt;
    std::vector<int> groupColumns;
    std::unordered_set<std::string_view> named;
    for (const Token& name : expression.names) {
      const std::optional<int> position = positionOf(*operand, name, expression.token);
      if (!position) return std::nullopt;
      if (!named.insert(name.text).second) {
        return refuse(operatorAt(expression.token) + " names " + name.text + " twice");
      }
      groupColumns.push_back(*position);
    }
    std::vector<SummaryColumn> summaries;
    for (const Aggregate& aggregate : expression.aggregates) {
      SummaryColumn request;
      request.name = aggregate.name.text;
      request.type = "INTEGER";
      if (aggregate.attribute) {
        const std::optional<int> position =
            positionOf(*operand, *aggregate.attribute, aggregate.keyword);
        if (!position) return std::nullopt;
        const Attribute& column = operand->attributeList()[static_cast<std::size_t>(*position)];
        request.column = *position;
        request.kind = kindOf(column);
        switch (aggregate.function) {
          case AggregateFunction::kCount:
            request.summary = Summary::kCountValues;
            break;
          case AggregateFunction::kSum:
          case AggregateFunction::kAvg:
            if (!isNumber(column)) {
              return refuse(operatorAt(aggregate.keyword) + " needs a number attribute: " +
                            column.getName() + " is " + column.getType());
            }
            request.summary =
                aggregate.function == AggregateFunction::kSum ? Summary::kSum : Summary::kAverage;
            request.type =
                aggregate.function == AggregateFunction::kSum ? column.getType() : kRealType;
            break;
          case AggregateFunction::kMin:
          case AggregateFunction::kMax:
            request.summary = aggregate.function == AggregateFunction::kMin ? Summary::kMinimum
                                                                            : Summary::kMaximum;
            request.type = column.getType();
            break;
        }
      }
      if (!named.insert(aggregate.name.text).second) {
        return refuse(operatorAt(expression.token) + " gives the name " + aggregate.name.text +
                      " twice");
      }
      summaries.push_back(std::move(request));
    }
    AlgebraResult grouped = groupedBy(*operand, groupColumns, summaries);
    if (!grouped.relation && grouped.refusal == Refusal::kSumOutOfRange && grouped.part >= 0) {
      const Aggregate& aggregate = expression.aggregates[static_cast<std::size_t>(grouped.part)];
      const SummaryColumn& request = summaries[static_cast<std::size_t>(grouped.part)];
      return refuse(operatorAt(aggregate.keyword) + " of " + aggregate.attribute->text +
                    " goes beyond the range of " +
                    (request.kind == CellKind::kInteger ? "INTEGER" : "REAL"));
    }
    return resultOf(std::move(grouped), expression.token);
  }

  // ORDER, kept to its first `limit` tuples when that is 0 or more.
  std::optional<Relation> order(const Expression& expression, std::int64_t limit) {
    std::optional<Relation> operand = operandOf(expression);
    if (!operand) return std::nullopt;
    std::vector<SortColumn> key;
    for (const SortTerm& term : expression.sortKey) {
      const std::optional<int> position = positionOf(*operand, term.attribute, expression.token);
      if (!position) return std::nullopt;
      const Attribute& column = operand->attributeList()[static_cast<std::size_t>(*position)];
      key.push_back(SortColumn{*position, kindOf(column), term.descending});
    }
    return resultOf(orderedBy(*operand, key, limit), expression.token);
  }

  std::optional<Relation> limit(const Expression& expression) {
    std::int64_t count = 0;
    if (!readInteger(expression.count.text, count) || count < 0) {
      return refuse(operatorAt(expression.token) + " needs a count of 0 or more");
    }
    // Over an ORDER, the sort keeps only the tuples kept.
    if (!expression.operands.empty() &&
        expression.operands.front().kind == Expression::Kind::kOrder) {
      return order(expression.operands.front(), count);
    }
    std::optional<Relation> operand = operandOf(expression);
    if (!operand) return std::nullopt;
    return resultOf(firstTuples(*operand, count), expression.token);
  }

  std::optional<Relation> project(const Expression& expression) {
    std::optional<Relation> operand = operandOf(expression);
    if (!operand) return std::nullopt;
    std::vector<std::string> names;
    std::unordered_set<std::string_view> named;
    for (const Token& name : expression.names) {
      if (attributeNamed(*operand, name.text) == nullptr) {
        return refuse(operatorAt(expression.token) + " names " + name.text +
                      ", which is not an attribute of " + operand->getTableName());
      }
      if (!named.insert(name.text).second) {
        return refuse(operatorAt(expression.token) + " names " + name.text + " twice");
      }
      names.push_back(name.text);
    }
    std::optional<Relation> projected = resultOf(projectionOf(*operand, names), expression.token);
    if (!projected) return std::nullopt;
    return resultOf(withoutDuplicates(*projected), expression.token);
  }

  std::optional<Relation> rename(const Expression& expression) {
    std::optional<Relation> operand = operandOf(expression);
    if (!operand) return std::nullopt;
    const std::size_t count = operand->attributeList().size();
    if (expression.names.size() != count) {
      return refuse(operatorAt(expression.token) + " gives " +
                    std::to_string(expression.names.size()) + " names to " +
                    operand->getTableName() + ", which has " + std::to_string(count) +
                    (count == 1 ? " attribute" : " attributes"));
    }
    std::vector<std::string> newNames;
    std::unordered_set<std::string_view> given;
    for (const Token& name : expression.names) {
      if (!given.insert(name.text).second) {
        return refuse(operatorAt(expression.token) + " gives the name " + name.text + " twice");
      }
      newNames.push_back(name.text);
    }
    return resultOf(renamed(*operand, std::move(newNames)), expression.token);
  }

  // The first `count` operands of a combination, combined.
  std::optional<Relation> combine(const Expression& expression, std::size_t count) {
    if (expression.operands.empty() || count == 0) {
      return refuse("an operator without its operands");
    }
    std::optional<Relation> result = evaluate(expression.operands.front());
    for (std::size_t i = 0; result && i + 1 < count && i + 1 < expression.operands.size(); ++i) {
      std::optional<Relation> right = evaluate(expression.operands[i + 1]);
      if (!right) return std::nullopt;
      if (i >= expression.operators.size() || i >= expression.operatorTokens.size()) {
        return refuse("an operand without its operator");
      }
      result = apply(expression.operators[i], expression.operatorTokens[i], std::move(*result),
                     std::move(*right));
    }
    return result;
  }

  std::optional<Relation> apply(BinaryOperator op, const Token& token, Relation left,
                                Relation right) {
    switch (op) {
      case BinaryOperator::kUnion:
      case BinaryOperator::kDifference:
      case BinaryOperator::kIntersect:
        return setOperation(op, token, std::move(left), std::move(right));
      case BinaryOperator::kProduct:
        return product(token, left, right);
      case BinaryOperator::kJoin:
        return join(token, left, right);
      case BinaryOperator::kLeftJoin:
        return outerJoin(token, left, right, OuterSide::kLeft);
      case BinaryOperator::kRightJoin:
        return outerJoin(token, left, right, OuterSide::kRight);
      case BinaryOperator::kFullJoin:
        return outerJoin(token, left, right, OuterSide::kBoth);
      case BinaryOperator::kSemijoin:
      case BinaryOperator::kAntijoin:
        if (!sharedTypesAgree(token, left, right, nullptr)) return std::nullopt;
        return resultOf(semijoinOf(left, right, op == BinaryOperator::kSemijoin), token);
      case BinaryOperator::kDivide:
        return divide(token, left, right);
    }
    return std::nullopt;
  }

  // Whether the attributes named alike on both sides are of one type; when
  // `wider` is given, it gets for each left attribute the type a join gives
  // it (empty where it stays).
  bool sharedTypesAgree(const Token& token, const Relation& left, const Relation& right,
                        std::vector<std::string>* wider) {
    if (wider != nullptr) wider->assign(left.attributeList().size(), {});
    for (std::size_t k = 0; k < left.attributeList().size(); ++k) {
      const Attribute& column = left.attributeList()[k];
      const Attribute* partner = attributeNamed(right, column.getName());
      if (partner == nullptr) continue;
      if (!sameType(column, *partner)) {
        refuse(operatorAt(token) + " cannot match " + column.getName() + ": " + column.getType() +
               " in " + left.getTableName() + ", " + partner->getType() + " in " +
               right.getTableName());
        return false;
      }
      if (wider != nullptr) (*wider)[k] = widerType(column, *partner);
    }
    return true;
  }

  std::optional<Relation> outerJoin(const Token& token, const Relation& left, const Relation& right,
                                    OuterSide side) {
    std::vector<std::string> wider;
    if (!sharedTypesAgree(token, left, right, &wider)) return std::nullopt;
    return resultOf(outerJoinOf(withTypes(left, wider), right, side), token);
  }

  // Every attribute of the divisor is one of the dividend's, of one type,
  // and the dividend has another.
  std::optional<Relation> divide(const Token& token, const Relation& left, const Relation& right) {
    for (const Attribute& column : right.attributeList()) {
      const Attribute* partner = attributeNamed(left, column.getName());
      if (partner == nullptr) {
        return refuse(operatorAt(token) + " needs every attribute of " + right.getTableName() +
                      " in " + left.getTableName() + ": " + left.getTableName() + " has no " +
                      column.getName());
      }
    }
    if (!sharedTypesAgree(token, left, right, nullptr)) return std::nullopt;
    if (left.attributeList().size() <= right.attributeList().size()) {
      return refuse(operatorAt(token) + " needs an attribute of " + left.getTableName() + " that " +
                    right.getTableName() + " lacks");
    }
    return resultOf(quotientOf(left, right), token);
  }

  // The operands pair up by position, of one type each, and the result keeps
  // the left's names.
  std::optional<Relation> setOperation(BinaryOperator op, const Token& token, const Relation& left,
                                       const Relation& right) {
    if (!haveSameShape(left, right, operatorAt(token), error)) return std::nullopt;
    if (op == BinaryOperator::kDifference) {
      return resultOf(differenceOf(left, right, Pairing::kByPosition), token);
    }
    if (op == BinaryOperator::kIntersect) {
      return resultOf(intersectionOf(left, right, Pairing::kByPosition), token);
    }
    // Each attribute of a union holds values of both sides: it takes the
    // wider of the two types, which the union's heading, the left's, gets
    // first.
    std::vector<std::string> wider;
    for (std::size_t k = 0; k < left.attributeList().size(); ++k) {
      wider.push_back(widerType(left.attributeList()[k], right.attributeList()[k]));
    }
    return resultOf(unionOf(withTypes(left, wider), right, Pairing::kByPosition), token);
  }

  std::optional<Relation> product(const Token& token, const Relation& left, const Relation& right) {
    for (const Attribute& column : right.attributeList()) {
      if (attributeNamed(left, column.getName()) != nullptr) {
        return refuse(operatorAt(token) + " finds " + column.getName() + " in both " +
                      left.getTableName() + " and " + right.getTableName() +
                      ": rename one side first");
      }
    }
    return resultOf(productOf(left, right), token);
  }

  // A shared attribute keeps the left's place and takes the wider of the
  // two types, which the left gets before the join.
  std::optional<Relation> join(const Token& token, const Relation& left, const Relation& right) {
    std::vector<std::string> wider;
    if (!sharedTypesAgree(token, left, right, &wider)) return std::nullopt;
    return resultOf(naturalJoinOf(withTypes(left, wider), right), token);
  }

  const RelationLookup& lookup;
  std::string& error;
};

}  // namespace

bool haveSameShape(const Relation& left, const Relation& right, const std::string& what,
                   std::string& error) {
  const std::vector<Attribute>& leftColumns = left.attributeList();
  const std::vector<Attribute>& rightColumns = right.attributeList();
  const std::string needs = what + " needs relations of the same shape: ";
  if (leftColumns.size() != rightColumns.size()) {
    error = needs + left.getTableName() + " has " + std::to_string(leftColumns.size()) +
            (leftColumns.size() == 1 ? " attribute, " : " attributes, ") + right.getTableName() +
            " " + std::to_string(rightColumns.size());
    return false;
  }
  for (std::size_t k = 0; k < leftColumns.size(); ++k) {
    if (!sameType(leftColumns[k], rightColumns[k])) {
      error = needs + "attribute " + std::to_string(k + 1) + " is " + leftColumns[k].getName() +
              " " + leftColumns[k].getType() + " in " + left.getTableName() + ", " +
              rightColumns[k].getName() + " " + rightColumns[k].getType() + " in " +
              right.getTableName();
      return false;
    }
  }
  return true;
}

std::optional<Relation> evaluateExpression(const Expression& expression,
                                           const RelationLookup& lookup, std::string& error) {
  Evaluator evaluator(lookup, error);
  return evaluator.evaluate(expression);
}

std::optional<Relation> evaluateExpression(const std::vector<Token>& tokens, const DBEngine& engine,
                                           std::string& error) {
  Expression expression;
  if (!parseExpression(tokens, expression, error)) return std::nullopt;
  return evaluateExpression(
      expression, [&engine](const std::string& name) { return engine.getTableFromName(name); },
      error);
}

}  // namespace minidb
