// The words of the statement language, each written once: the keywords of
// the statements, the comparison operators, and the table of statements by
// their leading keyword, which both readings dispatch on, the check that a
// name is no keyword reads, and the shell's help lists. (The operators of a
// relation expression have their table beside the expression's grammar, in
// Expression.h.)
//
// Keywords are upper-case and never quoted; a quoted token is a value.
#pragma once

#include <string_view>

namespace minidb {

namespace keyword {

inline constexpr std::string_view kCreate = "CREATE";
inline constexpr std::string_view kTable = "TABLE";
inline constexpr std::string_view kPrimary = "PRIMARY";
inline constexpr std::string_view kKey = "KEY";
inline constexpr std::string_view kInteger = "INTEGER";
inline constexpr std::string_view kVarchar = "VARCHAR";
inline constexpr std::string_view kDrop = "DROP";
inline constexpr std::string_view kInsert = "INSERT";
inline constexpr std::string_view kInto = "INTO";
inline constexpr std::string_view kValues = "VALUES";
inline constexpr std::string_view kFrom = "FROM";
inline constexpr std::string_view kRelation = "RELATION";
inline constexpr std::string_view kUpdate = "UPDATE";
inline constexpr std::string_view kSet = "SET";
inline constexpr std::string_view kWhere = "WHERE";
inline constexpr std::string_view kDelete = "DELETE";
inline constexpr std::string_view kShow = "SHOW";
inline constexpr std::string_view kSave = "SAVE";
inline constexpr std::string_view kOpen = "OPEN";
inline constexpr std::string_view kClose = "CLOSE";
inline constexpr std::string_view kExit = "EXIT";
inline constexpr std::string_view kReal = "REAL";
inline constexpr std::string_view kNull = "NULL";
inline constexpr std::string_view kAnd = "AND";
inline constexpr std::string_view kOr = "OR";
inline constexpr std::string_view kNot = "NOT";
inline constexpr std::string_view kIs = "IS";
inline constexpr std::string_view kLike = "LIKE";

}  // namespace keyword

// The statements that open with a keyword (an assignment opens with its
// target, a comment with "--").
enum class StatementKind {
  kCreate,
  kDrop,
  kInsert,
  kUpdate,
  kDelete,
  kShow,
  kSave,
  kOpen,
  kClose,
  kExit
};

struct StatementKeyword {
  std::string_view keyword;
  StatementKind kind;
  // What follows the keyword in the statement's forms, as the help shows
  // them; the second form is empty for a statement of one form.
  std::string_view forms[2];
};

inline constexpr StatementKeyword kStatementKeywords[] = {
    {keyword::kCreate,
     StatementKind::kCreate,
     {"TABLE r ( a INTEGER , b REAL , c VARCHAR(n) , ... ) [PRIMARY KEY ( a , ... )] ;"}},
    {keyword::kDrop, StatementKind::kDrop, {"TABLE r ;"}},
    {keyword::kInsert,
     StatementKind::kInsert,
     {"INTO r VALUES FROM ( v , ... ) ;", "INTO r VALUES FROM RELATION expr ;"}},
    {keyword::kUpdate, StatementKind::kUpdate, {"r SET ( a = v , ... ) [WHERE ( cond )] ;"}},
    {keyword::kDelete, StatementKind::kDelete, {"FROM r [WHERE ( cond )] ;"}},
    {keyword::kShow, StatementKind::kShow, {"r ;", "expr ;"}},
    {keyword::kSave, StatementKind::kSave, {"r ;"}},
    {keyword::kOpen, StatementKind::kOpen, {"r ;"}},
    {keyword::kClose, StatementKind::kClose, {"r ;"}},
    {keyword::kExit, StatementKind::kExit, {";"}},
};

// The keywords that stand inside a statement, after its first.
inline constexpr std::string_view kClauseKeywords[] = {
    keyword::kTable, keyword::kPrimary, keyword::kKey,  keyword::kInteger,  keyword::kVarchar,
    keyword::kInto,  keyword::kValues,  keyword::kFrom, keyword::kRelation, keyword::kSet,
    keyword::kWhere, keyword::kReal,    keyword::kNull, keyword::kAnd,      keyword::kOr,
    keyword::kNot,   keyword::kIs,      keyword::kLike,
};

// The words of a condition that are never its operands.
inline constexpr std::string_view kConditionWords[] = {
    keyword::kAnd, keyword::kOr, keyword::kNot, keyword::kIs, keyword::kNull, keyword::kLike};

// The statement whose keyword `word` is; nullptr for any other word.
constexpr const StatementKeyword* findStatement(std::string_view word) {
  for (const StatementKeyword& statement : kStatementKeywords) {
    if (statement.keyword == word) return &statement;
  }
  return nullptr;
}

// The keyword that opens a statement of `kind`.
constexpr std::string_view keywordOf(StatementKind kind) {
  for (const StatementKeyword& statement : kStatementKeywords) {
    if (statement.kind == kind) return statement.keyword;
  }
  return {};
}

// What separates an assignment's target from its expression.
inline constexpr std::string_view kAssignmentArrow = "<-";

// The comparison operators of a condition; = and == are the same, and so
// are != and <>.
inline constexpr std::string_view kComparisonOperators[] = {"=", "==", "!=", "<>",
                                                            "<", "<=", ">",  ">="};

}  // namespace minidb
