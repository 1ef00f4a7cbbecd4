#include "grammar/StatementSplitter.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/Keywords.h"
#include "grammar/Tokens.h"

namespace minidb {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Where `c` next stands in `line` from `from` on, or kNone.
std::size_t findByte(std::string_view line, char c, std::size_t from) {
  if (from >= line.size()) return kNone;
  const void* found = std::memchr(line.data() + from, c, line.size() - from);
  if (found == nullptr) return kNone;
  return static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
}

// Whether a token begins at line[at]: at the line's start or after
// whitespace or punctuation.
bool startsToken(std::string_view line, std::size_t at) {
  return at == 0 || isWhitespace(line[at - 1]) || isPunctuation(line[at - 1]);
}

bool opensComment(std::string_view line, std::size_t at) {
  return line[at] == '-' && at + 1 < line.size() && line[at + 1] == '-' && startsToken(line, at);
}

// The closing quote of the quoted value opened at line[open], or kNone when
// it does not close on the line.
std::size_t closingQuote(std::string_view line, std::size_t open) {
  std::size_t at = open + 1;
  for (;;) {
    const std::size_t quote = findByte(line, '"', at);
    if (quote == kNone) return kNone;
    if (quote + 1 < line.size() && line[quote + 1] == '"') {
      at = quote + 2;
      continue;
    }
    return quote;
  }
}

std::size_t skipWhitespace(std::string_view line, std::size_t at) {
  while (at < line.size() && isWhitespace(line[at])) ++at;
  return at;
}

// The token that begins at line[at], as execute mode splits it: a
// punctuation character, a quoted value, or a run of other characters.
struct OpeningToken {
  std::string_view text;
  bool quoted = false;
  // Where the token ends; kNone for a quote not closed on the line.
  std::size_t end = kNone;
};

OpeningToken tokenAt(std::string_view line, std::size_t at) {
  OpeningToken token;
  if (isPunctuation(line[at])) {
    token.text = line.substr(at, 1);
    token.end = at + 1;
    return token;
  }
  if (line[at] == '"') {
    token.quoted = true;
    const std::size_t close = closingQuote(line, at);
    if (close != kNone) token.end = close + 1;
    return token;
  }
  std::size_t end = at;
  while (end < line.size() && !isWhitespace(line[end]) && !isPunctuation(line[end])) ++end;
  token.text = line.substr(at, end - at);
  token.end = end;
  return token;
}

}  // namespace

void StatementSplitter::addLine(std::string_view line, long number,
                                std::vector<InputPiece>& pieces) {
  pieces.clear();
  nextSemicolon = findByte(line, ';', 0);
  nextQuote = findByte(line, '"', 0);
  nextDash = findByte(line, '-', 0);
  std::size_t position = 0;
  if (open) {
    if (!scanStatement(line, 0, number, pieces, true)) return;
    position = resume;
  } else {
    const std::size_t first = skipWhitespace(line, 0);
    if (first < line.size() && line[first] == '.') {
      InputPiece& command = pieces.emplace_back();
      command.kind = InputPiece::Kind::kCommand;
      command.text = line;
      command.line = number;
      return;
    }
  }
  for (;;) {
    position = skipWhitespace(line, position);
    if (position == line.size() || opensComment(line, position)) return;
    // A statement begins here: what its first tokens are decides whether it
    // may go on past this line.
    open = true;
    startLine = number;
    startColumn = position;
    const OpeningToken first = tokenAt(line, position);
    exits = !first.quoted && first.text == keyword::kExit;
    bool mayContinue = !first.quoted && findStatement(first.text) != nullptr;
    if (!mayContinue && first.end != kNone) {
      const std::size_t second = skipWhitespace(line, first.end);
      if (second < line.size() && !opensComment(line, second)) {
        const OpeningToken arrow = tokenAt(line, second);
        mayContinue = !arrow.quoted && arrow.text == kAssignmentArrow;
      }
    }
    if (!scanStatement(line, position, number, pieces, mayContinue)) return;
    position = resume;
  }
}

bool StatementSplitter::scanStatement(std::string_view line, std::size_t position, long number,
                                      std::vector<InputPiece>& pieces, bool mayContinue) {
  for (;;) {
    if (nextSemicolon != kNone && nextSemicolon < position) {
      nextSemicolon = findByte(line, ';', position);
    }
    if (nextQuote != kNone && nextQuote < position) nextQuote = findByte(line, '"', position);
    if (nextDash != kNone && nextDash < position) nextDash = findByte(line, '-', position);
    // The first of the three bytes decides; kNone is the largest value.
    const std::size_t special = nextQuote < nextDash ? nextQuote : nextDash;
    if (nextSemicolon < special) {
      resume = nextSemicolon + 1;
      addStatement(line, resume, number, pieces);
      return true;
    }
    if (special == kNone) break;
    position = special + 1;
    if (special == nextQuote) {
      if (!startsToken(line, special)) continue;
      const std::size_t close = closingQuote(line, special);
      if (close == kNone) {
        // An unclosed quote refuses its statement at the end of the line.
        mayContinue = false;
        break;
      }
      position = close + 1;
    } else if (opensComment(line, special)) {
      break;
    }
  }
  // The line ends inside the statement.
  if (!mayContinue) {
    resume = line.size();
    addStatement(line, line.size(), number, pieces);
    return true;
  }
  if (startLine == number) {
    pending.assign(line.substr(startColumn));
  } else {
    pending.append(line);
  }
  pending += '\n';
  return false;
}

void StatementSplitter::addStatement(std::string_view line, std::size_t end, long number,
                                     std::vector<InputPiece>& pieces) {
  InputPiece& piece = pieces.emplace_back();
  piece.line = startLine;
  piece.column = startColumn;
  piece.exits = exits;
  if (startLine == number) {
    piece.text = line.substr(startColumn, end - startColumn);
  } else {
    completed.swap(pending);
    completed.append(line.substr(0, end));
    pending.clear();
    piece.text = completed;
  }
  open = false;
}

void StatementSplitter::dropUnfinished() {
  open = false;
  pending.clear();
}

bool StatementSplitter::finish(long& line) {
  if (!open) return true;
  line = startLine;
  dropUnfinished();
  return false;
}

}  // namespace minidb
