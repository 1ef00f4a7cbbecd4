// The strict reading of a statement line: its kind by its first tokens,
// then the statement's reader.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/Keywords.h"
#include "grammar/Statement.h"
#include "grammar/StatementGrammar.h"
#include "grammar/TokenCursor.h"
#include "grammar/Tokens.h"

namespace minidb {

namespace {

// The strict reading has no report, so no length for it.
constexpr std::size_t kAnyLength = std::numeric_limits<std::size_t>::max();

// Whether the line's first word, split at whitespace, is `word`, from
// line[start] on.
bool startsWithWord(const std::string& line, std::size_t start, std::string_view word) {
  return line.compare(start, word.size(), word) == 0 &&
         (start + word.size() == line.size() || isWhitespace(line[start + word.size()]));
}

bool isWord(const TokenView& token, std::string_view word) {
  return !token.quoted && token.text == word;
}

// EXIT ; as whitespace splits it. False when the line is not an EXIT
// statement; otherwise true with the statement an ExitStatement, and an
// error when anything stands between the two.
bool readExitLine(const std::string& line, Statement& statement, std::string& error) {
  std::vector<std::string> words = splitTokens(line);
  ExitShape shape = readExit(words);
  if (!shape.exits) return false;
  statement.emplace<ExitStatement>();
  if (shape.extraWords) {
    error = "expected \";\" at token 2, found " + describeToken(words[1], false);
  }
  return true;
}

FileStatement& fileStatement(Statement& statement, FileStatement::Kind kind) {
  FileStatement& file = statement.emplace<FileStatement>();
  file.kind = kind;
  return file;
}

// Whether the reader went through without a refusal; `error` holds it if not.
bool accepted(const TokenCursor& reader, std::string& error) {
  if (!reader.refused()) return true;
  error = reader.error();
  return false;
}

}  // namespace

bool readStatement(const std::string& line, Statement& statement, std::string& error) {
  error.clear();
  std::size_t start = 0;
  while (start < line.size() && isWhitespace(line[start])) ++start;
  if (start == line.size() || line.compare(start, 2, "--") == 0) {
    statement.emplace<CommentStatement>();
    return true;
  }
  if (startsWithWord(line, start, keyword::kExit) && readExitLine(line, statement, error)) {
    return error.empty();
  }

  // Kept from line to line, so that reading one allocates nothing for its
  // tokens once they have grown to fit.
  thread_local std::vector<TokenView> tokens;
  thread_local std::string unquoted;
  if (!splitLine(line, tokens, unquoted, error)) return false;
  const TokenView& first = tokens.front();
  const bool assignment = tokens.size() >= 2 && isWord(tokens[1], kAssignmentArrow);
  const StatementKeyword* opening = first.quoted ? nullptr : findStatement(first.text);
  if (!assignment && opening == nullptr) {
    error = "unknown statement " + describeToken(first) + " at token 1";
    return false;
  }
  if (!isWord(tokens.back(), ";")) {
    error = "expected \";\" at the end of the line";
    return false;
  }
  if (assignment) {
    TokenCursor reader(tokens, 0);
    readAssign(reader, statement.emplace<AssignStatement>());
    return accepted(reader, error);
  }

  // The readers of the statements that the report takes whole start on
  // their keyword; the others after it.
  const StatementKind kind = opening->kind;
  const bool takenWhole = kind == StatementKind::kShow || kind == StatementKind::kSave ||
                          kind == StatementKind::kOpen || kind == StatementKind::kClose;
  TokenCursor reader(tokens, takenWhole ? 0 : 1);
  switch (kind) {
    case StatementKind::kInsert:
      readInsert(reader, statement);
      break;
    case StatementKind::kCreate:
      readCreate(reader, statement.emplace<CreateStatement>());
      break;
    case StatementKind::kUpdate:
      readUpdate(reader, statement.emplace<UpdateStatement>());
      break;
    case StatementKind::kDelete:
      readDelete(reader, statement.emplace<DeleteStatement>());
      break;
    case StatementKind::kDrop:
      readDrop(reader, statement.emplace<DropStatement>());
      break;
    case StatementKind::kShow:
      readShow(reader, statement.emplace<ShowStatement>(), kAnyLength);
      break;
    case StatementKind::kSave:
      readFileStatement(reader, fileStatement(statement, FileStatement::Kind::kSave), kAnyLength);
      break;
    case StatementKind::kOpen:
      readFileStatement(reader, fileStatement(statement, FileStatement::Kind::kOpen), kAnyLength);
      break;
    case StatementKind::kClose:
      readFileStatement(reader, fileStatement(statement, FileStatement::Kind::kClose), kAnyLength);
      break;
    case StatementKind::kExit:
      // An EXIT line that ends in ";" was read above.
      error = "expected \";\" at the end of the line";
      return false;
  }
  return accepted(reader, error);
}

}  // namespace minidb
