/*
 * Splits a CSV text into records in one forward scan, and quotes fields for writing. Each call of
 * next takes fields up to a line end or the end of the text, and moves `position` only when the
 * record is complete, so a refused record is not skipped. `fields` and `nulls` grow together, one
 * entry per field.
 */
#include "formats/Csv.h"

namespace minidb {

CsvReader::Result CsvReader::fail(const char* what) {
  message = "line " + std::to_string(recordLine) + ": " + what;
  return Result::kError;
}

CsvReader::Result CsvReader::next(std::vector<std::string>& fields) {
  fields.clear();
  nulls.clear();
  if (position >= text.size()) return Result::kEnd;
  recordLine = currentLine;
  std::size_t at = position;
  const std::size_t size = text.size();
  while (true) {
    std::string& field = fields.emplace_back();
    nulls.push_back(false);
    if (at < size && text[at] == '"') {
      // Quoted: copy the runs between quotes; "" stands for one quote.
      ++at;
      while (true) {
        std::size_t quote = text.find('"', at);
        if (quote == std::string_view::npos) return fail("unclosed quote");
        std::string_view run = text.substr(at, quote - at);
        // Line breaks inside quotes begin no record but still count, so that later records report
        // their true line.
        for (char c : run) currentLine += c == '\n';
        field.append(run);
        at = quote + 1;
        if (at < size && text[at] == '"') {
          field.push_back('"');
          ++at;
          continue;
        }
        break;
      }
      if (at < size && text[at] != ',' && text[at] != '\n' &&
          !(text[at] == '\r' && at + 1 < size && text[at + 1] == '\n')) {
        return fail("characters after a closing quote");
      }
    } else {
      std::size_t start = at;
      while (at < size && text[at] != ',' && text[at] != '\n') {
        if (text[at] == '"') return fail("a quote inside an unquoted field");
        ++at;
      }
      std::size_t end = at;
      // The CR of a CRLF line end is not part of the field.
      if (at < size && text[at] == '\n' && end > start && text[end - 1] == '\r') --end;
      field.assign(text.substr(start, end - start));
      // Only this branch can mark a NULL: a quoted empty field keeps the false pushed above.
      nulls.back() = field.empty();
    }
    if (at >= size) break;
    if (text[at] == ',') {
      ++at;
      // Another round adds another field even at the end of the text: `a,` gives two, the second
      // NULL.
      continue;
    }
    // A line end: LF, or CRLF after a quoted field.
    if (text[at] == '\r') ++at;
    ++at;
    ++currentLine;
    break;
  }
  position = at;
  return Result::kRecord;
}

void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace minidb
