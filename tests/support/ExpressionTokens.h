// Expression tokens for tests, without going through the statement reader.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "interpreter/Statement.h"

namespace minidb::testing {

// The tokens of `text`, split at blanks and numbered from 2, as the
// expression of "SHOW text ;" is. A word written "x" (quotes included, no
// blank inside) stands for the quoted token x.
inline std::vector<Token> expressionTokens(const std::string& text) {
  std::istringstream words(text);
  std::vector<Token> tokens;
  for (std::string word; words >> word;) {
    Token token{word, false, static_cast<int>(tokens.size()) + 2};
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
      token.text = word.substr(1, word.size() - 2);
      token.quoted = true;
    }
    tokens.push_back(token);
  }
  return tokens;
}

}  // namespace minidb::testing
