/*
 * Turns CSV or TSV text into a relation whose column types are worked out from the cells. The text
 * passes through a reader chosen by format; its first record gives the names, and all later ones
 * are gathered by column before any attribute is built, because one late cell can still change a
 * column's type. Repeated tuples are dropped last. Notices are collected aside and handed on only
 * with a finished relation, while a failure returns nothing and sets `error`.
 */
#include "formats/CsvImport.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/TupleIndex.h"
#include "formats/Csv.h"
#include "formats/Tsv.h"
#include "formats/ValidNames.h"
#include "io/WholeFile.h"
#include "types/Interruption.h"
#include "types/Real.h"
#include "types/Values.h"

namespace minidb {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string atLine(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// `text` without the empty lines at its end, so that they make no records.
// They lie outside any quote: either every quote is closed before them, or
// the quote left open is an error all the same.
std::string_view withoutEmptyLinesAtEnd(std::string_view text) {
  // Each round drops one empty line. From "a\r\n\r\n" the first round leaves "a\r\n"; the second
  // finds `a` before the line end and stops, keeping that line end. A text of line ends alone
  // shrinks to nothing.
  while (endsWith(text, "\n")) {
    std::size_t end = text.size() - 1;
    if (end > 0 && text[end - 1] == '\r') --end;
    // The last line is empty when it starts the text or follows a line end.
    if (end != 0 && text[end - 1] != '\n') break;
    text = text.substr(0, end);
  }
  return text;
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

// The type that the cells of one column call for, learnt a cell at a time.
class ColumnType {
 public:
  // The tests only ever turn from true to false, so the order of the cells does not matter. The
  // cell that ends allIntegers is tested as a REAL in the same call; earlier cells need no second
  // test, being integers.
  void add(const std::string& cell) {
    ++cells;
    longest = std::max(longest, cell.size());
    if (allIntegers && !isCanonicalInteger(cell)) allIntegers = false;
    if (!allIntegers && allReals && !isImportableReal(cell)) allReals = false;
  }

  std::string name() const {
    // Without the count, a column of NULLs alone would pass as INTEGER, since no cell has
    // disproved it. Such a column becomes VARCHAR(1), the least length given.
    if (cells > 0 && allIntegers) return "INTEGER";
    if (cells > 0 && allReals) return "REAL";
    return "VARCHAR(" + std::to_string(std::max<std::size_t>(longest, 1)) + ")";
  }

 private:
  std::size_t cells = 0;
  bool allIntegers = true;
  // Integers are REALs too, so a column of both is REAL.
  bool allReals = true;
  std::size_t longest = 0;
};

// Leaves out of `relation` every tuple equal to an earlier one, keeping the
// first; how many it left out.
int leaveOutRepeats(Relation& relation) {
  // The rows a union with an empty relation adds: each distinct tuple once.
  const Relation none("");
  // The index over `none` holds no tuple, so a row is left out only for equalling an earlier row
  // of `relation` itself.
  const std::vector<int> kept = TupleIndex(none).unseenRowsOf(relation);
  const int rows = relation.getTupleCount();
  if (static_cast<int>(kept.size()) == rows) return 0;
  std::vector<int> repeats;
  repeats.reserve(static_cast<std::size_t>(rows) - kept.size());
  std::size_t next = 0;
  for (int row = 0; row < rows; ++row) {
    // `kept` is in row order, so one pass finds the gaps: with 4 rows and {0, 1, 3} kept, only row
    // 2 is a repeat.
    if (next < kept.size() && kept[next] == row) {
      ++next;
    } else {
      repeats.push_back(row);
    }
  }
  // Every attribute loses the same rows, which keeps the cells of each remaining tuple side by
  // side.
  for (int i = 0; i < relation.getSize(); ++i) relation.attributeAt(i)->removeCells(repeats);
  return static_cast<int>(repeats.size());
}

template <typename Reader>
std::optional<Relation> readRelation(std::string_view text, const std::string& name,
                                     std::vector<std::string>& notices, std::string& error) {
  // Left in place, the mark would become part of the first column's name, or make a quoted first
  // name fail as a quote inside an unquoted field.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  Reader reader(withoutEmptyLinesAtEnd(text));
  std::vector<std::string> fields;
  typename Reader::Result result = reader.next(fields);
  if (result == Reader::Result::kError) {
    error = reader.error();
    return std::nullopt;
  }
  if (result == Reader::Result::kEnd) {
    error = "no header line";
    return std::nullopt;
  }
  for (const std::string& field : fields) {
    if (const char* what = forbiddenContent(field)) {
      // The CSV reader accepts line breaks inside quotes, so they are refused here. The line
      // reported is where the record begins, not where the break stands.
      error = atLine(reader.line(), what);
      return std::nullopt;
    }
  }
  const std::vector<std::string> names = validNamesFor(fields, notices);
  const std::size_t width = names.size();

  std::vector<std::vector<std::string>> columns(width);
  std::vector<std::vector<bool>> nullCells(width);
  std::vector<ColumnType> types(width);
  // The loop ends on kEnd and kError alike; the test after it tells them apart.
  for (std::size_t record = 1; (result = reader.next(fields)) == Reader::Result::kRecord;
       ++record) {
    checkInterruptEvery(record);
    // Short records are not padded nor long ones cut. An empty line between records is one NULL
    // field in CSV, so it passes only under a header of one column.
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
      // NULL plays no part in the column's type.
      const bool null = reader.nullFields()[i];
      if (!null) types[i].add(cell);
      nullCells[i].push_back(null);
      // The move comes last because the checks and the type need the cell's text; next clears
      // `fields` before filling it again.
      columns[i].push_back(std::move(cell));
    }
  }
  if (result == Reader::Result::kError) {
    error = reader.error();
    return std::nullopt;
  }

  std::vector<Attribute> attributes;
  attributes.reserve(width);
  for (std::size_t i = 0; i < width; ++i) {
    // The type is final only now that every record has been read. The last argument marks a key,
    // and no imported column is one.
    Attribute& attribute = attributes.emplace_back(names[i], types[i].name(), false);
    attribute.reserveCells(static_cast<int>(columns[i].size()));
    for (std::size_t row = 0; row < columns[i].size(); ++row) {
      if (nullCells[i][row]) {
        attribute.addNull();
      } else {
        attribute.addCell(std::move(columns[i][row]));
      }
    }
    // Swapping with a temporary frees the memory at once, where clear would keep the capacity; the
    // gathered texts shrink column by column as the attributes grow.
    std::vector<std::string>().swap(columns[i]);
    std::vector<bool>().swap(nullCells[i]);
  }
  Relation built(name, std::move(attributes));
  if (const int repeats = leaveOutRepeats(built); repeats > 0) {
    notices.push_back(std::to_string(repeats) +
                      (repeats == 1 ? " repeated row left out" : " repeated rows left out"));
  }
  return built;
}

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithInAnyCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  // Only the characters of `text` are lowered, so `ending` must be given in lower case. The size
  // test above keeps the start of the compared range inside the text.
  return std::equal(ending.begin(), ending.end(), text.end() - ending.size(),
                    [](char wanted, char c) { return lowerCase(c) == wanted; });
}

}  // namespace

TextFormat formatForFileName(std::string_view path) {
  // Any other ending, or none at all, is read as CSV.
  return endsWithInAnyCase(path, ".tsv") || endsWithInAnyCase(path, ".tab") ? TextFormat::kTsv
                                                                            : TextFormat::kCsv;
}

std::optional<Relation> relationFromText(std::string_view text, TextFormat format,
                                         const std::string& name, std::vector<std::string>& notices,
                                         std::string& error) {
  try {
    std::vector<std::string> said;
    std::optional<Relation> relation = format == TextFormat::kTsv
                                           ? readRelation<TsvReader>(text, name, said, error)
                                           : readRelation<CsvReader>(text, name, said, error);
    // On failure the caller's `notices` stay untouched, even if some had been collected before the
    // error.
    if (relation) notices.insert(notices.end(), said.begin(), said.end());
    return relation;
  } catch (const std::bad_alloc&) {
    // Only running out of memory becomes an error text here; other exceptions pass through to the
    // caller.
    error = kOutOfMemoryError;
    return std::nullopt;
  }
}

std::optional<Relation> importTextFile(const std::string& path, TextFormat format,
                                       const std::string& name, std::vector<std::string>& notices,
                                       std::string& error) {
  std::string contents;
  if (!readWholeFile(path, contents, error)) return std::nullopt;
  return relationFromFileContents(path, contents, format, name, notices, error);
}

std::optional<Relation> relationFromFileContents(const std::string& path, std::string_view contents,
                                                 TextFormat format, const std::string& name,
                                                 std::vector<std::string>& notices,
                                                 std::string& error) {
  std::vector<std::string> said;
  std::optional<Relation> relation = relationFromText(contents, format, name, said, error);
  // The out-of-memory message stays exactly as it is, without the path, since it does not concern
  // the file's contents.
  if (!relation && error != kOutOfMemoryError) error = path + ": " + error;
  // A list of its own lets the path go before the new notices only, not before those the caller
  // already had.
  for (const std::string& notice : said) notices.push_back(path + ": " + notice);
  return relation;
}

}  // namespace minidb
