// The statement readers: one per statement, each the only place where its
// statement's shape is written down. The report handlers and readStatement
// both read through them (see TokenCursor.h for the two records a reader
// leaves in the cursor).
//
// A reader that follows a keyword starts on the token after it; one for a
// statement that the report takes whole (SHOW, SAVE, CLOSE, OPEN) starts on
// the keyword. Each fills its statement value as far as it gets.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grammar/Statement.h"
#include "grammar/TokenCursor.h"

namespace minidb {

// INTO r VALUES FROM ( {[,] value} ) | INTO r VALUES FROM RELATION expr ;
// Emplaces an InsertValuesStatement or an InsertRelationStatement into
// `statement` once the form is known, and leaves it as it was before.
void readInsert(TokenCursor& reader, Statement& statement);

// TABLE r ( {[,] name type} ) [PRIMARY KEY ( {[,] name} )] ;
void readCreate(TokenCursor& reader, CreateStatement& statement);

// r SET ( {name = value [,]} ) [WHERE ( comparison {comparison} )] ;
void readUpdate(TokenCursor& reader, UpdateStatement& statement);

// FROM r [WHERE ( comparison {comparison} )] ;
void readDelete(TokenCursor& reader, DeleteStatement& statement);

// SHOW expr ; - the report's form is SHOW r ; and at most `reportLength`
// tokens.
void readShow(TokenCursor& reader, ShowStatement& statement, std::size_t reportLength);

// SAVE r ;  CLOSE r ;  OPEN r ; - the kind is the caller's; the report's form
// has at most `reportLength` tokens.
void readFileStatement(TokenCursor& reader, FileStatement& statement, std::size_t reportLength);

// TABLE r ; (no report)
void readDrop(TokenCursor& reader, DropStatement& statement);

// name <- expr ; starting on the name (no report)
void readAssign(TokenCursor& reader, AssignStatement& statement);

// EXIT ; as the words of a line split at whitespace, which is how both
// readings see it.
struct ExitShape {
  // The first word is "EXIT".
  bool keywordFirst = false;
  // The second word is ";".
  bool closedAtSecond = false;
  // The first word is "EXIT" and the last ";": the line ends the session.
  bool exits = false;
  // More than the two words.
  bool extraWords = false;
};
ExitShape readExit(const std::vector<std::string>& words);

}  // namespace minidb
