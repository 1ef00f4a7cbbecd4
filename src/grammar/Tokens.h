// Splitting a statement line into tokens, the two ways a line is read:
// report mode splits it at whitespace and nothing else; execute mode splits
// it at the same whitespace, but a token that opens with '"' is a quoted
// value that runs to its closing quote. The whitespace is one set for both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace minidb {

// The whitespace that separates tokens: space, \t, \n, \v, \f, \r.
inline constexpr std::string_view kWhitespace = " \t\n\v\f\r";

constexpr bool isWhitespace(char c) { return kWhitespace.find(c) != std::string_view::npos; }

// One token of a statement line as execute mode splits it. For a quoted
// token, `text` is the value between the quotes, with each "" read as one ".
struct Token {
  std::string text;
  bool quoted = false;
  // The token's place in the line, counted from 1.
  int number = 0;
};

// A token as the readers see it: its text stays in the line (or in the
// report's token list), so that only the tokens a statement keeps are copied.
struct TokenView {
  std::string_view text;
  bool quoted = false;
  // The token's place in the line, counted from 1.
  int number = 0;
};

// The tokens of `line`, split at whitespace; a token that starts with '"'
// runs to its closing quote, which must end the token. A '"' elsewhere in a
// token is an ordinary character. False, with `error` saying what and where,
// for an unclosed quote, a closing quote followed by more characters, a line
// break inside quotes, or a NUL byte:
//   unclosed quote at token 4
//   text after the closing quote at token 2
//   line break inside quotes at token 3
//   NUL byte at token 1
bool readTokens(const std::string& line, std::vector<Token>& tokens, std::string& error);

// readTokens with each token viewing its text in `line`, or in `unquoted` for
// a quoted one that held "" (which then holds the text with each "" read as
// one "; its former contents are dropped).
bool splitLine(const std::string& line, std::vector<TokenView>& tokens, std::string& unquoted,
               std::string& error);

// The tokens of `line` as report mode splits it: at whitespace only, quotes
// and all.
std::vector<std::string> splitTokens(const std::string& line);

}  // namespace minidb
