// The strict reading of a statement's text: its tokens, its kind by its
// first tokens, then the statement's reader.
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

bool isWord(const TokenView& token, std::string_view word) {
  return !token.quoted && token.text == word;
}

std::string atToken(const TokenView& token) { return " at token " + std::to_string(token.number); }

std::string unknownStatement(const TokenView& first) {
  const std::string hint = keywordCaseHint(first);
  // A keyword in another case is named with the hint alone.
  if (!hint.empty()) return "unknown statement " + describeToken(first) + hint;
  return "unknown statement " + describeToken(first) + atToken(first);
}

// The refusal of the tokens after the statement's ";", from `next` on.
std::string anotherStatement(const TokenView& next) {
  return "more than one statement: another begins" + atToken(next) + " with " + describeToken(next);
}

// EXIT ; - true when `tokens` are that; otherwise `error` says why.
bool readExitTokens(const std::vector<TokenView>& tokens, std::string& error) {
  if (tokens.size() < 2) {
    error = "expected \";\" at the end of the statement";
  } else if (!isWord(tokens[1], ";")) {
    error = "expected \";\"" + atToken(tokens[1]) + ", found " + describeToken(tokens[1]);
  } else if (tokens.size() > 2) {
    error = anotherStatement(tokens[2]);
  }
  return error.empty();
}

// A type written apart, VARCHAR ( n ), becomes the one token VARCHAR(n) that
// the readers know, numbered as its first: the tokens after it keep their
// numbers. The merged texts are kept in `merged`, which must not move.
void joinSizedTypes(std::vector<TokenView>& tokens, std::string& merged, std::size_t longest) {
  merged.clear();
  if (merged.capacity() < longest) merged.reserve(longest);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    tokens[kept] = tokens[i];
    if (isWord(tokens[i], keyword::kVarchar) && i + 2 < tokens.size() &&
        isWord(tokens[i + 1], "(")) {
      // The size is one token, or none at all (which the reader refuses as
      // no size).
      const bool empty = isWord(tokens[i + 2], ")");
      const bool sized = !empty && i + 3 < tokens.size() && !tokens[i + 2].quoted &&
                         !isMark(tokens[i + 2].text) && isWord(tokens[i + 3], ")");
      if (empty || sized) {
        const std::size_t start = merged.size();
        merged.append(keyword::kVarchar).append("(");
        if (sized) merged.append(tokens[i + 2].text);
        merged.append(")");
        tokens[kept].text = std::string_view(merged).substr(start);
        i += empty ? 2 : 3;
      }
    }
    ++kept;
  }
  tokens.resize(kept);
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

bool isNullValue(const Token& token) { return !token.quoted && token.text == keyword::kNull; }

bool readStatement(std::string_view text, Statement& statement, std::string& error, bool comments) {
  error.clear();
  // An ExitStatement after a refusal says that the text was EXIT.
  if (std::holds_alternative<ExitStatement>(statement)) statement.emplace<CommentStatement>();

  // Kept from statement to statement, so that reading one allocates nothing
  // for its tokens once they have grown to fit.
  thread_local std::vector<TokenView> tokens;
  thread_local std::string unquoted;
  thread_local std::string merged;
  const bool split = splitStatementText(text, tokens, unquoted, error, comments);
  if (tokens.empty()) {
    statement.emplace<CommentStatement>();
    return true;
  }
  const TokenView& first = tokens.front();
  if (isWord(first, keyword::kExit)) {
    statement.emplace<ExitStatement>();
    return split && readExitTokens(tokens, error);
  }
  if (!split) return false;
  const bool assignment = tokens.size() >= 2 && isWord(tokens[1], kAssignmentArrow);
  const StatementKeyword* opening = first.quoted ? nullptr : findStatement(first.text);
  if (!assignment && opening == nullptr) {
    error = unknownStatement(first);
    return false;
  }
  // The statement ends at its first ";", which must be its last token.
  std::size_t end = 0;
  while (end < tokens.size() && !isWord(tokens[end], ";")) ++end;
  if (end == tokens.size()) {
    error = "expected \";\" at the end of the statement";
    return false;
  }
  if (end + 1 < tokens.size()) {
    error = anotherStatement(tokens[end + 1]);
    return false;
  }
  if (assignment) {
    TokenCursor reader(tokens, 0, TokenCursor::Reading::kStrict);
    readAssign(reader, statement.emplace<AssignStatement>());
    return accepted(reader, error);
  }

  // The readers of the statements that the report takes whole start on
  // their keyword; the others after it.
  const StatementKind kind = opening->kind;
  const bool takenWhole = kind == StatementKind::kShow || kind == StatementKind::kSave ||
                          kind == StatementKind::kOpen || kind == StatementKind::kClose;
  if (kind == StatementKind::kCreate) joinSizedTypes(tokens, merged, text.size());
  TokenCursor reader(tokens, takenWhole ? 0 : 1, TokenCursor::Reading::kStrict);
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
      // EXIT was read above.
      break;
  }
  return accepted(reader, error);
}

}  // namespace minidb
