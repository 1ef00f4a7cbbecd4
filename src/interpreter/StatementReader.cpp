/*
 * Walks a statement's tokens from the front, checks them against what a handler expects and words
 * the error when one does not fit. The expect methods leave `next` where it is; take() moves it
 * on. A handler that stops calls reject() or handBack(), which mark `restStart`, and takeRest()
 * then moves out the texts from there to the end.
 */
#include "interpreter/StatementReader.h"

#include <utility>

namespace minidb {

namespace {

// How much of a token an error quotes.
constexpr std::size_t kQuotedLength = 40;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool isMark(std::string_view text) {
  return text == "(" || text == ")" || text == "," || text == ";";
}

std::string describeToken(const Token& token) {
  std::string_view text = token.text;
  bool cut = text.size() > kQuotedLength;
  if (cut) {
    // text[40] exists, as the text is longer than 40 bytes. With a two-byte character at bytes 39
    // and 40, `end` drops to 39 and the character is left out whole.
    std::size_t end = kQuotedLength;
    // Never split a UTF-8 sequence.
    while (end > 0 && isContinuationByte(text[end])) --end;
    text = text.substr(0, end);
  }
  std::string description = token.quoted ? "the quoted value \"" : "\"";
  description.append(text);
  description += cut ? "...\"" : "\"";
  return description;
}

std::vector<Token> toTokens(std::vector<std::string>&& words) {
  std::vector<Token> tokens(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    tokens[i].text = std::move(words[i]);
    // Numbers count from 1, so the token at index 0 is token 1 in messages.
    tokens[i].number = static_cast<int>(i + 1);
  }
  return tokens;
}

StatementReader::StatementReader(std::vector<Token>& tokens, std::size_t first)
    : list(tokens), next(first) {}

Token StatementReader::take() {
  Token& token = list[next++];
  // After a hand-back the text is copied, because takeRest() may still have to move it out of the
  // list.
  if (handedBack()) return token;
  return std::move(token);
}

void StatementReader::reportSyntaxError() {
  if (!handedBack()) ++errorLines;
}

void StatementReader::reject() {
  // Once a rest is marked, a further reject() adds no message and no error line.
  if (handedBack()) return;
  refuse(atEnd() ? "the statement ends too early"
                 : "unexpected " + describeToken(front()) + " at token " +
                       std::to_string(front().number));
  ++errorLines;
  wasRejected = true;
  restStart = next;
}

void StatementReader::handBack() { handBackFrom(next); }

void StatementReader::handBackFrom(std::size_t from) {
  if (!handedBack()) restStart = from;
}

std::vector<std::string> StatementReader::takeRest() {
  std::vector<std::string> rest;
  if (!handedBack() || restStart >= list.size()) return rest;
  rest.reserve(list.size() - restStart);
  for (std::size_t i = restStart; i < list.size(); ++i) rest.push_back(std::move(list[i].text));
  return rest;
}

std::string StatementReader::expected(std::string_view what, std::size_t ahead) const {
  std::string text = "expected ";
  text.append(what);
  if (next + ahead >= list.size()) return text + " at the end of the line";
  const Token& token = list[next + ahead];
  return text + " at token " + std::to_string(token.number) + ", found " + describeToken(token);
}

bool StatementReader::expect(std::string_view word) {
  if (is(word)) return true;
  std::string quoted = "\"";
  quoted.append(word);
  refuse(expected(quoted + "\""));
  return false;
}

bool StatementReader::expectName(const char* what) {
  // A quoted token or a mark gets the "expected" message below; a bare word that fails
  // isValidName() is reported as an invalid name instead.
  if (!atEnd() && !front().quoted && !isMark(front().text)) {
    if (isValidName(front().text)) return true;
    refuse(describeToken(front()) + " is not a valid name at token " +
           std::to_string(front().number));
    return false;
  }
  refuse(expected(what));
  return false;
}

bool StatementReader::expectValue(const char* what) {
  // A quoted "(" passes as a value, a bare one does not.
  if (!atEnd() && (front().quoted || !isMark(front().text))) return true;
  refuse(expected(what));
  return false;
}

bool StatementReader::expectEnd(const char* alternatives) {
  if (is(";")) {
    // The ";" must be the last token: with 5 tokens, `next` has to be 4. It is not consumed.
    if (next + 1 == list.size()) return true;
    const Token& after = list[next + 1];
    refuse("expected the end of the line at token " + std::to_string(after.number) + ", found " +
           describeToken(after));
    return false;
  }
  refuse(expected(alternatives));
  return false;
}

}  // namespace minidb
