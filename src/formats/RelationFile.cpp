/*
 * Turns a relation into a text of one CREATE TABLE line, one INSERT line per tuple and a closing
 * line with the tuple count and a hash, and reads such a text back with the checks that show it is
 * whole. Saving builds the complete text in memory and then replaces the file. Reading starts with
 * readCreate, which verifies the text, finds its version and sets up the position that readTuple
 * then moves on, one line a call, until it reports the end or a refusal. Both parse through
 * readNextLine, which leaves its result in one shared statement.
 */
#include "formats/RelationFile.h"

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

#include "formats/CellText.h"
#include "formats/ValidNames.h"
#include "grammar/Statement.h"
#include "io/ReplaceFile.h"
#include "io/WholeFile.h"
#include "types/Interruption.h"
#include "types/Values.h"

namespace minidb {

namespace {

// The first line of every file this version writes. A file whose first
// line begins with kVersionStart but names another version is of a later one.
constexpr std::string_view kVersionStart = "-- minidb relation file ";
constexpr std::string_view kVersionLine = "-- minidb relation file 2";

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// 64-bit FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^64. The
// order and both constants belong to the file format, since any change would make existing files
// fail their checksum.
std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = kFnvOffset;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= kFnvPrime;
  }
  return hash;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// How a NULL cell is written: the keyword, unquoted.
constexpr std::string_view kNullWord = "NULL";

// Whether `value` must be quoted to read back as itself.
bool needsQuotes(std::string_view value) {
  // An unquoted "--" would begin a comment.
  // Quoted, NULL stays the four-letter text when NULL is a keyword.
  if (value.empty() || value.starts_with("--") || value == "NULL") return true;
  // These bytes would end an unquoted value or be taken for punctuation. The empty value is quoted
  // because unquoted it would leave no trace between its commas.
  for (char c : value) {
    if (isBlank(c) || c == '\n' || c == '"' || c == '(' || c == ')' || c == ',' || c == ';') {
      return true;
    }
  }
  return false;
}

// Inside quotes a quote is doubled and nothing else is escaped: a"b is written "a""b".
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

// to_chars writes no leading zeros, so the hash is padded to the 16 digits that readChecksumLine
// insists on: a hash of 0xab becomes fourteen zeros and "ab".
std::string checksumLine(std::size_t tuples, std::uint64_t checksum) {
  char hex[17];
  std::to_chars_result end = std::to_chars(hex, hex + 16, checksum, 16);
  std::string digits(hex, end.ptr);
  return "-- " + std::to_string(tuples) + (tuples == 1 ? " tuple" : " tuples") + ", checksum " +
         std::string(16 - digits.size(), '0') + digits;
}

// Reads the checksum line `line`; false when it is not one.
bool readChecksumLine(std::string_view line, std::size_t& tuples, std::uint64_t& checksum) {
  // Accepts just the form checksumLine writes, so each pair of count and hash has a single
  // spelling.
  constexpr std::string_view kStart = "-- ";
  if (line.substr(0, kStart.size()) != kStart) return false;
  line.remove_prefix(kStart.size());
  std::from_chars_result count = std::from_chars(line.data(), line.data() + line.size(), tuples);
  std::size_t digits = static_cast<std::size_t>(count.ptr - line.data());
  // Refuses a count that overflows, is missing or has leading zeros ("007"), while a plain "0"
  // passes. The test for no digits comes before line[0], which must not be read from an empty
  // rest.
  if (count.ec != std::errc() || digits == 0 || (line[0] == '0' && digits > 1)) return false;
  line.remove_prefix(static_cast<std::size_t>(count.ptr - line.data()));
  std::string_view middle = tuples == 1 ? " tuple, checksum " : " tuples, checksum ";
  if (line.substr(0, middle.size()) != middle) return false;
  line.remove_prefix(middle.size());
  if (line.size() != 16) return false;
  // from_chars would also take capital hex digits and would stop quietly at a foreign character,
  // so the digits are checked one by one first.
  for (char c : line) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  std::from_chars_result hash =
      std::from_chars(line.data(), line.data() + line.size(), checksum, 16);
  return hash.ec == std::errc() && hash.ptr == line.data() + line.size();
}

}  // namespace

// A non-empty `keyColumns` sets the order of the key, otherwise the key attributes stand in
// attribute order: with {1, 0} the line ends in "PRIMARY KEY ( b , a ) ;". The single blanks
// around names and punctuation are part of the format, because renameKeywords splits the line at
// them.
std::string createTableText(const Relation& relation, const std::vector<int>& keyColumns) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  std::string out = "CREATE TABLE " + relation.getTableName() + " (";
  std::string key;
  bool keyed = false;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (i > 0) out.append(" ,");
    const std::string name = attributes[i].getName();
    out.append(" " + name + " " + attributes[i].getType());
    keyed = keyed || attributes[i].isKey();
    if (attributes[i].isKey() && keyColumns.empty()) {
      key.append((key.empty() ? " " : " , ") + name);
    }
  }
  // Only a relation created with a key has the clause; a keyless one's key
  // is all its attributes.
  if (keyed) {
    for (int column : keyColumns) {
      // A column number outside the relation is passed over.
      if (column < 0 || static_cast<std::size_t>(column) >= attributes.size()) continue;
      key.append((key.empty() ? " " : " , ") +
                 attributes[static_cast<std::size_t>(column)].getName());
    }
  }
  out.append(" )");
  if (!key.empty()) out.append(" PRIMARY KEY (" + key + " )");
  out.append(" ;");
  return out;
}

std::string relationFileText(const Relation& relation, const std::vector<int>& keyColumns) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  // One reader per attribute, built once and used for all rows, in the same order as `attributes`.
  const std::vector<CellText> texts(attributes.begin(), attributes.end());
  std::string out(kVersionLine);
  out.push_back('\n');
  out += createTableText(relation, keyColumns);
  out.push_back('\n');
  const std::string insertStart = "INSERT INTO " + relation.getTableName() + " VALUES FROM (";
  const int rows = relation.getTupleCount();
  // One buffer, sized up front for the unquoted case: the statement's
  // words, each value and the " , " or " ) ;\n" after it.
  std::size_t estimate = out.size() + 64 + static_cast<std::size_t>(rows) * insertStart.size();
  for (const Attribute& attribute : attributes) {
    // Only a reservation: quotes added by appendValue can take the text past it, and the string
    // then grows as usual.
    estimate +=
        attribute.columnCells().byteCount() + 4 * static_cast<std::size_t>(attribute.getSize());
  }
  out.reserve(estimate);
  for (int row = 0; row < rows; ++row) {
    checkInterrupt();
    out.append(insertStart);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      out.append(i == 0 ? " " : " , ");
      if (attributes[i].isNull(row)) {
        out.append(kNullWord);
      } else {
        appendValue(out, texts[i](row));
      }
    }
    out.append(" ) ;\n");
  }
  // The hash is taken before the append changes `out`, so it covers every byte up to and including
  // the line end before the checksum line. readCreate hashes exactly that range.
  out.append(checksumLine(static_cast<std::size_t>(rows), fnv1a64(out)));
  out.push_back('\n');
  return out;
}

bool saveRelationFile(const Relation& relation, const std::string& path, std::string& error,
                      const std::vector<int>& keyColumns) {
  int number = 0;
  try {
    if (replaceFile(path, relationFileText(relation, keyColumns), number)) return true;
  } catch (const std::bad_alloc&) {
    // Running out of memory while building the text is reported through the same message as a
    // failed write.
    number = ENOMEM;
  }
  // A failed replacement leaves whatever stood at `path` untouched.
  struct stat old {};
  // Asked only to choose the wording: the error mentions an old file only if there is one.
  const bool hadFile = ::stat(path.c_str(), &old) == 0;
  // Building the message allocates too and can itself run out of memory, hence the second try.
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

RelationFileReader::RelationFileReader(std::string_view contents, std::string filePath,
                                       std::string relationName)
    : text(contents), path(std::move(filePath)), name(std::move(relationName)) {}

std::string RelationFileReader::damaged(const std::string& problem) const {
  return path + " is not a complete, unchanged save of " + name + ": " + problem;
}

std::string RelationFileReader::lineError(const std::string& message) const {
  return path + ": line " + std::to_string(lineNumber) + ": " + message;
}

// Lets a file load whose attribute names have since become keywords. It rewrites the line before
// it is parsed and changes it only if such a name occurs; a line of another shape is left for the
// parser to judge.
void RelationFileReader::renameKeywords(std::string& createLine) {
  // The writer's CREATE TABLE line: words between single blanks,
  //   CREATE TABLE r ( a T , b T ) [PRIMARY KEY ( a , b )] ;
  std::vector<std::string> words;
  // Cuts at every single blank. The last word ends at the end of the line, which puts `start` one
  // past the size and ends the loop.
  for (std::size_t start = 0; start <= createLine.size();) {
    const std::size_t blank = std::min(createLine.find(' ', start), createLine.size());
    words.emplace_back(createLine.substr(start, blank - start));
    start = blank + 1;
  }
  if (words.size() < 5 || words[0] != "CREATE" || words[3] != "(") return;
  std::vector<std::size_t> attributes;
  std::size_t last = 4;
  // A name, its type and a comma take three words, so names stand at 4, 7, 10 and so on. In
  // "CREATE TABLE r ( a T , b T ) ..." the loop stops with `last` at 7, the name followed by ")"
  // instead of a comma, and the words after the list begin at 10.
  for (; last + 1 < words.size(); last += 3) {
    attributes.push_back(last);
    if (last + 2 >= words.size() || words[last + 2] != ",") break;
  }
  std::vector<std::string> names;
  bool anyKeyword = false;
  for (std::size_t position : attributes) {
    names.push_back(words[position]);
    anyKeyword = anyKeyword || isKeyword(words[position]);
  }
  if (!anyKeyword) return;
  std::vector<std::string> ignored;
  // All the names are passed in, not just the keywords, so the result runs parallel to `names`.
  // Only keywords take their replacement from it; the other names stay as they are.
  const std::vector<std::string> valid = validNamesFor(names, ignored);
  std::vector<std::pair<std::string, std::string>> renamed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!isKeyword(names[i])) continue;
    renamed.emplace_back(names[i], valid[i]);
    words[attributes[i]] = valid[i];
    renames.push_back(path + ": the attribute " + names[i] + " of " + name + " is renamed " +
                      valid[i] + ": " + names[i] + " is a keyword now");
  }
  // The key names the attributes by their old names.
  for (std::size_t k = last + 3; k < words.size(); ++k) {
    for (const auto& [from, to] : renamed) {
      if (words[k] == from) words[k] = to;
    }
  }
  createLine.clear();
  for (const std::string& word : words) {
    if (!createLine.empty()) createLine.push_back(' ');
    createLine.append(word);
  }
}

// Callers make sure that `at` is inside the body. As a non-empty body ends with a line end, the
// search then always finds one. The parsed result replaces the previous one in `statement`.
bool RelationFileReader::readNextLine(std::string& error, bool create) {
  const std::size_t end = body.find('\n', at);
  line.assign(body.substr(at, end - at));
  at = end + 1;
  ++lineNumber;
  if (create) renameKeywords(line);
  std::string what;
  if (readStatement(line, statement, what, !firstVersion)) return true;
  error = lineError(what);
  return false;
}

bool RelationFileReader::readCreate(std::string& error) {
  // The checksum line first: a file cut short or edited is refused before
  // any statement in it is read.
  if (text.empty() || text.back() != '\n') {
    error = damaged("it does not end with a line end");
    return false;
  }
  // Starting at size - 2 steps over the final line end to find the one before the last line. For a
  // text that is a lone line end the subtraction wraps, the last line comes out empty and the file
  // is refused.
  std::size_t lastStart = text.rfind('\n', text.size() - 2);
  lastStart = lastStart == std::string_view::npos ? 0 : lastStart + 1;
  std::uint64_t checksum = 0;
  if (!readChecksumLine(text.substr(lastStart, text.size() - 1 - lastStart), countedTuples,
                        checksum)) {
    error = damaged("its last line is not its checksum line");
    return false;
  }
  // Everything before the checksum line, the same bytes the writer hashed.
  body = text.substr(0, lastStart);
  if (fnv1a64(body) != checksum) {
    error = damaged("its checksum does not match its contents");
    return false;
  }

  // The version is looked at only after the checksum has matched, so a damaged version line is
  // reported as damage and not as a later version.
  if (body.starts_with(kVersionStart)) {
    const std::size_t end = body.find('\n');
    if (body.substr(0, end) != kVersionLine) {
      error = path + " is a relation file of a later version of minidb (" +
              std::string(body.substr(0, end)) + ")";
      return false;
    }
    at = end + 1;
    // The version line is counted although it is not parsed; otherwise the line numbers in later
    // errors would be one too low.
    ++lineNumber;
  } else {
    firstVersion = true;
  }
  // Holds for an empty body and for one with nothing but the version line.
  if (at >= body.size()) {
    error = damaged("it holds no CREATE TABLE statement");
    return false;
  }
  if (!readNextLine(error, true)) return false;
  auto* create = std::get_if<CreateStatement>(&statement);
  if (create == nullptr) {
    error = lineError("expected the CREATE TABLE statement of " + name);
    return false;
  }
  if (create->relation.text != name) {
    error = path + " holds the relation " + create->relation.text + ", not " + name;
    return false;
  }
  // Moved out because the next readNextLine overwrites `statement`, while readTuple still needs
  // the table name and the columns.
  createStatement = std::move(*create);
  return true;
}

// With a count of 1000000 over a body of 800 bytes this gives 100. The INT_MAX bound keeps the
// result within int, the type relations count their tuples in.
std::size_t RelationFileReader::expectedTuples() const {
  // Every INSERT line is longer than 8 bytes: a count that says otherwise
  // reserves no more than the file can fill.
  return std::min({countedTuples, body.size() / 8, static_cast<std::size_t>(INT_MAX)});
}

// Gives the next tuple, to be called only after readCreate has succeeded. On kTuple `values`
// points into `statement`, so the tokens must be used or moved out before the next call; on kEnd
// and kRefused it is not set.
RelationFileReader::Next RelationFileReader::readTuple(std::vector<Token>*& values,
                                                       std::string& error) {
  const std::string& table = createStatement.relation.text;
  if (at >= body.size()) {
    // The hash does not cover the checksum line itself, so this comparison is what catches a wrong
    // count there.
    if (tuplesRead == countedTuples) return Next::kEnd;
    error = damaged("its checksum line counts " + std::to_string(countedTuples) + ", it holds " +
                    std::to_string(tuplesRead));
    return Next::kRefused;
  }
  if (!readNextLine(error)) return Next::kRefused;
  auto* insert = std::get_if<InsertValuesStatement>(&statement);
  if (insert == nullptr || insert->relation.text != table) {
    error = lineError("expected an INSERT INTO " + table + " VALUES FROM ( ... ) statement");
    return Next::kRefused;
  }
  const std::size_t width = createStatement.columns.size();
  if (insert->values.size() != width) {
    const std::size_t given = insert->values.size();
    error = lineError(std::to_string(given) + (given == 1 ? " value" : " values") + " where " +
                      table + " has " + std::to_string(width) + " attributes");
    return Next::kRefused;
  }
  ++tuplesRead;
  // Before the version line NULL was no keyword: such a file's NULL is the
  // four-letter text.
  if (firstVersion) {
    // Marking the token as quoted makes it read as text from here on; other values keep their
    // flag.
    for (Token& value : insert->values) value.quoted = value.quoted || isNullValue(value);
  }
  values = &insert->values;
  return Next::kTuple;
}

}  // namespace minidb
