#include "grammar/StatementSplitter.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What a byte is to the splitter, looked up rather than compared.
enum class ByteClass : unsigned char { kOrdinary, kWhitespace, kPunctuation };

constexpr std::array<ByteClass, 256> makeByteClasses() {
  std::array<ByteClass, 256> classes{};
  for (char c : kWhitespace) classes[static_cast<unsigned char>(c)] = ByteClass::kWhitespace;
  for (char c : std::string_view("(),;")) {
    classes[static_cast<unsigned char>(c)] = ByteClass::kPunctuation;
  }
  return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = makeByteClasses();

ByteClass classOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

// The bytes that may end a statement or change how the rest of its line
// reads.
bool isSpecial(char c) { return c == ';' || c == '"' || c == '-'; }

// Where the first special byte stands in `line` from `from` on, or kNone:
// sixteen bytes at a time where the processor compares them so, since most
// of a line is ordinary bytes.
std::size_t findSpecial(std::string_view line, std::size_t from) {
  const char* data = line.data();
  const std::size_t size = line.size();
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i semicolon = _mm_set1_epi8(';');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i dash = _mm_set1_epi8('-');
  // The bits of the special bytes among the sixteen from data[start] on.
  auto specialBits = [&](std::size_t start) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, semicolon), _mm_cmpeq_epi8(bytes, quote)),
                     _mm_cmpeq_epi8(bytes, dash));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  };
  if (size >= 16) {
    for (; at + 16 <= size; at += 16) {
      const unsigned bits = specialBits(at);
      if (bits != 0) return at + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    if (at == size) return kNone;
    // The last sixteen bytes, without those looked at already.
    const std::size_t start = size - 16;
    const unsigned bits = specialBits(start) >> (at - start);
    return bits != 0 ? at + static_cast<std::size_t>(__builtin_ctz(bits)) : kNone;
  }
#endif
  for (; at < size; ++at) {
    if (isSpecial(data[at])) return at;
  }
  return kNone;
}

bool separates(char c) { return classOf(c) != ByteClass::kOrdinary; }

// Whether a token begins at line[at]: at the line's start or after
// whitespace or punctuation.
bool startsToken(std::string_view line, std::size_t at) {
  return at == 0 || separates(line[at - 1]);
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
  while (at < line.size() && classOf(line[at]) == ByteClass::kWhitespace) ++at;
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
  if (separates(line[at])) {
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
  while (end < line.size() && !separates(line[end])) ++end;
  token.text = line.substr(at, end - at);
  token.end = end;
  return token;
}

}  // namespace

void StatementSplitter::addLine(std::string_view line, long number,
                                std::vector<InputPiece>& pieces) {
  pieces.clear();
  std::size_t position = 0;
  if (open) {
    if (!scanStatement(line, 0, number, pieces, true)) return;
    position = resume;
  } else {
    position = skipWhitespace(line, 0);
    if (position < line.size() && line[position] == '.') {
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
    // The first token holds no ";", and no quote or comment that begins a
    // token, unless it is an unclosed quote.
    if (!scanStatement(line, first.end == kNone ? position : first.end, number, pieces,
                       mayContinue)) {
      return;
    }
    position = resume;
  }
}

bool StatementSplitter::scanStatement(std::string_view line, std::size_t position, long number,
                                      std::vector<InputPiece>& pieces, bool mayContinue) {
  for (;;) {
    const std::size_t special = findSpecial(line, position);
    if (special == kNone) break;
    position = special + 1;
    if (line[special] == ';') {
      resume = position;
      addStatement(line, resume, number, pieces);
      return true;
    }
    if (line[special] == '"') {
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
