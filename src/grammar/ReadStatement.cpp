// The strict reading of a statement line: its kind by its first tokens,
// then the statement's reader.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/Statement.h"
#include "grammar/StatementGrammar.h"
#include "grammar/StatementReader.h"
#include "interpreter/Parserv4.h"

namespace minidb {

namespace {

// The strict reading has no report, so no length for it.
constexpr std::size_t kAnyLength = std::numeric_limits<std::size_t>::max();

bool isWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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

}  // namespace

bool readStatement(const std::string& line, Statement& statement, std::string& error) {
  error.clear();
  std::size_t start = 0;
  while (start < line.size() && isWhitespace(line[start])) ++start;
  if (start == line.size() || line.compare(start, 2, "--") == 0) {
    statement.emplace<CommentStatement>();
    return true;
  }
  if (startsWithWord(line, start, "EXIT") && readExitLine(line, statement, error)) {
    return error.empty();
  }

  // Kept from line to line, so that reading one allocates nothing for its
  // tokens once they have grown to fit.
  thread_local std::vector<TokenView> tokens;
  thread_local std::string unquoted;
  if (!splitLine(line, tokens, unquoted, error)) return false;
  const TokenView& first = tokens.front();
  const bool assignment = tokens.size() >= 2 && isWord(tokens[1], "<-");
  const std::string_view keyword = first.quoted ? std::string_view() : first.text;
  const bool known = assignment || keyword == "INSERT" || keyword == "CREATE" ||
                     keyword == "UPDATE" || keyword == "DELETE" || keyword == "DROP" ||
                     keyword == "SHOW" || keyword == "SAVE" || keyword == "OPEN" ||
                     keyword == "CLOSE" || keyword == "EXIT";
  if (!known) {
    error = "unknown statement " + describeToken(first) + " at token 1";
    return false;
  }
  if (!isWord(tokens.back(), ";")) {
    error = "expected \";\" at the end of the line";
    return false;
  }

  // The readers of the statements that the report takes whole start on
  // their keyword, an assignment on its target; the others after it.
  const bool takenWhole = assignment || keyword == "SHOW" || keyword == "SAVE" ||
                          keyword == "OPEN" || keyword == "CLOSE";
  StatementReader reader(tokens, takenWhole ? 0 : 1);
  if (assignment) {
    readAssign(reader, statement.emplace<AssignStatement>());
  } else if (keyword == "INSERT") {
    readInsert(reader, statement);
  } else if (keyword == "CREATE") {
    readCreate(reader, statement.emplace<CreateStatement>());
  } else if (keyword == "UPDATE") {
    readUpdate(reader, statement.emplace<UpdateStatement>());
  } else if (keyword == "DELETE") {
    readDelete(reader, statement.emplace<DeleteStatement>());
  } else if (keyword == "DROP") {
    readDrop(reader, statement.emplace<DropStatement>());
  } else if (keyword == "SHOW") {
    readShow(reader, statement.emplace<ShowStatement>(), kAnyLength);
  } else if (keyword == "SAVE" || keyword == "OPEN" || keyword == "CLOSE") {
    FileStatement::Kind kind = keyword == "SAVE"   ? FileStatement::Kind::kSave
                               : keyword == "OPEN" ? FileStatement::Kind::kOpen
                                                   : FileStatement::Kind::kClose;
    readFileStatement(reader, fileStatement(statement, kind), kAnyLength);
  } else {
    // An EXIT line that ends in ";" was read above.
    error = "expected \";\" at the end of the line";
    return false;
  }
  if (reader.refused()) {
    error = reader.error();
    return false;
  }
  return true;
}

}  // namespace minidb
