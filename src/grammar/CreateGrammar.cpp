// CREATE TABLE: a table name, its columns with their types, and an optional
// primary key.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "grammar/Keywords.h"
#include "grammar/StatementGrammar.h"

namespace minidb {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The report's size: the number that opens `text`, an optional sign, then
// decimal digits up to the first other character. False when no digit
// follows the sign, or when the number does not fit in an int.
bool readLenientSize(std::string_view text, int& size) {
  std::size_t firstDigit = !text.empty() && (text.front() == '+' || text.front() == '-') ? 1 : 0;
  if (text.size() <= firstDigit || !isDigit(text[firstDigit])) return false;
  // from_chars reads a "-" but not a "+".
  if (text.front() == '+') text.remove_prefix(1);
  return std::from_chars(text.data(), text.data() + text.size(), size).ec == std::errc();
}

// The report's sized type WORD(size): the type word is the text before the
// token's first "(", the size opens the text between it and the token's
// first ")". False when the token has no such brackets (a ")" before the "("
// included) or no size.
bool isLenientSizedType(std::string_view token) {
  std::size_t open = token.find('(');
  std::size_t close = token.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return false;
  }
  int size = 0;
  return readLenientSize(token.substr(open + 1, close - open - 1), size);
}

// The strict type: INTEGER, REAL, or VARCHAR(n) with n from 1 to the
// largest 32-bit integer, written in decimal digits.
void readType(TokenCursor& reader, ColumnDefinition& column) {
  const TokenView& token = reader.front();
  if (reader.is(keyword::kInteger)) {
    column.type = ColumnType::kInteger;
    return;
  }
  if (reader.is(keyword::kReal)) {
    column.type = ColumnType::kReal;
    return;
  }
  if (token.quoted || isMark(token.text)) {
    reader.refuse(reader.expected("a type"));
    return;
  }
  std::string_view text = token.text;
  if (!text.starts_with(keyword::kVarchar) || text.size() == keyword::kVarchar.size() ||
      text[keyword::kVarchar.size()] != '(' || !text.ends_with(')')) {
    const std::string hint = keywordCaseHint(token);
    reader.refuse("unknown type " + describeToken(token) + " at token " +
                  std::to_string(token.number) +
                  (!hint.empty() ? hint
                                 : ": the types are " + std::string(keyword::kInteger) + ", " +
                                       std::string(keyword::kReal) + " and " +
                                       std::string(keyword::kVarchar) + "(n)"));
    return;
  }
  std::string_view digits = text.substr(keyword::kVarchar.size() + 1);
  digits.remove_suffix(1);
  std::int32_t size = 0;
  const char* end = digits.data() + digits.size();
  bool allDigits = !digits.empty();
  for (char c : digits) allDigits = allDigits && isDigit(c);
  std::from_chars_result parsed = std::from_chars(digits.data(), end, size);
  if (!allDigits || parsed.ec != std::errc() || parsed.ptr != end || size < 1) {
    reader.refuse(describeToken(digits, false) + " is not a size at token " +
                  std::to_string(token.number) + " (" + std::string(token.text) + ")");
    return;
  }
  column.type = ColumnType::kVarchar;
  column.size = size;
}

// {[,] name type} - stops before the closing ")". False when the list runs
// out first, or at a type token that the reading takes for none (neither
// "INTEGER" nor a sized type, nor "REAL" in the strict reading), which is
// then left unconsumed.
bool readColumns(TokenCursor& reader, std::vector<ColumnDefinition>& columns) {
  if (reader.is(")") || reader.is(",")) reader.refuse(reader.expected("an attribute name"));
  while (!reader.is(")")) {
    ColumnDefinition column;
    if (reader.is(",")) reader.skip();
    if (reader.is(";")) reader.expect(")");
    if (reader.atEnd()) return false;
    reader.expectName("an attribute name");
    column.name = reader.take();
    if (reader.atEnd()) return false;
    // REAL is a type of the strict reading only: the report takes it for
    // none, as it always has.
    const bool real = reader.strict() && reader.is(keyword::kReal);
    if (!reader.is(keyword::kInteger) && !real && !isLenientSizedType(reader.front().text)) {
      readType(reader, column);
      return false;
    }
    readType(reader, column);
    column.typeToken = reader.take();
    columns.push_back(std::move(column));
  }
  return true;
}

// [PRIMARY KEY ( {[,] name} )] - stops before the closing ")". Without
// "PRIMARY" "KEY" there is no clause, and without a "(" after them no key
// names (the strict reading refuses both). The statement's ";" lies ahead of
// any clause, so false when no token is left where the clause or its "(" may
// stand, or inside the key list.
bool readPrimaryKey(TokenCursor& reader, CreateStatement& statement) {
  if (reader.atEnd()) return false;
  if (!reader.is(keyword::kPrimary)) return true;
  if (!reader.is(keyword::kKey, 1)) {
    reader.refuse(reader.expected(quotedWord(keyword::kKey), 1));
    return true;
  }
  reader.skip();
  reader.skip();
  if (reader.atEnd()) return false;
  if (!reader.expect("(")) return true;
  reader.skip();
  statement.hasPrimaryKey = true;
  if (reader.is(")") || reader.is(",")) reader.refuse(reader.expected("a key attribute name"));
  while (!reader.is(")")) {
    if (reader.is(",")) reader.skip();
    if (reader.is(";")) reader.expect(")");
    if (reader.atEnd()) return false;
    reader.expectName("a key attribute name");
    reader.take(statement.primaryKey.emplace_back());
  }
  return true;
}

}  // namespace

void readCreate(TokenCursor& reader, CreateStatement& statement) {
  if (!reader.expect(keyword::kTable)) return reader.reject();
  reader.skip();
  if (reader.atEnd()) return reader.reject();
  reader.expectName("a relation name");
  statement.relation = reader.take();
  if (!reader.expect("(")) return reader.reject();
  reader.skip();
  if (!readColumns(reader, statement.columns)) return reader.reject();
  reader.skip();
  bool clause = reader.is(keyword::kPrimary);
  if (!readPrimaryKey(reader, statement)) return reader.reject();
  reader.handBack();
  if (statement.hasPrimaryKey) {
    reader.expect(")");
    reader.skip();
    reader.expectEnd();
  } else {
    static const std::string kPrimaryKey =
        std::string(keyword::kPrimary) + " " + std::string(keyword::kKey);
    reader.expectEnd(clause ? std::string_view() : kPrimaryKey);
  }
}

}  // namespace minidb
