#include "grammar/Tokens.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace minidb {

namespace {

// What a byte is to the tokenizer, looked up rather than compared: the
// split is the hot part of reading a line.
enum class ByteClass : unsigned char { kOrdinary, kWhitespace, kNul };

constexpr std::array<ByteClass, 256> makeByteClasses() {
  std::array<ByteClass, 256> classes{};
  for (char c : kWhitespace) classes[static_cast<unsigned char>(c)] = ByteClass::kWhitespace;
  classes[0] = ByteClass::kNul;
  return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = makeByteClasses();

ByteClass classOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

bool isSpace(char c) { return classOf(c) == ByteClass::kWhitespace; }

std::string atToken(const char* what, int number) {
  return std::string(what) + " at token " + std::to_string(number);
}

// The quoted token whose opening quote stands at line[position]: its text
// into `token`, `position` moved past the closing quote. False, with
// `error`, when it does not close on this line, holds a line break or a NUL
// byte, or goes on after its closing quote.
bool readQuoted(const std::string& line, std::size_t& position, TokenView& token,
                std::string& unquoted, std::string& error) {
  const std::size_t start = ++position;
  // Set once the text held "": from then on it is gathered in `unquoted`.
  std::size_t gathered = std::string::npos;
  for (;;) {
    std::size_t stop = line.find_first_of(std::string_view("\"\n\r\0", 4), position);
    if (stop == std::string::npos) {
      error = atToken("unclosed quote", token.number);
      return false;
    }
    if (line[stop] != '"') {
      error = atToken(line[stop] == '\0' ? "NUL byte" : "line break inside quotes", token.number);
      return false;
    }
    bool doubled = stop + 1 < line.size() && line[stop + 1] == '"';
    if (doubled && gathered == std::string::npos) {
      // The gathered texts view `unquoted`, which must not move: no text
      // is longer than the line.
      if (unquoted.capacity() < line.size()) unquoted.reserve(line.size());
      gathered = unquoted.size();
      unquoted.append(line, start, stop - start);
    } else if (gathered != std::string::npos) {
      unquoted.append(line, position, stop - position);
    }
    position = stop + 1;
    if (doubled) {
      // "" inside the quotes is one ".
      unquoted += '"';
      ++position;
      continue;
    }
    if (position < line.size() && !isSpace(line[position])) {
      error = atToken("text after the closing quote", token.number);
      return false;
    }
    token.text = gathered == std::string::npos ? std::string_view(line).substr(start, stop - start)
                                               : std::string_view(unquoted).substr(gathered);
    return true;
  }
}

}  // namespace

bool splitLine(const std::string& line, std::vector<TokenView>& tokens, std::string& unquoted,
               std::string& error) {
  tokens.clear();
  unquoted.clear();
  const std::size_t size = line.size();
  std::size_t position = 0;
  int number = 0;
  for (;;) {
    while (position < size && isSpace(line[position])) ++position;
    if (position == size) return true;
    TokenView& token = tokens.emplace_back();
    token.number = ++number;
    if (line[position] == '"') {
      token.quoted = true;
      if (!readQuoted(line, position, token, unquoted, error)) return false;
      continue;
    }
    const std::size_t start = position;
    while (position < size && classOf(line[position]) == ByteClass::kOrdinary) ++position;
    if (position < size && classOf(line[position]) == ByteClass::kNul) {
      error = atToken("NUL byte", number);
      return false;
    }
    token.text = std::string_view(line).substr(start, position - start);
  }
}

bool readTokens(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  std::vector<TokenView> views;
  std::string unquoted;
  tokens.clear();
  if (!splitLine(line, views, unquoted, error)) return false;
  tokens.reserve(views.size());
  for (const TokenView& view : views)
    tokens.push_back({std::string(view.text), view.quoted, view.number});
  return true;
}

std::vector<std::string> splitTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t position = 0;
  while (position < line.size()) {
    while (position < line.size() && isSpace(line[position])) ++position;
    std::size_t start = position;
    while (position < line.size() && !isSpace(line[position])) ++position;
    if (position > start) tokens.emplace_back(line, start, position - start);
  }
  return tokens;
}

}  // namespace minidb
