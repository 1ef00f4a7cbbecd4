// The token cursor: a statement's tokens read front to back, once, for both
// ways a line is read. The statement readers (readInsert, readCreate, ...)
// walk the tokens with it as the lenient report has always read them and,
// on the way, record two things in it:
//
// - for the report: how many "Syntax error!" lines it prints and from which
//   token on it hands the statement back (the rest);
// - for the strict reading: the first place where the statement is not one
//   of the language, as an error message naming the token.
//
// Up to the first strict refusal both readings take the same path, so one
// walk serves both: the report prints from its record, and the strict
// reading refuses when a message was recorded. Where the language has grown
// past what the report reads (a condition's full grammar, the REAL type),
// the reader asks strict() and walks the strict path alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar/Tokens.h"

namespace minidb {

class TokenCursor {
 public:
  enum class Reading { kReport, kStrict };

  // Reads tokens[first..]; `tokens` and the texts they view must outlive the
  // cursor.
  TokenCursor(const std::vector<TokenView>& tokens, std::size_t first,
              Reading reading = Reading::kReport);

  // Whether this walk is the strict reading, which no report prints.
  bool strict() const { return reading == Reading::kStrict; }

  bool atEnd() const { return next >= list.size(); }
  std::size_t remaining() const { return atEnd() ? 0 : list.size() - next; }
  std::size_t position() const { return next; }

  // Whether the token `ahead` places past the front exists, is not quoted and
  // is `text`: a quoted token is never a keyword or a mark.
  bool is(std::string_view text, std::size_t ahead = 0) const {
    return next + ahead < list.size() && !list[next + ahead].quoted &&
           list[next + ahead].text == text;
  }

  // The front token; the cursor must not be at the end.
  const TokenView& front() const { return list[next]; }

  // Consumes the front token into `token`; the cursor must not be at the
  // end.
  void take(Token& token);
  Token take() {
    Token token;
    take(token);
    return token;
  }

  // Consumes the front token, if there is one.
  void skip() {
    if (!atEnd()) ++next;
  }
  void skipRest() { next = list.size(); }

  // --- The report's record. Nothing is recorded once the statement is
  // handed back or rejected.

  // One "Syntax error!" line where the statement goes on being read.
  void reportSyntaxError();
  // The report stops here: one more "Syntax error!", and the tokens from the
  // front on are handed back. Also a strict refusal at the front, when none
  // was recorded before.
  void reject();
  // The report stops here without an error and hands back the tokens from
  // the front on.
  void handBack();
  // Hands back the tokens from `from` on (a statement that returns its list
  // whole hands back from its first token).
  void handBackFrom(std::size_t from);

  int syntaxErrors() const { return errorLines; }
  bool rejected() const { return wasRejected; }
  bool handedBack() const { return restStart != kNotYet; }
  // Where the tokens handed back start; past the end when there are none.
  std::size_t rest() const { return handedBack() ? restStart : list.size(); }

  // --- The strict reading's record: the first refusal only.

  bool refused() const { return !message.empty(); }
  const std::string& error() const { return message; }
  void refuse(std::string text) {
    if (message.empty()) message = std::move(text);
  }
  // After a refusal recorded while the tokens from `from` up to the front
  // were read: when one of them holds a comparison operator between other
  // characters (years>4), the refusal says to put blanks around it. The
  // caller knows that the refusal is its own.
  void hintGluedOperator(std::size_t from);

  // Refusals at the front token. Each records its message (when it is the
  // first) and returns false, or returns true when the front is as wanted;
  // none consumes anything.

  // The front is the unquoted `word`: `expected "WORD" at token N, found ...`.
  bool expect(std::string_view word) { return is(word) || refuseExpected(word); }
  // The front is a valid name, `what` naming its role in "expected a name".
  bool expectName(std::string_view what);
  // The front is a value: any quoted token, or an unquoted one other than
  // the marks ( ) , ; of the grammar.
  bool expectValue(std::string_view what);
  // The front is the statement's closing ";".
  // `alternative` names the words that could stand here instead, as WHERE
  // does in `expected "WHERE" or ";"`.
  bool expectEnd(std::string_view alternative = {});

  // `expected WHAT at token N, found "TEXT"` for the token `ahead` places
  // past the front (with keywordCaseHint's hint), or `expected WHAT at the
  // end of the statement` past the last one.
  std::string expected(std::string_view what, std::size_t ahead = 0) const;

 private:
  // Records `expected "WORD" ...` and returns false.
  bool refuseExpected(std::string_view word);

  static constexpr std::size_t kNotYet = static_cast<std::size_t>(-1);

  const std::vector<TokenView>& list;
  std::size_t next;
  Reading reading;
  std::size_t restStart = kNotYet;
  int errorLines = 0;
  bool wasRejected = false;
  std::string message;
};

// How an error names a token: `"TEXT"`, or `the quoted value "TEXT"`; a long
// text is cut short.
std::string describeToken(std::string_view text, bool quoted);
inline std::string describeToken(const TokenView& token) {
  return describeToken(token.text, token.quoted);
}

// `: keywords are upper case (SHOW)` when `token` is unquoted and, in upper
// case, a keyword it is not as written; empty otherwise.
std::string keywordCaseHint(const TokenView& token);

// `: put blanks around the operator in "years>4" (years > 4)` when `token`
// is unquoted and holds a comparison operator between other characters (or
// after or before them); empty otherwise.
std::string gluedOperatorHint(const TokenView& token);

// The report's token list as the cursor's tokens: unquoted, numbered from 1.
std::vector<TokenView> viewTokens(const std::vector<std::string>& words);

// The report's tokens from the cursor's rest on, moved out of `words`.
std::vector<std::string> restOf(const TokenCursor& reader, std::vector<std::string>& words);

// `"WORD"`: a keyword or a mark as a message quotes it.
std::string quotedWord(std::string_view word);

// Whether `text` is one of the marks of the grammar: ( ) , ;
bool isMark(std::string_view text);

// Whether `text`, unquoted, is a comparison operator: = == != <> < <= > >=
bool isComparisonOperator(std::string_view text);

}  // namespace minidb
