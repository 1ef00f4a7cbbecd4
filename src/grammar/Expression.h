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
//
// A condition is read as a WHERE clause reads it (ConditionClause.h, the
// grammar in Statement.h). Keywords and the marks
// ( ) , are never quoted; a quoted token is always a value. Each node keeps
// the tokens it was read from, so that an error found later, while it is
// evaluated, can name its place.
#pragma once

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
enum class BinaryOperator { kUnion, kDifference, kIntersect, kProduct, kJoin };

struct Expression {
  enum class Kind { kRelation, kSelect, kProject, kRename, kCombination };
  Kind kind = Kind::kRelation;
  // The relation's name, or the keyword SELECT, PROJECT or RENAME.
  Token token;
  // SELECT: the condition its tuples meet.
  Condition condition;
  // PROJECT: the attributes kept, in order; RENAME: the new names.
  std::vector<Token> names;
  // SELECT, PROJECT, RENAME: the one operand. A combination: two or more,
  // combined left to right, operand i + 1 by operators[i].
  std::vector<Expression> operands;
  std::vector<BinaryOperator> operators;
  std::vector<Token> operatorTokens;
};

// An operator of the algebra, by its keyword: a prefix operator makes a node
// of its kind (kSelect, kProject, kRename); a binary one (kind
// kCombination) combines two terms by `op`.
struct ExpressionOperator {
  std::string_view keyword;
  Expression::Kind kind;
  BinaryOperator op = BinaryOperator::kUnion;
  // A prefix operator's form after its keyword, as the help shows it.
  std::string_view form;
};

// Every operator, each keyword once: the reader, the check that a name is no
// keyword, the reader's messages and the shell's help all read this table.
inline constexpr ExpressionOperator kExpressionOperators[] = {
    {"SELECT", Expression::Kind::kSelect, {}, "( cond ) t"},
    {"PROJECT", Expression::Kind::kProject, {}, "( a , ... ) t"},
    {"RENAME", Expression::Kind::kRename, {}, "( n , ... ) t"},
    {"UNION", Expression::Kind::kCombination, BinaryOperator::kUnion, {}},
    {"DIFFERENCE", Expression::Kind::kCombination, BinaryOperator::kDifference, {}},
    {"INTERSECT", Expression::Kind::kCombination, BinaryOperator::kIntersect, {}},
    {"PRODUCT", Expression::Kind::kCombination, BinaryOperator::kProduct, {}},
    {"JOIN", Expression::Kind::kCombination, BinaryOperator::kJoin, {}},
};

// The keyword of `op`: "UNION", "DIFFERENCE" and so on.
std::string_view keywordOf(BinaryOperator op);

// Reads `tokens`, the whole expression of a statement (the tokens before its
// ";"), into `expression`. False, with `error` saying what was expected,
// where and what stood there instead (`expected a relation name at token 3,
// found ")"`), when the tokens are not one expression; a relation name must
// be a valid name. Names are not looked up here.
bool parseExpression(const std::vector<Token>& tokens, Expression& expression, std::string& error);

}  // namespace minidb
