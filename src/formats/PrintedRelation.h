// What the output modes of formats/OutputMode.h share: a relation's columns
// as they print, and the buffer they append to, handed on in pieces. Each
// group of modes has a file of its own: the aligned ones (table, box,
// markdown), the delimited ones (csv, tsv, list) and the ones that name
// every value (line, json).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/CellText.h"
#include "formats/OutputMode.h"
#include "storage/Attribute.h"
#include "storage/Relation.h"
#include "types/Interruption.h"

namespace minidb {

// How a cell prints.
enum class CellKind { kText, kNumber, kNull };

// The missing value where a mode writes it as a word.
inline constexpr std::string_view kNullText = "NULL";

// One attribute of the relation being printed.
class PrintedColumn {
 public:
  explicit PrintedColumn(const Attribute& attribute);

  const std::string& name() const { return columnName; }

  // Cell `row`; the empty text where the attribute has no such cell. Valid
  // until the next call.
  std::string_view cell(int row) const { return text(row); }

  // How cell `row` prints: every mode asks this, and only this, to tell a
  // number from a text or the missing value.
  CellKind kind(int row) const {
    if (text.isNull(row)) return CellKind::kNull;
    return numbers ? CellKind::kNumber : CellKind::kText;
  }

  // Whether the column holds numbers, whose cells stand right.
  bool alignsRight() const { return numbers; }

  // The attribute printed.
  const Attribute& attribute() const { return *source; }

 private:
  const Attribute* source;
  CellText text;
  std::string columnName;
  bool numbers;
};

std::vector<PrintedColumn> printedColumns(const Relation& relation);

// The buffer a mode appends to, handed to the PieceWriter (if any) once it
// holds a piece's worth.
class PieceOutput {
 public:
  PieceOutput(std::string& buffer, const PieceWriter& writePiece);

  std::string& text;

  // Called after each whole tuple. False once the writer has stopped.
  // Also where a long output stops when the work is interrupted.
  bool tupleEnded() {
    checkInterrupt();
    return text.size() < kPieceSize || handOn();
  }
  // Hands on what is left; false when the writer has stopped.
  bool finish();

 private:
  static constexpr std::size_t kPieceSize = 1 << 16;
  bool handOn();

  const PieceWriter& writer;
};

// The modes, by group; each returns false when the writer stopped it.
bool formatAligned(const Relation& relation, OutputMode mode, PieceOutput& out);
bool formatDelimited(const Relation& relation, const OutputSettings& settings, PieceOutput& out);
bool formatLines(const Relation& relation, PieceOutput& out);
bool formatJson(const Relation& relation, PieceOutput& out);

}  // namespace minidb
