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

namespace minidb {

// One token of a statement line as execute mode splits it. For a quoted
// token, `text` is the value between the quotes, with each "" read as one ".
struct Token {
  std::string text;
  bool quoted = false;
  // The token's place in the line, counted from 1.
  int number = 0;
};

// The tokens of `line`, split at whitespace; a token that starts with '"'
// runs to its closing quote, which must end the token. False, with `error`
// saying what and where, for an unclosed quote, a closing quote followed by
// more characters, or a NUL byte.
bool readTokens(const std::string& line, std::vector<Token>& tokens, std::string& error);

enum class ColumnType { kInteger, kVarchar };

// name INTEGER | name VARCHAR(n), n >= 1
struct ColumnDefinition {
  Token name;
  Token typeToken;
  ColumnType type = ColumnType::kInteger;
  int size = 0;  // VARCHAR only
};

// CREATE TABLE r ( {[,] name type} ) [PRIMARY KEY ( {[,] name} )] ;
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

// INSERT INTO r VALUES FROM ( {[,] value} ) ;
struct InsertValuesStatement {
  Token relation;
  std::vector<Token> values;
};

// INSERT INTO r VALUES FROM RELATION expr ;
struct InsertRelationStatement {
  Token relation;
  // The expression's tokens, up to the ";".
  std::vector<Token> expression;
};

// left right op: left op right.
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

// UPDATE r SET ( {name = value [,]} ) [WHERE ( comparison {comparison} )] ;
struct UpdateStatement {
  Token relation;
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

// SHOW expr ; - `expression` is a single name for SHOW r.
struct ShowStatement {
  std::vector<Token> expression;
};

// name <- expr ;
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
// a statement of the language: for example
//   expected ")" at token 9, found ";"
//   "5abc" is not a size at token 6 (VARCHAR(5abc))
bool readStatement(const std::string& line, Statement& statement, std::string& error);

// Whether `name` is a valid relation or attribute name: a letter or "_", then
// letters, digits or "_", at most 64 bytes, and not a keyword.
bool isValidName(std::string_view name);

}  // namespace minidb
