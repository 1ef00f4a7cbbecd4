// Tab-separated values as .import reads them and SHOW and .export write them: one record a line,
// each line ended by LF or CRLF (the last one may end at the end of the text), fields separated by
// tabs. In a field "\t" stands for a tab, "\n" for a line break and "\\" for a backslash; a
// backslash before any other character, or at the end of a field, stands for itself. A field that
// is "\N" and nothing else is NULL, read as the empty text and marked, as an empty unquoted
// CSV field is. Every text is well formed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace minidb {

// Reads the records of a TSV text one at a time, counting lines as it goes;
// the same interface as CsvReader, so that the import reads either.
class TsvReader {
 public:
  enum class Result { kRecord, kEnd, kError };

  // A reader of `text`, which must outlive it.
  explicit TsvReader(std::string_view tsv) : text(tsv) {}

  // Reads the next record into `fields`: kEnd once the text is used up (an
  // empty text holds no record). Never kError.
  Result next(std::vector<std::string>& fields);

  // The line, counted from 1, of the record last read.
  int line() const { return recordLine; }

  // For each field of the record last read, whether it is NULL ("\N").
  const std::vector<bool>& nullFields() const { return nulls; }

  // Always empty: no TSV text is malformed.
  const std::string& error() const { return message; }

 private:
  std::string_view text;
  std::size_t position = 0;
  int recordLine = 0;
  std::string message;
  std::vector<bool> nulls;
};

// Appends `field` to `out` as a TSV field: a tab, a line break and a
// backslash written "\t", "\n" and "\\".
void appendTsvField(std::string& out, std::string_view field);

}  // namespace minidb
