// The modes that name the attribute beside every value: line and json.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "formats/PrintedRelation.h"
#include "types/Utf8.h"

namespace minidb {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Compares with the ASCII range itself, so the result does not depend on the locale and a byte of
// 0x80 or above is simply no digit.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is a number as JSON writes one:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?
bool isJsonNumber(std::string_view text) {
  // The one position that the checks below and the digits lambda move along the text. Each part of
  // the grammar either advances it or returns false.
  std::size_t i = 0;
  const auto digits = [&] {
    // Takes the run of digits at `i` and says whether it held at least one, which is how "-", "1."
    // and "1e" are refused.
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  // A leading zero has to stand alone as the integer part: for "007" `i` stops at 1, no fraction
  // or exponent follows, and the comparison with the size at the end fails.
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (!digits()) return false;
  }
  // Anything left over, such as the "x" of "12x" or a trailing blank, makes the whole text no
  // number.
  return i == text.size();
}

// `text` as a JSON string: quotes, backslashes and control characters
// escaped, a byte that is not valid UTF-8 replaced by U+FFFD.
void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      // A length of 0 marks a byte that starts no valid sequence. Just that byte is replaced and
      // skipped, so the bytes after it are looked at afresh: C3 28 gives U+FFFD and then "(".
      const std::size_t length = utf8SequenceLength(text, i);
      if (length == 0) {
        out.append(kReplacementCharacter);
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (byte) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (byte < 0x20) {
          char escape[7];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
          out.append(escape);
        } else {
          out.push_back(static_cast<char>(byte));
        }
    }
    ++i;
  }
  out.push_back('"');
}

void appendJsonValue(std::string& out, const PrintedColumn& column, int row) {
  const std::string_view cell = column.cell(row);
  switch (column.kind(row)) {
    case CellKind::kNull:
      out.append("null");
      return;
    case CellKind::kNumber:
      // A cell of a number attribute that is no number (a relation built
      // through the library can hold one) still makes valid JSON.
      if (isJsonNumber(cell)) {
        out.append(cell);
        return;
      }
      break;
    case CellKind::kText:
      break;
  }
  // Reached by text cells and by number cells that JSON has no form for: 007 in a number column
  // prints as the string "007".
  appendJsonString(out, cell);
}

}  // namespace

bool formatLines(const Relation& relation, PieceOutput& out) {
  const std::vector<PrintedColumn> columns = printedColumns(relation);
  std::size_t widest = 0;
  for (const PrintedColumn& column : columns) {
    // Counted in characters, not bytes, so that names with multi-byte characters still line their
    // " = " up.
    widest = std::max(widest, characterCount(column.name()));
  }
  const int rows = relation.getTupleCount();
  std::string& text = out.text;
  for (int row = 0; row < rows; ++row) {
    // The blank line goes before every tuple but the first, so none trails the last. The test asks
    // for the row and not for an empty buffer, because the writer may have emptied the buffer in
    // between.
    if (row > 0) text.push_back('\n');
    for (const PrintedColumn& column : columns) {
      // Names are padded on the left: beside "name", "id" gets two blanks. The subtraction cannot
      // wrap, since `widest` is the maximum over these same names.
      text.append(widest - characterCount(column.name()), ' ');
      text.append(column.name());
      text.append(" = ");
      text.append(column.kind(row) == CellKind::kNull ? kNullText
                                                      : std::string_view(column.cell(row)));
      text.push_back('\n');
    }
    if (!out.tupleEnded()) return false;
  }
  return true;
}

bool formatJson(const Relation& relation, PieceOutput& out) {
  const std::vector<PrintedColumn> columns = printedColumns(relation);
  const int rows = relation.getTupleCount();
  std::string& text = out.text;
  if (rows == 0) {
    text.append("[]\n");
    return true;
  }
  text.append("[\n");
  for (int row = 0; row < rows; ++row) {
    text.append("  {");
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k > 0) text.append(", ");
      appendJsonString(text, columns[k].name());
      text.append(": ");
      appendJsonValue(text, columns[k], row);
    }
    // The comma is decided here, before the piece may be handed on, because text already given to
    // the writer can no longer be changed.
    text.append(row + 1 < rows ? "},\n" : "}\n");
    // When the writer stops the output, the array stays unclosed and the text handed on so far is
    // not complete JSON.
    if (!out.tupleEnded()) return false;
  }
  text.append("]\n");
  return true;
}

}  // namespace minidb
