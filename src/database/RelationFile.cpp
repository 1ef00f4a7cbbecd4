#include "database/RelationFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/FileContents.h"
#include "database/IntegerText.h"
#include "engine/SaveFile.h"

namespace minidb {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = kFnvOffset;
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
  std::to_chars_result end = std::to_chars(hex, hex + 16, checksum, 16);
  std::string digits(hex, end.ptr);
  return "-- " + std::to_string(tuples) + (tuples == 1 ? " tuple" : " tuples") + ", checksum " +
         std::string(16 - digits.size(), '0') + digits;
}

// Reads the checksum line `line`; false when it is not one.
bool readChecksumLine(std::string_view line, std::size_t& tuples, std::uint64_t& checksum) {
  constexpr std::string_view kStart = "-- ";
  if (line.substr(0, kStart.size()) != kStart) return false;
  line.remove_prefix(kStart.size());
  std::from_chars_result count = std::from_chars(line.data(), line.data() + line.size(), tuples);
  std::size_t digits = static_cast<std::size_t>(count.ptr - line.data());
  if (count.ec != std::errc() || digits == 0 || (line[0] == '0' && digits > 1)) return false;
  line.remove_prefix(static_cast<std::size_t>(count.ptr - line.data()));
  std::string_view middle = tuples == 1 ? " tuple, checksum " : " tuples, checksum ";
  if (line.substr(0, middle.size()) != middle) return false;
  line.remove_prefix(middle.size());
  if (line.size() != 16) return false;
  for (char c : line) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  std::from_chars_result hash =
      std::from_chars(line.data(), line.data() + line.size(), checksum, 16);
  return hash.ec == std::errc() && hash.ptr == line.data() + line.size();
}

// One token of a line of the file: a value's text (quotes removed) and
// whether it was quoted.
struct FileToken {
  std::string text;
  bool quoted = false;
};

// Splits `line` at blanks; a token starting with '"' runs to its closing
// quote, with "" for one quote, and must end there. False for an unclosed
// quote or a closing quote followed by more characters.
bool splitLine(std::string_view line, std::vector<FileToken>& tokens, std::size_t& used) {
  used = 0;
  std::size_t at = 0;
  const std::size_t size = line.size();
  while (true) {
    while (at < size && isBlank(line[at])) ++at;
    if (at >= size) return true;
    if (used == tokens.size()) tokens.emplace_back();
    FileToken& token = tokens[used++];
    token.text.clear();
    token.quoted = line[at] == '"';
    if (!token.quoted) {
      std::size_t start = at;
      while (at < size && !isBlank(line[at])) ++at;
      token.text.assign(line.substr(start, at - start));
      continue;
    }
    ++at;
    while (true) {
      std::size_t quote = line.find('"', at);
      if (quote == std::string_view::npos) return false;
      token.text.append(line.substr(at, quote - at));
      at = quote + 1;
      if (at < size && line[at] == '"') {
        token.text.push_back('"');
        ++at;
        continue;
      }
      break;
    }
    if (at < size && !isBlank(line[at])) return false;
  }
}

bool is(const FileToken& token, std::string_view word) {
  return !token.quoted && token.text == word;
}

// The attributes of a CREATE TABLE line:
//   CREATE TABLE r ( {[,] name type} ) [PRIMARY KEY ( {[,] name} )] ;
// False, with `what` set, for anything else.
bool readCreate(const std::vector<FileToken>& tokens, std::size_t count, std::string& table,
                std::vector<Attribute>& attributes, std::string& what) {
  what = "not a CREATE TABLE statement";
  if (count < 4 || !is(tokens[0], "CREATE") || !is(tokens[1], "TABLE") || tokens[2].quoted ||
      !is(tokens[3], "(") || !is(tokens[count - 1], ";")) {
    return false;
  }
  table = tokens[2].text;
  std::size_t at = 4;
  while (at < count && !is(tokens[at], ")")) {
    if (is(tokens[at], ",")) {
      ++at;
      continue;
    }
    if (at + 1 >= count || tokens[at].quoted || tokens[at + 1].quoted) return false;
    const std::string& type = tokens[at + 1].text;
    if (type != "INTEGER") {
      constexpr std::string_view kVarchar = "VARCHAR(";
      std::string_view digits = std::string_view(type);
      if (digits.substr(0, kVarchar.size()) != kVarchar || digits.back() != ')') return false;
      digits = digits.substr(kVarchar.size(), digits.size() - kVarchar.size() - 1);
      int size = 0;
      std::from_chars_result end =
          std::from_chars(digits.data(), digits.data() + digits.size(), size);
      if (end.ec != std::errc() || end.ptr != digits.data() + digits.size() || size < 1 ||
          digits[0] == '0') {
        return false;
      }
    }
    attributes.emplace_back(tokens[at].text, type, false);
    at += 2;
  }
  if (at >= count || attributes.empty()) return false;
  std::unordered_set<std::string> names;
  for (const Attribute& attribute : attributes) {
    if (!names.insert(attribute.getName()).second) return false;
  }
  ++at;  // ")"
  if (at + 1 < count) {
    if (!is(tokens[at], "PRIMARY") || at + 3 >= count || !is(tokens[at + 1], "KEY") ||
        !is(tokens[at + 2], "(")) {
      return false;
    }
    at += 3;
    std::vector<Attribute> keyed;
    while (at < count && !is(tokens[at], ")")) {
      if (!is(tokens[at], ",")) {
        bool found = false;
        for (Attribute& attribute : attributes) {
          if (!tokens[at].quoted && attribute.getName() == tokens[at].text && !attribute.isKey()) {
            attribute = Attribute(attribute.getName(), attribute.getType(), true);
            found = true;
            break;
          }
        }
        if (!found) return false;
      }
      ++at;
    }
    if (at + 2 != count || std::none_of(attributes.begin(), attributes.end(),
                                        [](const Attribute& a) { return a.isKey(); })) {
      return false;
    }
  }
  return true;
}

// One attribute's side of reading values: its type, and its cells so far.
struct ColumnReader {
  bool integer = false;
  std::size_t size = 0;  // VARCHAR only
  std::vector<std::string> cells;
};

// The values of an INSERT line, appended to the columns:
//   INSERT INTO r VALUES FROM ( {[,] value} ) ;
bool readInsert(std::vector<FileToken>& tokens, std::size_t count, const std::string& table,
                std::vector<ColumnReader>& columns, std::string& what) {
  what = "not an INSERT INTO " + table + " VALUES FROM ( ... ) statement";
  if (count < 8 || !is(tokens[0], "INSERT") || !is(tokens[1], "INTO") || tokens[2].quoted ||
      tokens[2].text != table || !is(tokens[3], "VALUES") || !is(tokens[4], "FROM") ||
      !is(tokens[5], "(") || !is(tokens[count - 2], ")") || !is(tokens[count - 1], ";")) {
    return false;
  }
  std::size_t column = 0;
  for (std::size_t at = 6; at + 2 < count; ++at) {
    FileToken& token = tokens[at];
    if (is(token, ",")) continue;
    if (column == columns.size()) {
      what = "more values than the relation has attributes";
      return false;
    }
    ColumnReader& reader = columns[column++];
    if (reader.integer) {
      std::string canonical;
      if (!canonicalInteger(token.text, canonical)) {
        what = "\"" + token.text + "\" is not an INTEGER";
        return false;
      }
      reader.cells.push_back(std::move(canonical));
    } else {
      if (token.text.size() > reader.size) {
        what = "a value longer than its VARCHAR(" + std::to_string(reader.size) + ")";
        return false;
      }
      reader.cells.push_back(std::move(token.text));
    }
  }
  if (column != columns.size()) {
    what = "fewer values than the relation has attributes";
    return false;
  }
  return true;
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
    for (const std::string& cell : attribute.cells()) estimate += cell.size() + 4;
  }
  out.reserve(estimate);
  for (int row = 0; row < rows; ++row) {
    out.append(insertStart);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      out.append(i == 0 ? " " : " , ");
      const std::vector<std::string>& cells = attributes[i].cells();
      appendValue(out, static_cast<std::size_t>(row) < cells.size() ? std::string_view(cells[row])
                                                                    : std::string_view());
    }
    out.append(" ) ;\n");
  }
  out.append(checksumLine(static_cast<std::size_t>(rows), fnv1a64(out)));
  out.push_back('\n');
  return out;
}

bool saveRelationFile(const Relation& relation, const std::string& path, std::string& error) {
  int number = 0;
  if (replaceFile(path, relationFileText(relation), number)) return true;
  error = "cannot write " + path + ": " + std::strerror(number) + "; the old file stays as it was";
  return false;
}

std::optional<Relation> relationFromFileText(std::string_view text, const std::string& path,
                                             const std::string& name, std::string& error) {
  const std::string damaged = path + " is not a complete, unchanged save of " + name + ": ";
  // The checksum line first: a file cut short or edited is refused before
  // any statement in it is read.
  if (text.empty() || text.back() != '\n') {
    error = damaged + "it does not end with a line end";
    return std::nullopt;
  }
  std::size_t lastStart = text.rfind('\n', text.size() - 2);
  lastStart = lastStart == std::string_view::npos ? 0 : lastStart + 1;
  std::size_t tuples = 0;
  std::uint64_t checksum = 0;
  if (!readChecksumLine(text.substr(lastStart, text.size() - 1 - lastStart), tuples, checksum)) {
    error = damaged + "its last line is not its checksum line";
    return std::nullopt;
  }
  std::string_view body = text.substr(0, lastStart);
  if (fnv1a64(body) != checksum) {
    error = damaged + "its checksum does not match its contents";
    return std::nullopt;
  }

  std::vector<FileToken> tokens;
  std::size_t count = 0;
  int lineNumber = 0;
  std::size_t at = 0;
  std::string what;
  auto lineError = [&](const std::string& message) {
    error = path + ": line " + std::to_string(lineNumber) + ": " + message;
    return std::nullopt;
  };
  auto nextLine = [&]() -> std::string_view {
    std::size_t end = body.find('\n', at);
    std::string_view line = body.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    return line;
  };

  if (body.empty()) {
    error = damaged + "it holds no CREATE TABLE statement";
    return std::nullopt;
  }
  if (!splitLine(nextLine(), tokens, count)) return lineError("not a CREATE TABLE statement");
  std::string table;
  std::vector<Attribute> attributes;
  if (!readCreate(tokens, count, table, attributes, what)) return lineError(what);
  if (table != name) {
    error = path + " holds the relation " + table + ", not " + name;
    return std::nullopt;
  }

  std::vector<ColumnReader> columns(attributes.size());
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const std::string type = attributes[i].getType();
    columns[i].integer = type == "INTEGER";
    if (!columns[i].integer) {
      // readCreate let only VARCHAR(n) with a decimal n through.
      std::from_chars(type.data() + 8, type.data() + type.size(), columns[i].size);
    }
    // Every INSERT line is longer than 8 bytes: a count that says otherwise
    // reserves no more than the file can fill.
    columns[i].cells.reserve(std::min(tuples, body.size() / 8));
  }
  std::size_t read = 0;
  while (at < body.size()) {
    if (!splitLine(nextLine(), tokens, count)) return lineError("an unclosed or misplaced quote");
    if (!readInsert(tokens, count, table, columns, what)) return lineError(what);
    ++read;
  }
  if (read != tuples) {
    error = damaged + "its checksum line counts " + std::to_string(tuples) + ", it holds " +
            std::to_string(read);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    attributes[i].reserveCells(static_cast<int>(read));
    for (std::string& cell : columns[i].cells) attributes[i].addCell(std::move(cell));
    std::vector<std::string>().swap(columns[i].cells);
  }
  return Relation(name, std::move(attributes));
}

std::optional<Relation> openRelationFile(const std::string& path, const std::string& name,
                                         std::string& error) {
  std::string contents;
  if (!readWholeFile(path, contents, error)) return std::nullopt;
  return relationFromFileText(contents, path, name, error);
}

}  // namespace minidb
