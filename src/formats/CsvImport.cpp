#include "formats/CsvImport.h"

#include <algorithm>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/TupleIndex.h"
#include "formats/Csv.h"
#include "grammar/Statement.h"
#include "io/WholeFile.h"
#include "types/Values.h"

namespace minidb {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string atLine(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

bool checkHeader(const std::vector<std::string>& names, int line, std::string& error) {
  std::unordered_set<std::string_view> seen;
  for (const std::string& name : names) {
    if (!isValidName(name)) {
      error = atLine(line, "\"" + name + "\" is not a valid attribute name");
      return false;
    }
    if (!seen.insert(name).second) {
      error = atLine(line, "the attribute name " + name + " appears twice");
      return false;
    }
  }
  return true;
}

// Why `cell` cannot be a value (no value holds a line break or a NUL byte),
// or nullptr. One pass over the cell.
const char* forbiddenContent(const std::string& cell) {
  for (char c : cell) {
    if (c == '\n' || c == '\r') return "a cell holds a line break";
    if (c == '\0') return "a cell holds a NUL byte";
  }
  return nullptr;
}

// What the cells of one column have shown so far.
struct ColumnShape {
  bool allIntegers = true;
  std::size_t longest = 0;
};

std::optional<Relation> readCsvRelation(std::string_view text, const std::string& name,
                                        std::string& error) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  CsvReader reader(text);
  std::vector<std::string> fields;
  CsvReader::Result result = reader.next(fields);
  if (result == CsvReader::Result::kError) {
    error = reader.error();
    return std::nullopt;
  }
  if (result == CsvReader::Result::kEnd) {
    error = "no header line";
    return std::nullopt;
  }
  if (!checkHeader(fields, reader.line(), error)) return std::nullopt;
  const std::vector<std::string> names = std::move(fields);
  const std::size_t width = names.size();

  std::vector<std::vector<std::string>> columns(width);
  std::vector<ColumnShape> shapes(width);
  std::vector<int> lines;
  while ((result = reader.next(fields)) == CsvReader::Result::kRecord) {
    if (fields.size() != width) {
      error = atLine(reader.line(), std::to_string(fields.size()) +
                                        (fields.size() == 1 ? " field" : " fields") +
                                        " where the header has " + std::to_string(width));
      return std::nullopt;
    }
    for (std::size_t i = 0; i < width; ++i) {
      std::string& cell = fields[i];
      if (const char* what = forbiddenContent(cell)) {
        error = atLine(reader.line(), what);
        return std::nullopt;
      }
      ColumnShape& shape = shapes[i];
      shape.longest = std::max(shape.longest, cell.size());
      if (shape.allIntegers && !isCanonicalInteger(cell)) shape.allIntegers = false;
      columns[i].push_back(std::move(cell));
    }
    lines.push_back(reader.line());
  }
  if (result == CsvReader::Result::kError) {
    error = reader.error();
    return std::nullopt;
  }

  const bool anyTuple = !lines.empty();
  std::vector<Attribute> attributes;
  attributes.reserve(width);
  for (std::size_t i = 0; i < width; ++i) {
    std::string type =
        anyTuple && shapes[i].allIntegers
            ? "INTEGER"
            : "VARCHAR(" + std::to_string(std::max<std::size_t>(shapes[i].longest, 1)) + ")";
    Attribute& attribute = attributes.emplace_back(names[i], std::move(type), false);
    attribute.reserveCells(static_cast<int>(columns[i].size()));
    for (std::string& cell : columns[i]) attribute.addCell(std::move(cell));
    std::vector<std::string>().swap(columns[i]);
  }
  Relation built(name, std::move(attributes));

  const int repeated = TupleIndex(built).firstRepeatedRow();
  if (repeated >= 0) {
    error = atLine(lines[static_cast<std::size_t>(repeated)], "the tuple repeats an earlier one");
    return std::nullopt;
  }
  return built;
}

}  // namespace

std::optional<Relation> relationFromCsv(std::string_view text, const std::string& name,
                                        std::string& error) {
  try {
    return readCsvRelation(text, name, error);
  } catch (const std::bad_alloc&) {
    error = kOutOfMemoryError;
    return std::nullopt;
  }
}

std::optional<Relation> importCsvFile(const std::string& path, const std::string& name,
                                      std::string& error) {
  std::string contents;
  if (!readWholeFile(path, contents, error)) return std::nullopt;
  std::optional<Relation> relation = relationFromCsv(contents, name, error);
  if (!relation && error != kOutOfMemoryError) error = path + ": " + error;
  return relation;
}

}  // namespace minidb
