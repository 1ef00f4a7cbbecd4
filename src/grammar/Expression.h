// Relation expressions: the algebra as a statement writes it, read from the
// statement's tokens into a tree that the database evaluates.
//
//   expr := term { op term }          left to right, all operators alike
//   op   := a binary operator of kExpressionOperators (UNION, JOIN, ...)
//   term := name
//         | ( expr )
//         | SELECT ( condition ) term
//         | PROJECT ( attribute {[,] attribute} ) term
//         | RENAME ( name {[,] name} ) term
//         | GROUP ( [attribute {[,] attribute}] ) ( aggregate {[,] aggregate} ) term
//         | ORDER ( attribute [ASC | DESC] {[,] attribute [ASC | DESC]} ) term
//         | LIMIT ( n ) term
//   aggregate := COUNT AS name | COUNT a AS name | SUM a AS name
//              | AVG a AS name | MIN a AS name | MAX a AS name
//
// A condition is read as a WHERE clause reads it (ConditionClause.h, the
// grammar in Statement.h). Keywords and the marks
// ( ) , are never quoted; a quoted token is always a value. Each node keeps
// the tokens it was read from, so that an error found later, while it is
// evaluated, can name its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/Statement.h"

namespace minidb {

// How deep terms may nest, parentheses and prefix operators counted alike.
// Reading and evaluating recurse once per level, so this bounds the stack
// that any line can ask for.
inline constexpr int kMaxExpressionDepth = 200;

// The operators that combine two relations.
enum class BinaryOperator {
  kUnion,
  kDifference,
  kIntersect,
  kProduct,
  kJoin,
  kLeftJoin,
  kRightJoin,
  kFullJoin,
  kSemijoin,
  kAntijoin,
  kDivide
};

// What an aggregate of GROUP computes over the tuples of a group.
enum class AggregateFunction { kCount, kSum, kAvg, kMin, kMax };

// COUNT AS n, or FUNCTION attribute AS name.
struct Aggregate {
  AggregateFunction function = AggregateFunction::kCount;
  // The function's keyword, where its errors point.
  Token keyword;
  // Empty for COUNT of the tuples themselves.
  std::optional<Token> attribute;
  Token name;
};

// One attribute of ORDER's sort key, ascending unless DESC follows it.
struct SortTerm {
  Token attribute;
  bool descending = false;
};

struct Expression {
  enum class Kind { kRelation, kSelect, kProject, kRename, kGroup, kOrder, kLimit, kCombination };
  Kind kind = Kind::kRelation;
  // The relation's name, or the keyword of a prefix operator (SELECT, ...).
  Token token;
  // SELECT: the condition its tuples meet.
  Condition condition;
  // PROJECT: the attributes kept, in order; RENAME: the new names; GROUP:
  // the grouping attributes.
  std::vector<Token> names;
  // GROUP: the aggregates, in order.
  std::vector<Aggregate> aggregates;
  // ORDER: the sort key, most significant first.
  std::vector<SortTerm> sortKey;
  // LIMIT: the count, as written.
  Token count;
  // SELECT, PROJECT, RENAME, GROUP, ORDER, LIMIT: the one operand. A combination: two or more,
  // combined left to right, operand i + 1 by operators[i].
  std::vector<Expression> operands;
  std::vector<BinaryOperator> operators;
  std::vector<Token> operatorTokens;
};

// An operator of the algebra, by its keyword: a prefix operator makes a node
// of its kind (kSelect, kProject, ...); a binary one (kind kCombination)
// combines two terms by `op`.
struct ExpressionOperator {
  std::string_view keyword;
  Expression::Kind kind;
  BinaryOperator op = BinaryOperator::kUnion;
  // A prefix operator's form after its keyword, as the help shows it; for a
  // binary operator of two words (LEFT JOIN), its second word.
  std::string_view form;
};

// Every operator, each keyword once: the reader, the check that a name is no
// keyword, the reader's messages and the shell's help all read this table.
inline constexpr ExpressionOperator kExpressionOperators[] = {
    {"SELECT", Expression::Kind::kSelect, {}, "( cond ) t"},
    {"PROJECT", Expression::Kind::kProject, {}, "( a , ... ) t"},
    {"RENAME", Expression::Kind::kRename, {}, "( n , ... ) t"},
    {"GROUP", Expression::Kind::kGroup, {}, "( a , ... ) ( COUNT AS n , SUM a AS s , ... ) t"},
    {"ORDER", Expression::Kind::kOrder, {}, "( a [ASC|DESC] , ... ) t"},
    {"LIMIT", Expression::Kind::kLimit, {}, "( n ) t"},
    {"UNION", Expression::Kind::kCombination, BinaryOperator::kUnion, {}},
    {"DIFFERENCE", Expression::Kind::kCombination, BinaryOperator::kDifference, {}},
    {"INTERSECT", Expression::Kind::kCombination, BinaryOperator::kIntersect, {}},
    {"PRODUCT", Expression::Kind::kCombination, BinaryOperator::kProduct, {}},
    {"JOIN", Expression::Kind::kCombination, BinaryOperator::kJoin, {}},
    {"LEFT", Expression::Kind::kCombination, BinaryOperator::kLeftJoin, "JOIN"},
    {"RIGHT", Expression::Kind::kCombination, BinaryOperator::kRightJoin, "JOIN"},
    {"FULL", Expression::Kind::kCombination, BinaryOperator::kFullJoin, "JOIN"},
    {"SEMIJOIN", Expression::Kind::kCombination, BinaryOperator::kSemijoin, {}},
    {"ANTIJOIN", Expression::Kind::kCombination, BinaryOperator::kAntijoin, {}},
    {"DIVIDE", Expression::Kind::kCombination, BinaryOperator::kDivide, {}},
};

// The words that stand inside the expression's terms, never names.
inline constexpr std::string_view kExpressionWords[] = {"AS",  "ASC", "DESC", "COUNT",
                                                        "SUM", "AVG", "MIN",  "MAX"};

// The aggregates by their keywords.
struct AggregateKeyword {
  std::string_view keyword;
  AggregateFunction function;
};
inline constexpr AggregateKeyword kAggregateKeywords[] = {
    {"COUNT", AggregateFunction::kCount}, {"SUM", AggregateFunction::kSum},
    {"AVG", AggregateFunction::kAvg},     {"MIN", AggregateFunction::kMin},
    {"MAX", AggregateFunction::kMax},
};

// A binary operator as written: "UNION", "LEFT JOIN".
std::string spelling(const ExpressionOperator& op);

// The keyword of `op`: "UNION", "DIFFERENCE" and so on ("LEFT" for LEFT
// JOIN).
std::string_view keywordOf(BinaryOperator op);

// Reads `tokens`, the whole expression of a statement (the tokens before its
// ";"), into `expression`. False, with `error` saying what was expected,
// where and what stood there instead (`expected a relation name at token 3,
// found ")"`), when the tokens are not one expression; a relation name must
// be a valid name. Names are not looked up here.
bool parseExpression(const std::vector<Token>& tokens, Expression& expression, std::string& error);

}  // namespace minidb
