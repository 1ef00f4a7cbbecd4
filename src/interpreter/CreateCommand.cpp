// CREATE TABLE: a table name, its columns with their types, and an optional
// primary key.
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "interpreter/ParseRecords.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"
#include "interpreter/TokenCursor.h"

namespace minidb {

namespace {

constexpr const char* kInteger = "INTEGER";

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number that opens `text`: an optional sign, then decimal digits up to
// the first other character. False when no digit follows the sign, or when
// the number does not fit in an int.
bool readSize(std::string_view text, int& size) {
  std::size_t firstDigit = !text.empty() && (text.front() == '+' || text.front() == '-') ? 1 : 0;
  if (text.size() <= firstDigit || !isDigit(text[firstDigit])) return false;
  // from_chars reads a "-" but not a "+".
  if (text.front() == '+') text.remove_prefix(1);
  return std::from_chars(text.data(), text.data() + text.size(), size).ec == std::errc();
}

// WORD(size) - the type word is the text before the token's first "(", the
// size opens the text between it and the token's first ")". False when the
// token has no such brackets (a ")" before the "(" included) or no size.
bool readSizedType(const std::string& token, PAttribute& column) {
  std::size_t open = token.find('(');
  std::size_t close = token.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  int size = 0;
  if (!readSize(std::string_view(token).substr(open + 1, close - open - 1), size)) return false;
  column.setPAttributeType(token.substr(0, open));
  column.setPAttributeSize(size);
  return true;
}

// {[,] name type} - stops before the closing ")". False when the list runs
// out first, or at a type token that is neither "INTEGER" nor a sized type,
// which is then left unconsumed.
bool readColumns(TokenCursor& cursor, std::vector<PAttribute>& columns) {
  while (!cursor.is(")")) {
    PAttribute column;
    std::string name;
    if (!cursor.takeListItem(name)) return false;
    column.setPAttributeName(std::move(name));
    if (cursor.atEnd()) return false;
    if (cursor.is(kInteger)) {
      column.setPAttributeType(kInteger);
    } else if (!readSizedType(cursor.front(), column)) {
      return false;
    }
    cursor.skip();
    columns.push_back(std::move(column));
  }
  return true;
}

// [PRIMARY KEY ( {[,] name} )] - stops before the closing ")". Without
// "PRIMARY" "KEY" there is no clause, and without a "(" after them no key
// names. The statement's ";" lies ahead of any clause, so false when no token
// is left where the clause or its "(" may stand, or inside the key list.
bool readPrimaryKey(TokenCursor& cursor, std::vector<PAttribute>& keys) {
  if (cursor.atEnd()) return false;
  if (!cursor.is("PRIMARY") || !cursor.is("KEY", 1)) return true;
  cursor.skip();
  cursor.skip();
  if (cursor.atEnd()) return false;
  if (!cursor.is("(")) return true;
  cursor.skip();
  while (!cursor.is(")")) {
    PAttribute key;
    std::string name;
    if (!cursor.takeListItem(name)) return false;
    key.setPAttributeName(std::move(name));
    keys.push_back(std::move(key));
  }
  return true;
}

}  // namespace

TokenList createCMD(TokenList tokens) {
  TokenCursor cursor(std::move(tokens));
  if (!cursor.is("TABLE")) return rejectStatement(std::move(cursor));
  cursor.skip();
  if (cursor.atEnd()) return rejectStatement(std::move(cursor));
  PRelation relation;
  relation.setPRelation(cursor.take());
  if (!cursor.is("(")) return rejectStatement(std::move(cursor));
  cursor.skip();
  std::vector<PAttribute> columns;
  if (!readColumns(cursor, columns)) return rejectStatement(std::move(cursor));
  cursor.skip();
  std::vector<PAttribute> keys;
  if (!readPrimaryKey(cursor, keys)) return rejectStatement(std::move(cursor));
  return std::move(cursor).rest();
}

}  // namespace minidb
