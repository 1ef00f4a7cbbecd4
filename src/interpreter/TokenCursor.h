// Reading a token list from the front without erasing from it: erasing the
// first element of a vector in a loop would make a handler quadratic.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace minidb {

class TokenCursor {
 public:
  explicit TokenCursor(std::vector<std::string> statement) : tokens(std::move(statement)) {}

  bool atEnd() const { return position >= tokens.size(); }

  // How many tokens are not consumed yet.
  std::size_t remaining() const { return atEnd() ? 0 : tokens.size() - position; }

  // Whether the token `ahead` places past the front exists and equals `text`.
  bool is(const char* text, std::size_t ahead = 0) const {
    return position + ahead < tokens.size() && tokens[position + ahead] == text;
  }

  // The front token; the cursor must not be at the end.
  const std::string& front() const { return tokens[position]; }

  // Consumes the front token and hands it out; the cursor must not be at the
  // end.
  std::string take() { return std::move(tokens[position++]); }

  // Consumes the front token, if there is one.
  void skip() {
    if (!atEnd()) ++position;
  }

  // Consumes every token left.
  void skipRest() { position = tokens.size(); }

  // Where a list item is expected: steps over one "," separator, if there is
  // one, and consumes the token after it into `item`. False, with `item`
  // unchanged, when no token is left for the item.
  bool takeListItem(std::string& item) {
    if (is(",")) skip();
    if (atEnd()) return false;
    item = take();
    return true;
  }

  // The tokens not consumed, in order.
  std::vector<std::string> rest() && {
    tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(position));
    return std::move(tokens);
  }

 private:
  std::vector<std::string> tokens;
  std::size_t position = 0;
};

}  // namespace minidb
