#include "formats/TablePrinter.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/TupleRows.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

constexpr const char* kIntegerType = "INTEGER";

// The characters of `text` as UTF-8: its bytes, less those that continue a
// sequence (10xxxxxx).
std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

void pad(std::string& line, std::size_t blanks) { line.append(blanks, ' '); }

// Appends one line: `cell(k)` for every column k, between "|", each padded
// to its width, left or right.
template <typename Cell>
void appendLine(std::string& out, const std::vector<std::size_t>& widths,
                const std::vector<bool>& right, Cell cell) {
  const std::size_t start = out.size();
  for (std::size_t k = 0; k < widths.size(); ++k) {
    if (k > 0) out += '|';
    out += ' ';
    const std::string& text = cell(k);
    const std::size_t blanks = widths[k] - std::min(widths[k], characters(text));
    if (right[k]) pad(out, blanks);
    out += text;
    if (!right[k]) pad(out, blanks);
    out += ' ';
  }
  // No line ends in blanks.
  std::size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
  out += '\n';
}

}  // namespace

std::string formatTable(const Relation& relation) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  const int rows = relation.getTupleCount();
  std::string out;
  if (!attributes.empty()) {
    std::vector<std::size_t> widths;
    std::vector<bool> right;
    std::vector<std::string> names;
    for (const Attribute& attribute : attributes) {
      names.push_back(attribute.getName());
      std::size_t width = characters(names.back());
      for (int row = 0; row < rows; ++row) {
        checkInterruptEvery(static_cast<std::size_t>(row));
        width = std::max(width, characters(cellAt(attribute, row)));
      }
      widths.push_back(width);
      right.push_back(attribute.getType() == kIntegerType);
    }
    appendLine(out, widths, std::vector<bool>(widths.size(), false),
               [&](std::size_t k) -> const std::string& { return names[k]; });
    for (std::size_t k = 0; k < widths.size(); ++k) {
      if (k > 0) out += '+';
      out.append(widths[k] + 2, '-');
    }
    out += '\n';
    for (int row = 0; row < rows; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      appendLine(out, widths, right,
                 [&](std::size_t k) -> const std::string& { return cellAt(attributes[k], row); });
    }
  }
  out += "(" + std::to_string(rows) + (rows == 1 ? " row)\n" : " rows)\n");
  return out;
}

}  // namespace minidb
