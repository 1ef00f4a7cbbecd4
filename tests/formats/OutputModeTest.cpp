// Every output mode on one relation whose cells need care: the empty text,
// quotes, a comma, a "|", multi-byte UTF-8 and negative numbers. box and
// markdown are compared byte for byte; json and csv are read back by
// Python's own parsers.
#include "formats/OutputMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RelationFixtures.h"
#include "support/Subprocess.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

using testing::makeRelation;
using testing::Tuples;

const Tuples kTuples = {
    {"Zoë", "say \"hi\", then", "-12"},
    {"", "a|b", "0"},
    {"東京", "", "7"},
};

Relation awkward(const Tuples& tuples = kTuples) {
  return makeRelation("r", {{"name", "VARCHAR(20)"}, {"note", "VARCHAR(20)"}, {"n", "INTEGER"}},
                      tuples);
}

std::string formatted(const Relation& relation, OutputMode mode, bool headers = true) {
  std::string out;
  EXPECT_TRUE(formatRelation(relation, OutputSettings{mode, headers}, out));
  return out;
}

// What Python's json or csv module reads from `text`: a line per record, its
// fields separated by "\x1f"; a JSON value as "name=i:12" for an integer or
// "name=s:text" for a string.
std::string readBackByPython(const std::string& module, const std::string& text) {
  static const std::string kRead =
      "import csv, json, sys\n"
      "path = sys.argv[2]\n"
      "if sys.argv[1] == 'json':\n"
      "    objects = json.load(open(path, encoding='utf-8'))\n"
      "    records = [[k + '=' + ('i:' + str(v) if type(v) is int else 's:' + v)\n"
      "                for k, v in o.items()] for o in objects]\n"
      "else:\n"
      "    records = list(csv.reader(open(path, newline='', encoding='utf-8'), strict=True))\n"
      "sys.stdout.buffer.write('\\n'.join('\\x1f'.join(r) for r in records).encode())\n";
  testing::TemporaryDirectory directory;
  testing::writeFile(directory / "in", text);
  testing::ProcessResult python = testing::runProgram(
      MINIDB_PYTHON, {"-c", kRead, module, (directory / "in").string()}, directory.path());
  EXPECT_EQ(python.exitStatus, 0) << python.standardError;
  return python.standardOutput;
}

TEST(OutputModeTest, BoxAndMarkdownByteForByte) {
  // Widths count code points: "東京" takes two columns, padded to four.
  EXPECT_EQ(formatted(awkward(), OutputMode::kBox),
            "┌──────┬────────────────┬─────┐\n"
            "│ name │ note           │ n   │\n"
            "├──────┼────────────────┼─────┤\n"
            "│ Zoë  │ say \"hi\", then │ -12 │\n"
            "│      │ a|b            │   0 │\n"
            "│ 東京   │                │   7 │\n"
            "└──────┴────────────────┴─────┘\n"
            "(3 rows)\n");
  // "\|" takes two columns; the rule is GitHub's, not padded.
  EXPECT_EQ(formatted(awkward(), OutputMode::kMarkdown),
            "| name | note           | n   |\n"
            "|---|---|---:|\n"
            "| Zoë  | say \"hi\", then | -12 |\n"
            "|      | a\\|b           |   0 |\n"
            "| 東京   |                |   7 |\n");
  EXPECT_EQ(formatted(awkward({}), OutputMode::kBox),
            "┌──────┬──────┬───┐\n"
            "│ name │ note │ n │\n"
            "├──────┼──────┼───┤\n"
            "└──────┴──────┴───┘\n"
            "(0 rows)\n");
  EXPECT_TRUE(formatted(awkward({{"a", "b", "1"}}), OutputMode::kBox).ends_with("┘\n(1 row)\n"));
}

TEST(OutputModeTest, JsonAndCsvReadBackToTheSameValues) {
  EXPECT_EQ(readBackByPython("json", formatted(awkward(), OutputMode::kJson)),
            "name=s:Zoë\x1fnote=s:say \"hi\", then\x1fn=i:-12\n"
            "name=s:\x1fnote=s:a|b\x1fn=i:0\n"
            "name=s:東京\x1fnote=s:\x1fn=i:7");
  EXPECT_EQ(formatted(awkward({}), OutputMode::kJson), "[]\n");

  const std::string csv = formatted(awkward(), OutputMode::kCsv);
  EXPECT_EQ(readBackByPython("csv", csv),
            "name\x1fnote\x1fn\n"
            "Zoë\x1fsay \"hi\", then\x1f-12\n"
            "\x1f"
            "a|b\x1f"
            "0\n"
            "東京\x1f\x1f"
            "7");
  // Every line ends with CRLF, and the empty text is quoted.
  EXPECT_EQ(csv,
            "name,note,n\r\n"
            "Zoë,\"say \"\"hi\"\", then\",-12\r\n"
            "\"\",a|b,0\r\n"
            "東京,\"\",7\r\n");
}

TEST(OutputModeTest, RealCellsStandRightAndAreJsonNumbers) {
  const Relation reals = makeRelation("r", {{"name", "VARCHAR(5)"}, {"x", "REAL"}},
                                      {{"a", "1.5"}, {"b", "-1e+21"}, {"c", "5e-7"}, {"d", "100"}});
  EXPECT_EQ(formatted(reals, OutputMode::kTable),
            " name | x\n"
            "------+--------\n"
            " a    |    1.5\n"
            " b    | -1e+21\n"
            " c    |   5e-7\n"
            " d    |    100\n"
            "(4 rows)\n");
  EXPECT_TRUE(
      formatted(reals, OutputMode::kMarkdown).starts_with("| name | x      |\n|---|---:|\n"));
  EXPECT_EQ(formatted(reals, OutputMode::kJson),
            "[\n  {\"name\": \"a\", \"x\": 1.5},\n  {\"name\": \"b\", \"x\": -1e+21},\n"
            "  {\"name\": \"c\", \"x\": 5e-7},\n  {\"name\": \"d\", \"x\": 100}\n]\n");
}

TEST(OutputModeTest, JsonEscapesControlsAndReplacesInvalidBytes) {
  // A relation built through the library may hold any bytes; a cell of a
  // number attribute that is no number becomes a string.
  const Relation odd = makeRelation("r", {{"t", "VARCHAR(20)"}, {"n", "INTEGER"}},
                                    {{"a\xff"
                                      "b\t\x01\\",
                                      "x"},
                                     {"\xe6\x9d", "007"}});
  EXPECT_EQ(formatted(odd, OutputMode::kJson),
            "[\n"
            "  {\"t\": \"a\xEF\xBF\xBD"
            "b\\t\\u0001\\\\\", \"n\": \"x\"},\n"
            "  {\"t\": \"\xEF\xBF\xBD\xEF\xBF\xBD\", \"n\": \"007\"}\n"
            "]\n");
  EXPECT_EQ(readBackByPython("json", formatted(odd, OutputMode::kJson)),
            "t=s:a\uFFFD"
            "b\t\x01\\\x1fn=s:x\n"
            "t=s:\uFFFD\uFFFD\x1fn=s:007");
}

TEST(OutputModeTest, TsvListAndLine) {
  struct Case {
    OutputMode mode;
    bool headers;
    std::string text;
  };
  const Case cases[] = {
      {OutputMode::kTsv, true, "name\tnote\tn\nZoë\tsay \"hi\", then\t-12\n\ta|b\t0\n東京\t\t7\n"},
      {OutputMode::kTsv, false, "Zoë\tsay \"hi\", then\t-12\n\ta|b\t0\n東京\t\t7\n"},
      {OutputMode::kList, true, "name|note|n\nZoë|say \"hi\", then|-12\n|a|b|0\n東京||7\n"},
      {OutputMode::kList, false, "Zoë|say \"hi\", then|-12\n|a|b|0\n東京||7\n"},
      {OutputMode::kCsv, false,
       "Zoë,\"say \"\"hi\"\", then\",-12\r\n\"\",a|b,0\r\n東京,\"\",7\r\n"},
      {OutputMode::kLine, true,
       "name = Zoë\nnote = say \"hi\", then\n   n = -12\n\n"
       "name = \nnote = a|b\n   n = 0\n\n"
       "name = 東京\nnote = \n   n = 7\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatted(awkward(), c.mode, c.headers), c.text) << outputModeName(c.mode);
  }
  const Relation escaped = makeRelation("r", {{"t", "VARCHAR(9)"}}, {{"a\tb\\c\nd"}});
  EXPECT_EQ(formatted(escaped, OutputMode::kTsv), "t\na\\tb\\\\c\\nd\n");
  // The header setting is for the delimited modes only.
  EXPECT_EQ(formatted(awkward(), OutputMode::kTable, false),
            formatted(awkward(), OutputMode::kTable, true));
}

TEST(OutputModeTest, InvalidUtf8BytesTakeOneColumnEach) {
  // A stray continuation byte, a sequence cut short and an overlong form:
  // one column per byte, so the next column stays in line.
  const Relation r =
      makeRelation("r", {{"t", "VARCHAR(9)"}, {"n", "INTEGER"}},
                   {{"\x80", "1"}, {"\xe6\x9d", "2"}, {"\xc0\xaf", "3"}, {"üx", "4"}});
  EXPECT_EQ(formatted(r, OutputMode::kTable),
            " t  | n\n"
            "----+---\n"
            " \x80  | 1\n"
            " \xe6\x9d | 2\n"
            " \xc0\xaf | 3\n"
            " üx | 4\n"
            "(4 rows)\n");
}

TEST(OutputModeTest, PiecesMakeTheWholeTextAndCanStopIt) {
  Tuples many;
  for (int i = 0; i < 20000; ++i) many.push_back(kTuples[static_cast<std::size_t>(i % 3)]);
  const Relation large = awkward(many);
  for (OutputMode mode : {OutputMode::kBox, OutputMode::kCsv, OutputMode::kJson}) {
    const OutputSettings settings{mode, true};
    std::string whole;
    formatRelation(large, settings, whole);
    std::string joined;
    int pieces = 0;
    std::string buffer;
    EXPECT_TRUE(formatRelation(large, settings, buffer, [&](std::string& piece) {
      joined += piece;
      piece.clear();
      ++pieces;
      return true;
    }));
    EXPECT_EQ(joined, whole) << outputModeName(mode);
    EXPECT_GT(pieces, 2) << outputModeName(mode);
    EXPECT_TRUE(buffer.empty());

    pieces = 0;
    EXPECT_FALSE(formatRelation(large, settings, buffer, [&](std::string&) {
      ++pieces;
      return false;
    }));
    EXPECT_EQ(pieces, 1) << outputModeName(mode);
  }
}

}  // namespace
}  // namespace minidb
