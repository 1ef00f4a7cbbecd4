// The modes that pad every column to one width: table, box and markdown.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/PrintedRelation.h"
#include "storage/ColumnCells.h"
#include "types/Interruption.h"
#include "types/Utf8.h"

namespace minidb {

namespace {

// What stands around the padded cells of a line.
struct Frame {
  std::string_view left;
  std::string_view between;
  std::string_view right;
  // No line ends in blanks (table).
  bool trimmed;
  // "|" in a cell is written "\|" (markdown).
  bool escapesBars;
};

constexpr Frame kTableFrame{" ", " | ", " ", true, false};
constexpr Frame kBoxFrame{"│ ", " │ ", " │", false, false};
constexpr Frame kMarkdownFrame{"| ", " | ", " |", false, true};

// A line across the columns: `left`, `fill` over each column and the blanks
// beside it, `join` between columns, `right`.
struct Rule {
  std::string_view left;
  std::string_view fill;
  std::string_view join;
  std::string_view right;
};

constexpr Rule kTableRule{"", "-", "+", ""};
constexpr Rule kBoxTop{"┌", "─", "┬", "┐"};
constexpr Rule kBoxMiddle{"├", "─", "┼", "┤"};
constexpr Rule kBoxBottom{"└", "─", "┴", "┘"};

std::string_view shownText(const PrintedColumn& column, int row) {
  return column.kind(row) == CellKind::kNull ? kNullText : column.cell(row);
}

// The width of the widest cell of a column held as integers, without
// writing each one out: the longest integer text is that of the least or
// the greatest, and a NULL prints as its word. Nothing for other columns.
std::optional<std::size_t> widestInteger(const PrintedColumn& column, int rows) {
  const ColumnCells& cells = column.attribute().columnCells();
  if (cells.encoding() != CellEncoding::kInteger || rows <= 0 ||
      cells.size() < static_cast<std::size_t>(rows)) {
    return std::nullopt;
  }
  const std::int64_t* integers = cells.integers();
  std::int64_t least = integers[0];
  std::int64_t greatest = integers[0];
  std::size_t width = 0;
  for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row) {
    checkInterruptEvery(row);
    if (cells.mayHoldNull() && cells.isNull(row)) {
      width = kNullText.size();
      continue;
    }
    least = std::min(least, integers[row]);
    greatest = std::max(greatest, integers[row]);
  }
  char digits[24];
  for (const std::int64_t end : {least, greatest}) {
    const auto written = std::to_chars(digits, digits + sizeof digits, end);
    width = std::max(width, static_cast<std::size_t>(written.ptr - digits));
  }
  return width;
}

std::size_t bars(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '|'));
}

// The columns a text takes as `frame` writes it.
std::size_t widthOf(std::string_view text, const Frame& frame) {
  return characterCount(text) + (frame.escapesBars ? bars(text) : 0);
}

void appendEscaped(std::string& out, std::string_view text, const Frame& frame) {
  if (!frame.escapesBars || text.find('|') == std::string_view::npos) {
    out.append(text);
    return;
  }
  for (char c : text) {
    if (c == '|') out.push_back('\\');
    out.push_back(c);
  }
}

// Appends one line of cells, `text(k)` for column k, padded to widths[k] on
// the left where `right(k)`, else on the right.
template <typename Text, typename Right>
void appendCells(std::string& out, const Frame& frame, const std::vector<std::size_t>& widths,
                 Text text, Right right) {
  const std::size_t start = out.size();
  out.append(frame.left);
  for (std::size_t k = 0; k < widths.size(); ++k) {
    if (k > 0) out.append(frame.between);
    const std::string_view cell = text(k);
    const std::size_t blanks = widths[k] - std::min(widths[k], widthOf(cell, frame));
    if (right(k)) out.append(blanks, ' ');
    appendEscaped(out, cell, frame);
    if (!right(k)) out.append(blanks, ' ');
  }
  out.append(frame.right);
  if (frame.trimmed) {
    std::size_t end = out.size();
    while (end > start && out[end - 1] == ' ') --end;
    out.resize(end);
  }
  out.push_back('\n');
}

void appendRule(std::string& out, const Rule& rule, const std::vector<std::size_t>& widths) {
  out.append(rule.left);
  for (std::size_t k = 0; k < widths.size(); ++k) {
    if (k > 0) out.append(rule.join);
    for (std::size_t i = 0; i < widths[k] + 2; ++i) out.append(rule.fill);
  }
  out.append(rule.right);
  out.push_back('\n');
}

// GitHub's rule: "---" over each column, "---:" over a right-aligned one.
void appendMarkdownRule(std::string& out, const std::vector<PrintedColumn>& columns) {
  out.push_back('|');
  for (const PrintedColumn& column : columns) out.append(column.alignsRight() ? "---:|" : "---|");
  out.push_back('\n');
}

void appendCount(std::string& out, int rows) {
  out += '(';
  out += std::to_string(rows);
  out += rows == 1 ? " row)\n" : " rows)\n";
}

}  // namespace

bool formatAligned(const Relation& relation, OutputMode mode, PieceOutput& out) {
  const Frame& frame = mode == OutputMode::kBox        ? kBoxFrame
                       : mode == OutputMode::kMarkdown ? kMarkdownFrame
                                                       : kTableFrame;
  const bool counted = mode != OutputMode::kMarkdown;
  const std::vector<PrintedColumn> columns = printedColumns(relation);
  const int rows = relation.getTupleCount();
  // A relation without attributes has no lines to draw, only its count.
  if (columns.empty()) {
    if (counted) appendCount(out.text, rows);
    return true;
  }

  std::vector<std::size_t> widths;
  for (const PrintedColumn& column : columns) {
    std::size_t width = widthOf(column.name(), frame);
    const std::optional<std::size_t> integers = widestInteger(column, rows);
    for (int row = 0; !integers && row < rows; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      width = std::max(width, widthOf(shownText(column, row), frame));
    }
    widths.push_back(std::max(width, integers.value_or(0)));
  }

  std::string& text = out.text;
  if (mode == OutputMode::kBox) appendRule(text, kBoxTop, widths);
  appendCells(
      text, frame, widths, [&](std::size_t k) -> std::string_view { return columns[k].name(); },
      [](std::size_t) { return false; });
  if (mode == OutputMode::kBox) {
    appendRule(text, kBoxMiddle, widths);
  } else if (mode == OutputMode::kMarkdown) {
    appendMarkdownRule(text, columns);
  } else {
    appendRule(text, kTableRule, widths);
  }
  for (int row = 0; row < rows; ++row) {
    appendCells(
        text, frame, widths,
        [&](std::size_t k) -> std::string_view { return shownText(columns[k], row); },
        [&](std::size_t k) { return columns[k].alignsRight(); });
    if (!out.tupleEnded()) return false;
  }
  if (mode == OutputMode::kBox) appendRule(out.text, kBoxBottom, widths);
  if (counted) appendCount(out.text, rows);
  return true;
}

}  // namespace minidb
