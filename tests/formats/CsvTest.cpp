// Reading and writing CSV fields and records, and reading TSV records.
#include "formats/Csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Tsv.h"

namespace minidb {
namespace {

struct Record {
  int line;
  std::vector<std::string> fields;
  bool operator==(const Record&) const = default;
};

void PrintTo(const Record& record, std::ostream* out) {
  *out << "line " << record.line << ":";
  for (const std::string& field : record.fields) *out << " [" << field << "]";
}

// Every record of `text`, or the error that stopped the reading.
template <typename Reader = CsvReader>
std::vector<Record> readAll(const std::string& text, std::string& error) {
  Reader reader(text);
  std::vector<Record> records;
  std::vector<std::string> fields;
  typename Reader::Result result;
  while ((result = reader.next(fields)) == Reader::Result::kRecord) {
    records.push_back({reader.line(), fields});
  }
  error = result == Reader::Result::kError ? reader.error() : "";
  return records;
}

TEST(CsvReaderTest, ReadsRecordsWithTheLineEachBeginsOn) {
  const struct {
    std::string text;
    std::vector<Record> records;
  } cases[] = {
      {"", {}},
      {"a,b\n", {{1, {"a", "b"}}}},
      {"a,b", {{1, {"a", "b"}}}},
      {"a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      // Blanks belong to the field; empty fields and blank lines are fields too.
      {" a , b \n,\n\n", {{1, {" a ", " b "}}, {2, {"", ""}}, {3, {""}}}},
      {"\"x, y\",\"say \"\"hi\"\"\",\"\"\n", {{1, {"x, y", "say \"hi\"", ""}}}},
      // A quoted line break is part of the field, and the lines still count.
      {"\"two\nlines\",b\r\nc,\"\r\n\"\nd\n",
       {{1, {"two\nlines", "b"}}, {3, {"c", "\r\n"}}, {5, {"d"}}}},
      {"\"q\"\r\n\"\"", {{1, {"q"}}, {2, {""}}}},
      // A CR that does not end a line is data.
      {"a\rb,c\r", {{1, {"a\rb", "c\r"}}}},
      {std::string("n\0l,x\n", 6), {{1, {std::string("n\0l", 3), "x"}}}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(readAll(c.text, error), c.records) << c.text;
    EXPECT_EQ(error, "") << c.text;
  }
}

TEST(CsvReaderTest, RefusesMalformedRecordsWithTheirLine) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"a\n\"open", "line 2: unclosed quote"},
      {"a\n\"open\nand on\n", "line 2: unclosed quote"},
      {"a,b\nc,d\"e\n", "line 2: a quote inside an unquoted field"},
      {"x\"", "line 1: a quote inside an unquoted field"},
      {"a\n\"two\nlines\"x,b\n", "line 2: characters after a closing quote"},
      {"\"a\" ,b\n", "line 1: characters after a closing quote"},
      {"\"a\"\r", "line 1: characters after a closing quote"},
  };
  for (const auto& c : cases) {
    std::string error;
    readAll(c.text, error);
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(CsvWriterTest, QuotesOnlyFieldsThatNeedIt) {
  const struct {
    std::string field;
    std::string written;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {" blanks kept ", " blanks kept "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& c : cases) {
    std::string out;
    appendCsvField(out, c.field);
    EXPECT_EQ(out, c.written) << c.field;
    // What is written reads back as the one field it was.
    std::string error;
    if (!c.field.empty()) {
      EXPECT_EQ(readAll(out + std::string(kCsvLineEnd), error),
                std::vector<Record>({{1, {c.field}}}))
          << c.field;
    }
  }
}

TEST(TsvReaderTest, SplitsAtTabsAndLineEndsAndDecodesBackslashes) {
  const struct {
    std::string text;
    std::vector<Record> records;
  } cases[] = {
      {"", {}},
      {"a\tb\nc\td", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"a\tb\r\n\t\r\n\n", {{1, {"a", "b"}}, {2, {"", ""}}, {3, {""}}}},
      // Quotes, commas and blanks are data; a CR that ends no line too.
      {" \"a, b\" \tc\rd\n", {{1, {" \"a, b\" ", "c\rd"}}}},
      {"x\\ty\\nz\t\\\\t\n", {{1, {"x\ty\nz", "\\t"}}}},
      // A missing value reads as the empty text; \N inside a field is data.
      {"\\N\ta\\Nb\t\\\\N\n", {{1, {"", "a\\Nb", "\\N"}}}},
      // Any other backslash stands for itself.
      {"C:\\dir\\r\tend\\\n", {{1, {"C:\\dir\\r", "end\\"}}}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(readAll<TsvReader>(c.text, error), c.records) << c.text;
    EXPECT_EQ(error, "") << c.text;
  }
}

}  // namespace
}  // namespace minidb
