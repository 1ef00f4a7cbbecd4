/*
 * Maps output modes to and from their names and runs the printing of a relation in a chosen mode.
 * formatRelation wraps the caller's buffer and writer in one PieceOutput, picks the formatter for
 * the mode's group and, if that was not stopped, hands on the rest. The formatters build their
 * columns with printedColumns, which settles once per column whether its cells print as numbers.
 */
#include "formats/OutputMode.h"

#include <array>
#include <cstddef>
#include <utility>

#include "formats/PrintedRelation.h"
#include "types/Values.h"

namespace minidb {

namespace {

constexpr std::array<std::pair<std::string_view, OutputMode>, 8> kModes = {{
    {"table", OutputMode::kTable},
    {"box", OutputMode::kBox},
    {"markdown", OutputMode::kMarkdown},
    {"csv", OutputMode::kCsv},
    {"tsv", OutputMode::kTsv},
    {"list", OutputMode::kList},
    {"line", OutputMode::kLine},
    {"json", OutputMode::kJson},
}};

// A type text that cannot be read counts as no number type, so such a column prints as text.
bool holdsNumbers(const std::string& typeText) {
  std::optional<ValueType> type = readTypeText(typeText);
  return type && isNumberType(type->kind);
}

}  // namespace

std::optional<OutputMode> outputModeNamed(std::string_view name) {
  for (const auto& [modeName, mode] : kModes) {
    if (modeName == name) return mode;
  }
  return std::nullopt;
}

std::string_view outputModeName(OutputMode mode) {
  for (const auto& [modeName, each] : kModes) {
    if (each == mode) return modeName;
  }
  // Reached only for a value that has no entry in kModes.
  return {};
}

// Keeps the attribute's address, so the relation must outlive its columns and its attribute list
// must not be reallocated meanwhile.
PrintedColumn::PrintedColumn(const Attribute& attribute)
    : source(&attribute),
      text(attribute),
      columnName(attribute.getName()),
      numbers(holdsNumbers(attribute.getType())) {}

std::vector<PrintedColumn> printedColumns(const Relation& relation) {
  std::vector<PrintedColumn> columns;
  for (const Attribute& attribute : relation.attributeList()) columns.emplace_back(attribute);
  return columns;
}

PieceOutput::PieceOutput(std::string& buffer, const PieceWriter& writePiece)
    : text(buffer), writer(writePiece) {}

// With nothing left, as after a writer that emptied the buffer at the last tuple, the writer is
// not called again.
bool PieceOutput::finish() { return text.empty() || handOn(); }

// Without a writer this is true and the text just goes on growing in the caller's buffer.
bool PieceOutput::handOn() { return !writer || writer(text); }

bool formatRelation(const Relation& relation, const OutputSettings& settings, std::string& buffer,
                    const PieceWriter& writePiece) {
  PieceOutput out(buffer, writePiece);
  bool completed = true;
  switch (settings.mode) {
    case OutputMode::kTable:
    case OutputMode::kBox:
    case OutputMode::kMarkdown:
      completed = formatAligned(relation, settings.mode, out);
      break;
    case OutputMode::kCsv:
    case OutputMode::kTsv:
    case OutputMode::kList:
      completed = formatDelimited(relation, settings, out);
      break;
    case OutputMode::kLine:
      completed = formatLines(relation, out);
      break;
    case OutputMode::kJson:
      completed = formatJson(relation, out);
      break;
  }
  // The short circuit matters: a writer that has returned false is not called once more.
  return completed && out.finish();
}

}  // namespace minidb
