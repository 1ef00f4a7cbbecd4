// Relation expressions: the algebra as a statement writes it, read from the
// statement's tokens into a tree that the database evaluates.
//
//   expr := term { op term }          left to right, all operators alike
//   op   := UNION | DIFFERENCE | INTERSECT | PRODUCT | JOIN
//   term := name
//         | ( expr )
//         | SELECT ( comparison {comparison} ) term
//         | PROJECT ( attribute {[,] attribute} ) term
//         | RENAME ( name {[,] name} ) term
//
// A comparison is three tokens, left operand, right operand, operator, as in
// a WHERE clause. Keywords and the marks ( ) , are never quoted; a quoted
// token is always a value. Each node keeps the tokens it was read from, so
// that an error found later, while it is evaluated, can name its place.
#pragma once

#include <string>
#include <vector>

#include "grammar/Statement.h"

namespace minidb {

// How deep terms may nest, parentheses and prefix operators counted alike.
// Reading and evaluating recurse once per level, so this bounds the stack
// that any line can ask for.
inline constexpr int kMaxExpressionDepth = 200;

enum class SetOperator { kUnion, kDifference, kIntersect, kProduct, kJoin };

struct Expression {
  enum class Kind { kRelation, kSelect, kProject, kRename, kCombination };
  Kind kind = Kind::kRelation;
  // The relation's name, or the keyword SELECT, PROJECT or RENAME.
  Token token;
  // SELECT: the comparisons that must all hold.
  std::vector<Comparison> condition;
  // PROJECT: the attributes kept, in order; RENAME: the new names.
  std::vector<Token> names;
  // SELECT, PROJECT, RENAME: the one operand. A combination: two or more,
  // combined left to right, operand i + 1 by operators[i].
  std::vector<Expression> operands;
  std::vector<SetOperator> operators;
  std::vector<Token> operatorTokens;
};

// The keyword of `op`: "UNION", "DIFFERENCE" and so on.
const char* keywordOf(SetOperator op);

// Reads `tokens`, the whole expression of a statement (the tokens before its
// ";"), into `expression`. False, with `error` saying what was expected,
// where and what stood there instead (`expected a relation name at token 3,
// found ")"`), when the tokens are not one expression; a relation name must
// be a valid name. Names are not looked up here.
bool parseExpression(const std::vector<Token>& tokens, Expression& expression, std::string& error);

}  // namespace minidb
