// CSV as RFC 4180 has it: records of fields separated by commas, each record
// ended by CRLF or LF (the last one may end at the end of the text). A field
// that starts with '"' is quoted: it runs to the next '"' that is not doubled,
// may hold commas, quotes (as "") and line breaks, and must be followed by a
// comma, a line end or the end of the text. An unquoted field holds no quote.
// Blanks are part of a field, wherever they stand. An empty unquoted field
// is NULL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace minidb {

// Reads the records of a CSV text one at a time, counting lines as it goes.
class CsvReader {
 public:
  enum class Result { kRecord, kEnd, kError };

  // A reader of `text`, which must outlive it.
  explicit CsvReader(std::string_view csv) : text(csv) {}

  // Reads the next record into `fields`. kEnd once the text is used up (an
  // empty text holds no record); kError, with error() set, for an unclosed
  // quote, a quote inside an unquoted field or characters after a closing
  // quote. After an error the reader stays at the faulty record.
  Result next(std::vector<std::string>& fields);

  // The line, counted from 1, on which the record last read (or refused)
  // begins.
  int line() const { return recordLine; }

  // For each field of the record last read, whether it is NULL: empty and
  // unquoted ("" is the empty text).
  const std::vector<bool>& nullFields() const { return nulls; }

  // What was wrong, with the record's line: for example
  //   line 3: unclosed quote
  const std::string& error() const { return message; }

 private:
  Result fail(const char* what);

  std::string_view text;
  std::size_t position = 0;
  int currentLine = 1;
  int recordLine = 0;
  std::string message;
  std::vector<bool> nulls;
};

// Appends `field` to `out` as one CSV field: quoted, with each '"' doubled,
// when it holds a comma, a quote or a line break (CR or LF), as it is
// otherwise.
void appendCsvField(std::string& out, std::string_view field);

// The line end that ends each record written: CRLF.
inline constexpr std::string_view kCsvLineEnd = "\r\n";

}  // namespace minidb
