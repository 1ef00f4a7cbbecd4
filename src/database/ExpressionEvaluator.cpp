#include "database/ExpressionEvaluator.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "database/RowCondition.h"
#include "engine/Algebra.h"
#include "engine/Condition.h"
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
      case Expression::Kind::kCombination:
        return combine(expression);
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
    std::optional<Relation> operand = operandOf(expression);
    if (!operand) return std::nullopt;
    const std::optional<RowCondition> condition =
        RowCondition::bind(expression.condition, *operand, error);
    if (!condition) return std::nullopt;
    const std::vector<int> rows = condition->matchingRows(*operand);
    const RowCondition::Pinned pinned = condition->pinned();
    if (pinned.column < 0) return pickRows(operand->getTableName(), *operand, rows);
    return pickRowsEqualTo(operand->getTableName(), *operand, rows,
                           static_cast<std::size_t>(pinned.column), *pinned.value);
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

  std::optional<Relation> combine(const Expression& expression) {
    if (expression.operands.empty()) return refuse("an operator without its operands");
    std::optional<Relation> result = evaluate(expression.operands.front());
    for (std::size_t i = 0; result && i + 1 < expression.operands.size(); ++i) {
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
    }
    return std::nullopt;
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
    std::vector<std::string> wider(left.attributeList().size());
    for (std::size_t k = 0; k < left.attributeList().size(); ++k) {
      const Attribute& column = left.attributeList()[k];
      const Attribute* partner = attributeNamed(right, column.getName());
      if (partner == nullptr) continue;
      if (!sameType(column, *partner)) {
        return refuse(operatorAt(token) + " cannot match " + column.getName() + ": " +
                      column.getType() + " in " + left.getTableName() + ", " + partner->getType() +
                      " in " + right.getTableName());
      }
      wider[k] = widerType(column, *partner);
    }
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
