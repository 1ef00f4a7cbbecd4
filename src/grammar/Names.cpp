// The names of relations and attributes.
#include <string>
#include <string_view>

#include "grammar/Expression.h"
#include "grammar/Keywords.h"
#include "grammar/Statement.h"

namespace minidb {

namespace {

constexpr std::size_t kLongestName = 64;

// Plain ASCII ranges, independent of the locale: a byte of a multi-byte UTF-8 character is no
// letter.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isUpper(c) || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Compares exactly, case included, so "show" is no keyword. A word added to any of these tables
// also stops being a valid name.
bool isKeyword(std::string_view word) {
  if (findStatement(word) != nullptr) return true;
  for (std::string_view keyword : kTransactionKeywords) {
    if (word == keyword) return true;
  }
  for (std::string_view keyword : kClauseKeywords) {
    if (word == keyword) return true;
  }
  for (const ExpressionOperator& op : kExpressionOperators) {
    if (word == op.keyword) return true;
  }
  for (std::string_view inner : kExpressionWords) {
    if (word == inner) return true;
  }
  return false;
}

bool isValidName(std::string_view name) {
  // The empty case must leave here, since name[0] is read next.
  if (name.empty() || name.size() > kLongestName) return false;
  if (!isLetter(name[0]) && name[0] != '_') return false;
  bool allUpper = true;
  for (char c : name) {
    if (!isLetter(c) && !isDigit(c) && c != '_') return false;
    // One lower-case letter, digit or "_" clears this and spares the table search: "Show" and "R2"
    // pass, "SHOW" is looked up and refused.
    allUpper = allUpper && isUpper(c);
  }
  // Keywords are upper-case letters only.
  return !allUpper || !isKeyword(name);
}

}  // namespace minidb
