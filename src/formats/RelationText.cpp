#include "formats/RelationText.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "formats/CellText.h"
#include "formats/Csv.h"
#include "formats/Tsv.h"
#include "io/ReplaceFile.h"
#include "io/WholeFile.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

// The header line and a line per tuple, each field appended by
// `appendField(out, text)` and a NULL as `null`, fields separated by
// `separator`, every line ended by `lineEnd`.
template <typename AppendField>
std::string writeLines(const Relation& relation, char separator, std::string_view lineEnd,
                       std::string_view null, AppendField appendField) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  const std::vector<CellText> texts(attributes.begin(), attributes.end());
  const std::vector<std::string> names = relation.getAttributeNames();
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.push_back(separator);
    appendField(out, names[i]);
  }
  out.append(lineEnd);
  const int rows = relation.getTupleCount();
  for (int row = 0; row < rows; ++row) {
    checkInterruptEvery(static_cast<std::size_t>(row));
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      if (i > 0) out.push_back(separator);
      if (attributes[i].isNull(row)) {
        out.append(null);
        continue;
      }
      // A ragged relation's missing cells read as empty.
      appendField(out, texts[i](row));
    }
    out.append(lineEnd);
  }
  return out;
}

// The relation as CSV, an empty field written as "" where `quoteEmpty`.
std::string csvText(const Relation& relation, bool quoteEmpty) {
  return writeLines(relation, ',', kCsvLineEnd, "",
                    [quoteEmpty](std::string& out, std::string_view field) {
                      if (quoteEmpty && field.empty()) {
                        out.append("\"\"");
                      } else {
                        appendCsvField(out, field);
                      }
                    });
}

}  // namespace

std::string relationAsCsv(const Relation& relation) {
  return csvText(relation, relation.getSize() == 1);
}

std::string relationAsTsv(const Relation& relation) {
  return writeLines(relation, '\t', "\n", "\\N", appendTsvField);
}

bool exportCsvFile(const Relation& relation, const std::string& path, std::string& error) {
  int number = 0;
  try {
    // A FIFO whose reader stops reading would hold the write for ever; an
    // interrupt ends it.
    if (replaceFile(path, csvText(relation, true), number,
                    {WriteTarget::kStream, 0666, &interruptRequested})) {
      return true;
    }
  } catch (const std::bad_alloc&) {
    error = kOutOfMemoryError;
    return false;
  }
  if (number == EINTR) checkInterrupt();
  error = "cannot write " + path + ": " + fileErrorText(number);
  return false;
}

}  // namespace minidb
