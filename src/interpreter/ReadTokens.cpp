// Splitting a statement line into tokens, with double-quoted values.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/Statement.h"

namespace minidb {

namespace {

// The same whitespace as the report's tokenizer.
bool isWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string atToken(const char* what, int number) {
  return std::string(what) + " at token " + std::to_string(number);
}

// The quoted token whose opening quote stands at line[position]: its value
// into `text`, `position` moved past the closing quote. False, with `error`,
// when it does not close on this line, holds a line break or a NUL byte, or
// goes on after its closing quote.
bool readQuoted(const std::string& line, std::size_t& position, int number, std::string& text,
                std::string& error) {
  ++position;
  for (;;) {
    std::size_t stop = line.find_first_of(std::string_view("\"\n\r\0", 4), position);
    if (stop == std::string::npos) {
      error = atToken("unclosed quote", number);
      return false;
    }
    if (line[stop] != '"') {
      error = atToken(line[stop] == '\0' ? "NUL byte" : "line break inside quotes", number);
      return false;
    }
    text.append(line, position, stop - position);
    position = stop + 1;
    // "" inside the quotes is one ".
    if (position < line.size() && line[position] == '"') {
      text += '"';
      ++position;
      continue;
    }
    if (position < line.size() && !isWhitespace(line[position])) {
      error = atToken("text after the closing quote", number);
      return false;
    }
    return true;
  }
}

}  // namespace

bool readTokens(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  std::size_t position = 0;
  int number = 0;
  for (;;) {
    while (position < line.size() && isWhitespace(line[position])) ++position;
    if (position == line.size()) return true;
    Token& token = tokens.emplace_back();
    token.number = ++number;
    if (line[position] == '"') {
      token.quoted = true;
      if (!readQuoted(line, position, number, token.text, error)) return false;
      continue;
    }
    std::size_t start = position;
    while (position < line.size() && !isWhitespace(line[position])) {
      if (line[position] == '\0') {
        error = atToken("NUL byte", number);
        return false;
      }
      ++position;
    }
    token.text.assign(line, start, position - start);
  }
}

}  // namespace minidb
