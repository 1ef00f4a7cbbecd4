// The modes that separate fields by one character: csv, tsv and list.
#include <string>
#include <string_view>
#include <vector>

#include "formats/Csv.h"
#include "formats/PrintedRelation.h"
#include "formats/Tsv.h"

namespace minidb {

namespace {

void appendCsv(std::string& out, std::string_view field, CellKind kind) {
  if (kind == CellKind::kNull) return;
  // Quoted, the empty text is not the missing value.
  if (field.empty()) {
    out.append("\"\"");
    return;
  }
  appendCsvField(out, field);
}

void appendTsv(std::string& out, std::string_view field, CellKind kind) {
  if (kind == CellKind::kNull) {
    out.append("\\N");
    return;
  }
  appendTsvField(out, field);
}

void appendListed(std::string& out, std::string_view field, CellKind kind) {
  if (kind != CellKind::kNull) out.append(field);
}

// The header line, unless `headers` is off, then a line per tuple: each
// field appended by `append(out, text, kind)`, fields separated by
// `separator`, every line ended by `lineEnd`.
template <typename Append>
bool writeFields(const Relation& relation, bool headers, char separator, std::string_view lineEnd,
                 Append append, PieceOutput& out) {
  const std::vector<PrintedColumn> columns = printedColumns(relation);
  if (columns.empty()) return true;
  std::string& text = out.text;
  if (headers) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k > 0) text.push_back(separator);
      append(text, columns[k].name(), CellKind::kText);
    }
    text.append(lineEnd);
  }
  const int rows = relation.getTupleCount();
  for (int row = 0; row < rows; ++row) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k > 0) text.push_back(separator);
      append(text, columns[k].cell(row), columns[k].kind(row));
    }
    text.append(lineEnd);
    if (!out.tupleEnded()) return false;
  }
  return true;
}

}  // namespace

bool formatDelimited(const Relation& relation, const OutputSettings& settings, PieceOutput& out) {
  switch (settings.mode) {
    case OutputMode::kCsv:
      return writeFields(relation, settings.headers, ',', kCsvLineEnd, appendCsv, out);
    case OutputMode::kTsv:
      return writeFields(relation, settings.headers, '\t', "\n", appendTsv, out);
    default:
      return writeFields(relation, settings.headers, '|', "\n", appendListed, out);
  }
}

}  // namespace minidb
