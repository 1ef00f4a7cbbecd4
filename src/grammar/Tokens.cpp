#include "grammar/Tokens.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace minidb {

namespace {

// What a byte is to the tokenizer, looked up rather than compared: the
// split is the hot part of reading a statement.
enum class ByteClass : unsigned char { kOrdinary, kWhitespace, kPunctuation, kNul };

constexpr std::array<ByteClass, 256> makeByteClasses() {
  std::array<ByteClass, 256> classes{};
  for (char c : kWhitespace) classes[static_cast<unsigned char>(c)] = ByteClass::kWhitespace;
  for (char c : std::string_view("(),;")) {
    classes[static_cast<unsigned char>(c)] = ByteClass::kPunctuation;
  }
  classes[0] = ByteClass::kNul;
  return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = makeByteClasses();

ByteClass classOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

std::string atToken(const char* what, int number) {
  return std::string(what) + " at token " + std::to_string(number);
}

// The quoted token whose opening quote stands at text[position]: its text
// into `token`, `position` moved past the closing quote. False, with
// `error`, when it does not close before the end of its line, holds a line
// break or a NUL byte, or goes on after its closing quote.
bool readQuoted(std::string_view text, std::size_t& position, TokenView& token,
                std::string& unquoted, std::string& error) {
  const std::size_t start = ++position;
  // Set once the text held "": from then on it is gathered in `unquoted`.
  std::size_t gathered = std::string::npos;
  for (;;) {
    std::size_t stop = text.find_first_of(std::string_view("\"\n\r\0", 4), position);
    if (stop == std::string::npos) {
      error = atToken("unclosed quote", token.number);
      return false;
    }
    if (text[stop] != '"') {
      error = atToken(text[stop] == '\0' ? "NUL byte" : "line break inside quotes", token.number);
      return false;
    }
    bool doubled = stop + 1 < text.size() && text[stop + 1] == '"';
    if (doubled && gathered == std::string::npos) {
      // The gathered texts view `unquoted`, which must not move: no text
      // is longer than the statement's.
      if (unquoted.capacity() < text.size()) unquoted.reserve(text.size());
      gathered = unquoted.size();
      unquoted.append(text, start, stop - start);
    } else if (gathered != std::string::npos) {
      unquoted.append(text, position, stop - position);
    }
    position = stop + 1;
    if (doubled) {
      // "" inside the quotes is one ".
      unquoted += '"';
      ++position;
      continue;
    }
    if (position < text.size() && classOf(text[position]) != ByteClass::kWhitespace &&
        classOf(text[position]) != ByteClass::kPunctuation) {
      error = atToken("text after the closing quote", token.number);
      return false;
    }
    token.text = gathered == std::string::npos ? text.substr(start, stop - start)
                                               : std::string_view(unquoted).substr(gathered);
    return true;
  }
}

bool opensComment(std::string_view text, std::size_t position) {
  return text[position] == '-' && position + 1 < text.size() && text[position + 1] == '-';
}

}  // namespace

bool splitStatementText(std::string_view text, std::vector<TokenView>& tokens,
                        std::string& unquoted, std::string& error, bool comments) {
  tokens.clear();
  unquoted.clear();
  const std::size_t size = text.size();
  std::size_t position = 0;
  int number = 0;
  for (;;) {
    while (position < size && classOf(text[position]) == ByteClass::kWhitespace) ++position;
    if (position == size) return true;
    if (comments && opensComment(text, position)) {
      position = text.find('\n', position);
      if (position == std::string_view::npos) return true;
      continue;
    }
    TokenView& token = tokens.emplace_back();
    token.number = ++number;
    const ByteClass first = classOf(text[position]);
    if (first == ByteClass::kPunctuation) {
      token.text = text.substr(position++, 1);
      continue;
    }
    if (text[position] == '"') {
      token.quoted = true;
      if (!readQuoted(text, position, token, unquoted, error)) return false;
      continue;
    }
    const std::size_t start = position;
    while (position < size && classOf(text[position]) == ByteClass::kOrdinary) ++position;
    if (position < size && classOf(text[position]) == ByteClass::kNul) {
      error = atToken("NUL byte", number);
      return false;
    }
    token.text = text.substr(start, position - start);
  }
}

bool readTokens(std::string_view text, std::vector<Token>& tokens, std::string& error) {
  std::vector<TokenView> views;
  std::string unquoted;
  tokens.clear();
  const bool read = splitStatementText(text, views, unquoted, error);
  tokens.reserve(views.size());
  for (const TokenView& view : views) {
    tokens.push_back({std::string(view.text), view.quoted, view.number});
  }
  if (!read) tokens.pop_back();
  return read;
}

std::vector<std::string> splitTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t position = 0;
  while (position < line.size()) {
    while (position < line.size() && isWhitespace(line[position])) ++position;
    std::size_t start = position;
    while (position < line.size() && !isWhitespace(line[position])) ++position;
    if (position > start) tokens.emplace_back(line, start, position - start);
  }
  return tokens;
}

}  // namespace minidb
