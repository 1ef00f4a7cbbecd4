// Splitting statement text into tokens, the two ways text is read: report
// mode splits a line at whitespace and nothing else; execute mode splits a
// statement's text (which may run over several lines) at the same
// whitespace and around each of ( ) , ; outside quotes, reads a token that
// opens with '"' as a quoted value that runs to its closing quote, and skips
// comments (from a token that begins with "--" to the end of its line). The
// whitespace is one set for both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace minidb {

// The whitespace that separates tokens: space, \t, \n, \v, \f, \r.
inline constexpr std::string_view kWhitespace = " \t\n\v\f\r";

constexpr bool isWhitespace(char c) { return kWhitespace.find(c) != std::string_view::npos; }

// The characters that are tokens of their own outside quotes, in execute
// mode.
constexpr bool isPunctuation(char c) { return c == '(' || c == ')' || c == ',' || c == ';'; }

// One token of a statement as execute mode splits it. For a quoted token,
// `text` is the value between the quotes, with each "" read as one ".
struct Token {
  std::string text;
  bool quoted = false;
  // The token's place in the statement, counted from 1.
  int number = 0;
};

// A token as the readers see it: its text stays in the statement's text (or
// in the report's token list), so that only the tokens a statement keeps are
// copied.
struct TokenView {
  std::string_view text;
  bool quoted = false;
  // The token's place in the statement, counted from 1.
  int number = 0;
};

// The tokens of `text` as execute mode splits it. A '"' that starts a token
// opens a quoted value, whose closing quote must end the token (whitespace,
// one of ( ) , ; or the end must follow it); a '"' elsewhere in a token is
// an ordinary character. A token that begins with "--" begins a comment,
// which runs to the end of its line. False, with `error` saying what and
// where, for an unclosed quote, a closing quote followed by more
// characters, a line break inside quotes, or a NUL byte:
//   unclosed quote at token 4
//   text after the closing quote at token 2
//   line break inside quotes at token 3
//   NUL byte at token 1
// The tokens before the one refused are in `tokens` all the same.
bool readTokens(std::string_view text, std::vector<Token>& tokens, std::string& error);

// readTokens with each token viewing its text in `text`, or in `unquoted` for
// a quoted one that held "" (which then holds the text with each "" read as
// one "; its former contents are dropped). After a refusal the token refused
// stands last in `tokens`, its text not to be relied on.
// With `comments` false, a token that begins with "--" is a value like any
// other, as in the files written before comments could stand in a line.
bool splitStatementText(std::string_view text, std::vector<TokenView>& tokens,
                        std::string& unquoted, std::string& error, bool comments = true);

// The tokens of `line` as report mode splits it: at whitespace only, quotes
// and all.
std::vector<std::string> splitTokens(const std::string& line);

}  // namespace minidb
