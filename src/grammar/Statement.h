// Statements as execute mode reads them: one value per statement, with
// every piece the database needs to carry it out and the tokens it came
// from, so that an error can say where it stands.
//
// The same readers that report a statement (report mode) fill these values;
// execute mode reads strictly on top of them: a statement is either read
// whole, or refused with a message that names the token where it went wrong.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "grammar/Tokens.h"
#include "types/ValueType.h"

namespace minidb {

// name INTEGER | name VARCHAR(n), n in decimal digits from 1 to 2^31 - 1,
// the type written as one token.
struct ColumnDefinition {
  Token name;
  Token typeToken;
  ColumnType type = ColumnType::kInteger;
  int size = 0;  // VARCHAR only
};

// CREATE TABLE r ( name type {[,] name type} ) [PRIMARY KEY ( name {[,] name} )] ;
// The names are valid names; whether they are distinct and whether the key's
// names are attributes is the database's to check.
struct CreateStatement {
  Token relation;
  std::vector<ColumnDefinition> columns;
  bool hasPrimaryKey = false;
  std::vector<Token> primaryKey;
};

// DROP TABLE r ;
struct DropStatement {
  Token relation;
};

// INSERT INTO r VALUES FROM ( [value {[,] value}] ) ;
// A value is a quoted token, or an unquoted one other than ( ) , ; - the
// list may be empty: the database checks the count against the relation.
// The unquoted NULL is the missing value (isNullValue), any other token a
// literal, a keyword too.
struct InsertValuesStatement {
  Token relation;
  std::vector<Token> values;
};

// INSERT INTO r VALUES FROM RELATION expr ;
struct InsertRelationStatement {
  Token relation;
  // The expression's tokens, up to the ";"; never empty.
  std::vector<Token> expression;
};

// left op right, or the report's left right op. The operands are values
// (as in InsertValuesStatement), the operator one of = == != <> < <= > >=.
struct Comparison {
  Token left;
  Token right;
  Token op;
};

// A condition on a tuple, as WHERE ( ... ) and SELECT ( ... ) hold it:
//   condition  := conjunct { OR conjunct }
//   conjunct   := factor { [AND] factor }
//   factor     := NOT factor | ( condition ) | comparison
//   comparison := operand op operand | operand operand op
//               | operand IS [NOT] NULL | operand [NOT] LIKE pattern
// Never NULL among the operands of a comparison; whether an operand names
// an attribute is the database's to find.
struct Condition {
  enum class Kind { kAlways, kComparison, kIsNull, kLike, kNot, kAnd, kOr };
  // kAlways: no condition, every tuple matches.
  Kind kind = Kind::kAlways;
  // kComparison: left op right (written in either order). kIsNull: left,
  // and op the IS token. kLike: left, right the pattern, op the LIKE token.
  Comparison comparison;
  // IS NOT NULL, NOT LIKE.
  bool negated = false;
  // kNot: one; kAnd, kOr: two or more.
  std::vector<Condition> operands;
};

// Whether the value `token` is NULL: the unquoted keyword ("NULL" quoted
// is the four-letter text).
bool isNullValue(const Token& token);

// name = value
struct Assignment {
  Token attribute;
  Token value;
};

// UPDATE r SET ( name = value {[,] name = value} ) [WHERE ( condition )] ;
struct UpdateStatement {
  Token relation;
  // Never empty.
  std::vector<Assignment> assignments;
  // kAlways without WHERE.
  Condition condition;
};

// DELETE FROM r [WHERE ( condition )] ;
struct DeleteStatement {
  Token relation;
  // kAlways without WHERE.
  Condition condition;
};

// SHOW expr ; - `expression` is a single name for SHOW r; never empty, and
// holds no unquoted ";".
struct ShowStatement {
  std::vector<Token> expression;
};

// name <- expr ; - the expression as for SHOW.
struct AssignStatement {
  Token target;
  std::vector<Token> expression;
};

// SAVE r ;   OPEN r ;   CLOSE r ;
struct FileStatement {
  enum class Kind { kSave, kOpen, kClose };
  Kind kind = Kind::kSave;
  Token relation;
};

// EXIT ;
struct ExitStatement {};

// A blank line, or one whose first token begins with "--".
struct CommentStatement {};

using Statement =
    std::variant<CommentStatement, CreateStatement, DropStatement, InsertValuesStatement,
                 InsertRelationStatement, UpdateStatement, DeleteStatement, ShowStatement,
                 AssignStatement, FileStatement, ExitStatement>;

// Reads the text of one statement strictly: its tokens as readTokens splits
// them (over as many lines as the text holds), the statement up to its ";",
// which must be its last token. False, with `error` holding the message
// (without the "Error: " that the shell puts before it), when the text is
// not one statement of the language. Tokens are counted from 1, from the
// statement's first, and a token is named by its text in quotes, `the quoted
// value "..."` when it was quoted, cut short after 40 bytes. The messages
// take these forms:
//   unknown statement "FOO" at token 1
//   unknown statement "show": keywords are upper case (SHOW)
//   expected ";" at the end of the statement
//   more than one statement: another begins at token 4 with "u"
//   expected ")" at token 9, found ";"
//   expected "WHERE" or ";" at token 4, found "where": keywords are upper
//     case (WHERE)
//   expected a relation name at token 3, found the quoted value "t"
//   "1x" is not a valid name at token 3
//   unknown type "FLOAT" at token 5: the types are INTEGER, REAL and VARCHAR(n)
//   "5abc" is not a size at token 6 (VARCHAR(5abc))
//   "=>" is not an operator at token 8: a comparison is two operands, then
//     one of = == != < <= > >=
//   expected an operand at token 7, found ")": put blanks around the
//     operator in "years>4" (years > 4)
// and the forms of readTokens. A type may be written VARCHAR(n) or
// VARCHAR ( n ), the same type either way.
//
// Text that holds only whitespace and comments is a CommentStatement. Text
// whose first token is EXIT is an ExitStatement, refused when anything but
// its ";" follows; `statement` then still holds the ExitStatement, so that
// the caller can end the session anyway. Otherwise `statement` is
// unspecified after a refusal, but never an ExitStatement. Reading into the
// same value statement after statement lets it lend its storage to the
// next.
//
// With `comments` false, "--" begins no comment (splitStatementText).
bool readStatement(std::string_view text, Statement& statement, std::string& error,
                   bool comments = true);

// Whether `word` is a keyword: one of the statements, the clauses or the
// expression operators, in upper case.
bool isKeyword(std::string_view word);

// Whether `name` is a valid relation or attribute name: a letter or "_", then
// letters, digits or "_", at most 64 bytes, and not a keyword.
bool isValidName(std::string_view name);

}  // namespace minidb
