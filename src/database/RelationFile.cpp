/*
 * Turns a relation into a text of statements closed by a checksum line, and turns such a text back
 * into a relation. Saving runs from saveRelationFile through relationFileText, which puts the rows
 * and the checksum line after the result of createTableText, to the file replacement. Loading runs
 * from openRelationFile through relationFromFileText to readRelationFileText, which checks the
 * ending and the hash before it parses a statement. The two directions share the hash and the
 * exact spelling of the last line, so a change to either must be made on both sides. Failures to
 * save or load are reported through the caller's `error` string.
 */
#include "database/RelationFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <variant>
#include <vector>

#include "database/Catalog.h"
#include "grammar/Statement.h"
#include "io/ReplaceFile.h"
#include "io/WholeFile.h"
#include "types/Interruption.h"
#include "types/Values.h"

namespace minidb {

namespace {

// The standard 64-bit FNV-1a parameters. Changing either makes the reader refuse files already
// saved.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = kFnvOffset;
  // Bytes are taken as unsigned: a negative char would be sign-extended and flip the hash's high
  // bits too.
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= kFnvPrime;
  }
  return hash;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Whether `value` must be quoted to read back as itself.
bool needsQuotes(std::string_view value) {
  if (value.empty()) return true;
  for (char c : value) {
    if (isBlank(c) || c == '\n' || c == '"' || c == '(' || c == ')' || c == ',' || c == ';') {
      return true;
    }
  }
  return false;
}

// Appends one value as the language reads it: 12 stays 12, New York becomes "New York", and a"b
// becomes "a""b".
void appendValue(std::string& out, std::string_view value) {
  if (!needsQuotes(value)) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string checksumLine(std::size_t tuples, std::uint64_t checksum) {
  char hex[17];
  // A 64-bit number has at most 16 hex digits, so the buffer cannot run short. to_chars writes no
  // leading zeros, so they are added below: abc becomes 0000000000000abc.
  std::to_chars_result end = std::to_chars(hex, hex + 16, checksum, 16);
  std::string digits(hex, end.ptr);
  return "-- " + std::to_string(tuples) + (tuples == 1 ? " tuple" : " tuples") + ", checksum " +
         std::string(16 - digits.size(), '0') + digits;
}

// Reads the checksum line `line`; false when it is not one.
bool readChecksumLine(std::string_view line, std::size_t& tuples, std::uint64_t& checksum) {
  // Accepts only the spelling checksumLine produces. The outputs may already be changed when this
  // returns false, so callers use them only on true.
  constexpr std::string_view kStart = "-- ";
  if (line.substr(0, kStart.size()) != kStart) return false;
  line.remove_prefix(kStart.size());
  std::from_chars_result count = std::from_chars(line.data(), line.data() + line.size(), tuples);
  std::size_t digits = static_cast<std::size_t>(count.ptr - line.data());
  // A count of 0 passes and 007 does not. The tests before line[0] also make sure there is a
  // character to look at.
  if (count.ec != std::errc() || digits == 0 || (line[0] == '0' && digits > 1)) return false;
  line.remove_prefix(static_cast<std::size_t>(count.ptr - line.data()));
  std::string_view middle = tuples == 1 ? " tuple, checksum " : " tuples, checksum ";
  if (line.substr(0, middle.size()) != middle) return false;
  line.remove_prefix(middle.size());
  if (line.size() != 16) return false;
  // from_chars alone would also take capital digits, which the writer never produces.
  for (char c : line) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  std::from_chars_result hash =
      std::from_chars(line.data(), line.data() + line.size(), checksum, 16);
  return hash.ec == std::errc() && hash.ptr == line.data() + line.size();
}

}  // namespace

std::string createTableText(const Relation& relation) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  std::string out = "CREATE TABLE " + relation.getTableName() + " (";
  std::string key;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (i > 0) out.append(" ,");
    const std::string name = attributes[i].getName();
    out.append(" " + name + " " + attributes[i].getType());
    // The key list is gathered in the same pass as the columns; key attributes a and b give " a ,
    // b", in attribute order.
    if (attributes[i].isKey()) key.append((key.empty() ? " " : " , ") + name);
  }
  out.append(" )");
  if (!key.empty()) out.append(" PRIMARY KEY (" + key + " )");
  out.append(" ;");
  return out;
}

std::string relationFileText(const Relation& relation) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  std::string out = createTableText(relation);
  out.push_back('\n');
  const std::string insertStart = "INSERT INTO " + relation.getTableName() + " VALUES FROM (";
  const int rows = relation.getTupleCount();
  // One buffer, sized up front for the unquoted case: the statement's
  // words, each value and the " , " or " ) ;\n" after it.
  std::size_t estimate = out.size() + 64 + static_cast<std::size_t>(rows) * insertStart.size();
  for (const Attribute& attribute : attributes) {
    // The 4 bytes a cell stand for separators. This is only an estimate: quoting can exceed it,
    // and the string then grows as usual.
    for (const std::string& cell : attribute.cells()) estimate += cell.size() + 4;
  }
  out.reserve(estimate);
  for (int row = 0; row < rows; ++row) {
    checkInterrupt();
    out.append(insertStart);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      out.append(i == 0 ? " " : " , ");
      const std::vector<std::string>& cells = attributes[i].cells();
      // A column with fewer cells than the relation has rows yields an empty value, written as "".
      appendValue(out, static_cast<std::size_t>(row) < cells.size() ? std::string_view(cells[row])
                                                                    : std::string_view());
    }
    out.append(" ) ;\n");
  }
  // The hash is computed before the append changes `out`, so it covers everything through the last
  // INSERT line's end and none of the checksum line.
  out.append(checksumLine(static_cast<std::size_t>(rows), fnv1a64(out)));
  out.push_back('\n');
  return out;
}

bool saveRelationFile(const Relation& relation, const std::string& path, std::string& error) {
  int number = 0;
  try {
    if (replaceFile(path, relationFileText(relation), number)) return true;
  } catch (const std::bad_alloc&) {
    // Running out of memory while building the text is reported in the same form as a failed
    // write.
    number = ENOMEM;
  }
  // A failed replacement leaves whatever stood at `path` untouched.
  struct stat old {};
  const bool hadFile = ::stat(path.c_str(), &old) == 0;
  // Composing the message allocates as well, so it needs a handler of its own.
  try {
    if (number == kNotRegularFile) {
      error = "cannot save " + relation.getTableName() + ": " + path + " is not a regular file";
      return false;
    }
    error = "cannot save " + relation.getTableName() + " to " + path + ": " +
            std::strerror(number) + (hadFile ? "; the old " + path + " stays as it was" : "");
  } catch (const std::bad_alloc&) {
    error = kOutOfMemoryError;
  }
  return false;
}

namespace {

std::optional<Relation> readRelationFileText(std::string_view text, const std::string& path,
                                             const std::string& name, std::string& error) {
  const std::string damaged = path + " is not a complete, unchanged save of " + name + ": ";
  // The checksum line first: a file cut short or edited is refused before
  // any statement in it is read.
  if (text.empty() || text.back() != '\n') {
    error = damaged + "it does not end with a line end";
    return std::nullopt;
  }
  // The search starts before the final line end and so finds the one closing the previous line.
  // For "ab\nc\n" it starts at 3 and finds 2, so the last line starts at 3 and is "c". With a
  // single line there is nothing to find, and the body is empty.
  std::size_t lastStart = text.rfind('\n', text.size() - 2);
  lastStart = lastStart == std::string_view::npos ? 0 : lastStart + 1;
  std::size_t tuples = 0;
  std::uint64_t checksum = 0;
  if (!readChecksumLine(text.substr(lastStart, text.size() - 1 - lastStart), tuples, checksum)) {
    error = damaged + "its last line is not its checksum line";
    return std::nullopt;
  }
  // The body keeps its last line end, as it was hashed when written. readNextLine relies on this:
  // while `at` is inside the body, there is a line end to find.
  std::string_view body = text.substr(0, lastStart);
  if (fnv1a64(body) != checksum) {
    error = damaged + "its checksum does not match its contents";
    return std::nullopt;
  }

  int lineNumber = 0;
  std::size_t at = 0;
  std::string what;
  auto lineError = [&](const std::string& message) {
    error = path + ": line " + std::to_string(lineNumber) + ": " + message;
    return std::nullopt;
  };
  // The statements are read as the language reads them, one line at a time.
  std::string line;
  Statement statement;
  auto readNextLine = [&]() {
    std::size_t end = body.find('\n', at);
    line.assign(body.substr(at, end - at));
    at = end + 1;
    // Counted before parsing, so that lineError names the line just read, starting from 1.
    ++lineNumber;
    return readStatement(line, statement, what);
  };

  if (body.empty()) {
    error = damaged + "it holds no CREATE TABLE statement";
    return std::nullopt;
  }
  if (!readNextLine()) return lineError(what);
  const auto* create = std::get_if<CreateStatement>(&statement);
  if (create == nullptr) return lineError("expected the CREATE TABLE statement of " + name);
  // Copied because `create` points into `statement`, which the next readNextLine overwrites.
  const std::string table = create->relation.text;
  if (table != name) {
    error = path + " holds the relation " + table + ", not " + name;
    return std::nullopt;
  }
  std::vector<Attribute> attributes;
  std::vector<ValueType> types;
  if (!declaredAttributes(*create, attributes, types, what)) return lineError(what);
  // `attributes`, `types` and `names` run in parallel: index i means the same column in each, and
  // in a row's values.
  std::vector<std::string> names;
  for (const Attribute& attribute : attributes) names.push_back(attribute.getName());

  // Every INSERT line is longer than 8 bytes: a count that says otherwise
  // reserves no more than the file can fill.
  const std::size_t expected =
      std::min({tuples, body.size() / 8, static_cast<std::size_t>(INT_MAX)});
  // The hash does not cover the count in the checksum line, so the count is bounded before memory
  // is reserved for it. A count of 1000000 over an 800-byte body reserves 100 cells.
  for (Attribute& attribute : attributes) attribute.reserveCells(static_cast<int>(expected));
  const std::size_t width = attributes.size();
  std::size_t read = 0;
  while (at < body.size()) {
    checkInterrupt();
    if (!readNextLine()) return lineError(what);
    auto* insert = std::get_if<InsertValuesStatement>(&statement);
    if (insert == nullptr || insert->relation.text != table) {
      return lineError("expected an INSERT INTO " + table + " VALUES FROM ( ... ) statement");
    }
    // Checked before any cell is added, so that the loop below stays in range and the columns keep
    // equal lengths.
    if (insert->values.size() != width) {
      const std::size_t given = insert->values.size();
      return lineError(std::to_string(given) + (given == 1 ? " value" : " values") + " where " +
                       table + " has " + std::to_string(width) + " attributes");
    }
    // The relation is built aside: a refusal drops it whole.
    for (std::size_t i = 0; i < width; ++i) {
      std::string& value = insert->values[i].text;
      if (!checkValue(types[i], value, names[i], what)) return lineError(what);
      attributes[i].addCell(std::move(value));
    }
    ++read;
  }
  // Catches an altered count, which the hash comparison cannot notice.
  if (read != tuples) {
    error = damaged + "its checksum line counts " + std::to_string(tuples) + ", it holds " +
            std::to_string(read);
    return std::nullopt;
  }
  return Relation(name, std::move(attributes));
}

}  // namespace

std::optional<Relation> relationFromFileText(std::string_view text, const std::string& path,
                                             const std::string& name, std::string& error) {
  // Only std::bad_alloc becomes an error text here; other exceptions pass through to the caller.
  try {
    return readRelationFileText(text, path, name, error);
  } catch (const std::bad_alloc&) {
    error = kOutOfMemoryError;
    return std::nullopt;
  }
}

std::optional<Relation> openRelationFile(const std::string& path, const std::string& name,
                                         std::string& error) {
  std::string contents;
  if (!readWholeFile(path, contents, error)) return std::nullopt;
  return relationFromFileText(contents, path, name, error);
}

}  // namespace minidb
