// Expression tokens for tests, split as a statement line is.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace minidb::testing
