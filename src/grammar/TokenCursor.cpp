/*
 * Keeps the two records of one walk over a statement's tokens and words the messages that go into
 * them. The expect checks look at the front token without moving, and on a mismatch build a text
 * with expected() or describeToken() and pass it to refuse(), which keeps the first one. The
 * report's side is frozen by restStart: once it is set, later errors, rejections and hand-backs
 * change nothing. The hint functions only append advice to a message and give an empty string when
 * they have none.
 */
#include "grammar/TokenCursor.h"

#include <utility>

#include "grammar/Keywords.h"
#include "grammar/Statement.h"

namespace minidb {

namespace {

// How much of a token an error quotes.
constexpr std::size_t kQuotedLength = 40;

// No keyword is longer: a longer word needs no look-up.
constexpr std::size_t kLongestKeyword = 16;

// In UTF-8 the bytes after a character's first have the form 10xxxxxx; the cast keeps the mask
// independent of whether char is signed.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string quotedWord(std::string_view word) {
  std::string text = "\"";
  text.append(word);
  return text += '"';
}

bool isMark(std::string_view text) {
  return text == "(" || text == ")" || text == "," || text == ";";
}

bool isComparisonOperator(std::string_view text) {
  for (std::string_view op : kComparisonOperators) {
    if (text == op) return true;
  }
  return false;
}

std::string describeToken(std::string_view text, bool quoted) {
  bool cut = text.size() > kQuotedLength;
  if (cut) {
    // text[end] is in range because the text is longer than the limit. If a two-byte character
    // fills bytes 39 and 40, byte 40 is a continuation, so end drops to 39 and the whole character
    // is left out.
    std::size_t end = kQuotedLength;
    // Never split a UTF-8 sequence.
    while (end > 0 && isContinuationByte(text[end])) --end;
    text = text.substr(0, end);
  }
  std::string description = quoted ? "the quoted value \"" : "\"";
  description.append(text);
  description += cut ? "...\"" : "\"";
  return description;
}

std::string keywordCaseHint(const TokenView& token) {
  if (token.quoted || token.text.size() > kLongestKeyword) return "";
  std::string upper(token.text);
  bool changed = false;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      changed = true;
    }
  }
  // Without a changed letter the word is already written in upper case, so a hint about case would
  // not explain the refusal.
  if (!changed || !isKeyword(upper)) return "";
  return ": keywords are upper case (" + upper + ")";
}

std::string gluedOperatorHint(const TokenView& token) {
  if (token.quoted || isComparisonOperator(token.text)) return "";
  const std::string_view text = token.text;
  // Only the first run of operator characters is examined. For years>4, start is 5 and end is 6,
  // which gives "years > 4"; a run such as "=>" is no operator as a whole and gives no hint.
  const std::size_t start = text.find_first_of("=<>!");
  if (start == std::string_view::npos) return "";
  std::size_t end = start;
  while (end < text.size() && std::string_view("=<>!").find(text[end]) != std::string_view::npos) {
    ++end;
  }
  const std::string_view op = text.substr(start, end - start);
  if (!isComparisonOperator(op)) return "";
  std::string apart(text.substr(0, start));
  if (!apart.empty()) apart += ' ';
  apart.append(op);
  if (end < text.size()) apart.append(" ").append(text.substr(end));
  return ": put blanks around the operator in " + describeToken(token) + " (" + apart + ")";
}

std::vector<TokenView> viewTokens(const std::vector<std::string>& words) {
  std::vector<TokenView> tokens(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The view points into `words`, which must stay alive and unchanged while the tokens are read.
    tokens[i].text = words[i];
    tokens[i].number = static_cast<int>(i + 1);
  }
  return tokens;
}

std::vector<std::string> restOf(const TokenCursor& reader, std::vector<std::string>& words) {
  std::vector<std::string> rest;
  // Cursor positions are used as indexes into `words`, so both lists must match one to one. With
  // nothing handed back, rest() is the list's size and the result is empty; the test also keeps
  // the subtraction below from wrapping.
  if (reader.rest() >= words.size()) return rest;
  rest.reserve(words.size() - reader.rest());
  // Views of the moved strings must not be read afterwards.
  for (std::size_t i = reader.rest(); i < words.size(); ++i) rest.push_back(std::move(words[i]));
  return rest;
}

TokenCursor::TokenCursor(const std::vector<TokenView>& tokens, std::size_t first, Reading way)
    : list(tokens), next(first), reading(way) {}

void TokenCursor::take(Token& token) {
  const TokenView& view = list[next++];
  token.text.assign(view.text);
  token.quoted = view.quoted;
  token.number = view.number;
}

void TokenCursor::hintGluedOperator(std::size_t from) {
  if (!refused()) return;
  for (std::size_t i = from; i < next && i < list.size(); ++i) {
    const std::string hint = gluedOperatorHint(list[i]);
    if (hint.empty()) continue;
    // Appended directly, since refuse() ignores any text once a message is recorded.
    message += hint;
    return;
  }
}

void TokenCursor::reportSyntaxError() {
  if (!handedBack()) ++errorLines;
}

void TokenCursor::reject() {
  if (handedBack()) return;
  refuse(atEnd() ? "the statement ends too early"
                 : "unexpected " + describeToken(front()) + " at token " +
                       std::to_string(front().number) + keywordCaseHint(front()));
  ++errorLines;
  wasRejected = true;
  // At the end of the tokens this equals the list's size: nothing is left to return, yet
  // handedBack() becomes true and the record is closed.
  restStart = next;
}

void TokenCursor::handBack() { handBackFrom(next); }

void TokenCursor::handBackFrom(std::size_t from) {
  if (!handedBack()) restStart = from;
}

std::string TokenCursor::expected(std::string_view what, std::size_t ahead) const {
  std::string text = "expected ";
  text.append(what);
  if (next + ahead >= list.size()) return text + " at the end of the statement";
  const TokenView& token = list[next + ahead];
  return text + " at token " + std::to_string(token.number) + ", found " + describeToken(token) +
         keywordCaseHint(token);
}

bool TokenCursor::refuseExpected(std::string_view word) {
  refuse(expected(quotedWord(word)));
  return false;
}

bool TokenCursor::expectName(std::string_view what) {
  // Quoted tokens, marks and the end fall through to the "expected" message; only a plain word
  // that breaks the naming rule is told so.
  if (!atEnd() && !front().quoted && !isMark(front().text)) {
    if (isValidName(front().text)) return true;
    refuse(describeToken(front()) + " is not a valid name at token " +
           std::to_string(front().number));
    return false;
  }
  refuse(expected(what));
  return false;
}

bool TokenCursor::expectValue(std::string_view what) {
  // Quoting decides first, so a quoted ";" passes as a value while a bare one is refused.
  if (!atEnd() && (front().quoted || !isMark(front().text))) return true;
  refuse(expected(what));
  return false;
}

bool TokenCursor::expectEnd(std::string_view alternative) {
  if (is(";")) return true;
  refuse(expected(alternative.empty() ? quotedWord(";")
                                      : quotedWord(alternative) + " or " + quotedWord(";")));
  return false;
}

}  // namespace minidb
