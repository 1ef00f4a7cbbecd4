// Statements as execute mode reads them: one value per statement line, with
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

// left right op: left op right. The operands are values (as in
// InsertValuesStatement), the operator one of = == != < <= > >=.
struct Comparison {
  Token left;
  Token right;
  Token op;
};

// name = value
struct Assignment {
  Token attribute;
  Token value;
};

// UPDATE r SET ( name = value {[,] name = value} ) [WHERE ( comparison {comparison} )] ;
struct UpdateStatement {
  Token relation;
  // Never empty.
  std::vector<Assignment> assignments;
  // Empty without WHERE.
  std::vector<Comparison> condition;
};

// DELETE FROM r [WHERE ( comparison {comparison} )] ;
struct DeleteStatement {
  Token relation;
  // Empty without WHERE.
  std::vector<Comparison> condition;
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

// Reads one statement line strictly. False, with `error` holding the message
// (without the "Error: " that the shell puts before it), when the line is not
// a statement of the language. Tokens are counted from 1, and a token is
// named by its text in quotes, `the quoted value "..."` when it was quoted,
// cut short after 40 bytes. The messages take these forms:
//   unknown statement "FOO" at token 1
//   expected ";" at the end of the line
//   expected ")" at token 9, found ";"
//   expected "WHERE" or ";" at token 4, found "where"
//   expected a relation name at token 3, found the quoted value "t"
//   expected the end of the line at token 4, found "u"     (after an early ";")
//   "1x" is not a valid name at token 3
//   unknown type "FLOAT" at token 5: the types are INTEGER and VARCHAR(n)
//   "5abc" is not a size at token 6 (VARCHAR(5abc))
//   "=>" is not an operator at token 8: a comparison is two operands, then
//     one of = == != < <= > >=
// and the forms of readTokens.
//
// A blank line, or one whose first token begins with "--", is a
// CommentStatement. A line whose first and last tokens, split at whitespace,
// are "EXIT" and ";" is an ExitStatement; with anything between them it is
// also refused (`expected ";" at token 2, found ...`), and `statement` still
// holds the ExitStatement, so that the caller can end the session anyway.
// Otherwise `statement` is unspecified after a refusal. Reading into the same
// value line after line lets it lend its storage to the next statement.
bool readStatement(const std::string& line, Statement& statement, std::string& error);

// Whether `line` ends a session: its first and last tokens, split at
// whitespace, are "EXIT" and ";" (readStatement then reads an ExitStatement,
// refused or not). Found without splitting the line, so that asking costs
// no allocation.
bool isExitLine(std::string_view line);

// Whether `name` is a valid relation or attribute name: a letter or "_", then
// letters, digits or "_", at most 64 bytes, and not a keyword.
bool isValidName(std::string_view name);

}  // namespace minidb
