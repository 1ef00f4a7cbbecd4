// Expression tokens for tests, split as a statement line is, and the list of
// operators the reader names when it expects one.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "grammar/Expression.h"
#include "grammar/Statement.h"

namespace minidb::testing {

// The tokens of the expression `text` as they stand in "SHOW text ;": split
// by readTokens, numbered from 2, without the "SHOW" and the ";".
inline std::vector<Token> expressionTokens(const std::string& text) {
  std::vector<Token> tokens;
  std::string error;
  EXPECT_TRUE(readTokens("SHOW " + text + " ;", tokens, error)) << text << ": " << error;
  if (tokens.size() < 2) return {};
  return std::vector<Token>(tokens.begin() + 1, tokens.end() - 1);
}

// "an operator (UNION, DIFFERENCE, ... or JOIN)": every binary operator of
// the table, so that a new one needs no change here.
inline std::string anOperator() {
  std::vector<std::string> keywords;
  for (const ExpressionOperator& op : kExpressionOperators) {
    if (op.kind == Expression::Kind::kCombination) keywords.push_back(spelling(op));
  }
  std::string text = "an operator (";
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == keywords.size() ? " or " : ", ") + keywords[i];
  }
  return text + ")";
}

}  // namespace minidb::testing
