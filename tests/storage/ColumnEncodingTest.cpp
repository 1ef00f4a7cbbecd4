// Every encoding a column may take, through the whole interface of Attribute
// and Relation: each step is run on the attribute and on a plain vector of
// optional strings (nothing for a NULL), and the two must agree after it.
// The contents are chosen to reach each encoding and to cross from one to
// another halfway.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/Attribute.h"
#include "storage/Relation.h"
#include "support/CapturedOutput.h"
#include "types/Real.h"

namespace minidb {
namespace {

using Cell = std::optional<std::string>;
using Cells = std::vector<Cell>;

// A column's content: the value of the i-th cell added (nothing: NULL), and
// the encoding its first 1000 cells call for.
struct Content {
  const char* name;
  std::function<Cell(std::uint64_t)> value;
  CellEncoding encoding;
};

// Spreads consecutive indexes over 0 to 1000002 in a fixed way, so that each run sees the same
// contents. For example, 1 gives 2654435761 % 1000003 = 427799.
std::uint64_t scramble(std::uint64_t i) { return (i * 2654435761U) % 1000003U; }

// The cast to a signed type comes before the subtraction, as an unsigned one would wrap around
// below zero. Results run from -500000 to 500002: index 0 gives "-500000" and index 1 gives
// "-72201".
std::string integer(std::uint64_t i) {
  return std::to_string(static_cast<long long>(scramble(i)) - 500000);
}

const Content kContents[] = {
    {"few words", [](std::uint64_t i) { return "w" + std::to_string(scramble(i) % 7); },
     CellEncoding::kDictionary},
    {"hundreds of words",
     [](std::uint64_t i) { return "word_" + std::to_string(scramble(i) % 700); },
     CellEncoding::kText},
    {"distinct texts", [](std::uint64_t i) { return "t" + std::to_string(scramble(i)) + "_x"; },
     CellEncoding::kText},
    {"empty and repeated",
     [](std::uint64_t i) { return i % 3 == 0 ? std::string() : std::string(i % 5, 'a'); },
     CellEncoding::kDictionary},
    // Few values at first, then only new ones: the dictionary outgrows its use.
    {"words, then distinct texts",
     [](std::uint64_t i) {
       // After 1100 cells there are 5 + 500 = 505 distinct values, still under half of the cells,
       // hence the dictionary expected at that point. Values drawn later are new ones and push the
       // share up.
       return i < 600 ? "w" + std::to_string(i % 5) : "late" + std::to_string(i);
     },
     CellEncoding::kDictionary},
    {"integers", [](std::uint64_t i) -> Cell { return integer(i); }, CellEncoding::kInteger},
    {"integers and NULLs", [](std::uint64_t i) { return i % 4 == 1 ? Cell() : integer(i); },
     CellEncoding::kInteger},
    // The 1100th cell is no integer in canonical form: the column turns to text.
    {"integers, then a text", [](std::uint64_t i) -> Cell { return i == 1100 ? "+7" : integer(i); },
     CellEncoding::kInteger},
    {"reals", [](std::uint64_t i) -> Cell { return std::to_string(scramble(i)) + ".25"; },
     CellEncoding::kReal},
    // Integers first, then reals: the integers become reals halfway.
    {"integers, then reals",
     [](std::uint64_t i) -> Cell {
       // The switch at 1200 lies beyond the first 1100 cells, so the encoding check still sees
       // integers; the reals arrive with the 500 cells added near the end of the test. Dividing by
       // a power of two keeps the doubles exact.
       return i < 1200 ? integer(i) : realText(-static_cast<double>(scramble(i)) / 1024);
     },
     CellEncoding::kInteger},
    {"reals and NULLs",
     [](std::uint64_t i) {
       return i % 3 == 0 ? Cell() : realText((static_cast<double>(i) + 0.5) * 1e25);
     },
     CellEncoding::kReal},
    {"words and NULLs",
     [](std::uint64_t i) { return i % 5 < 2 ? Cell() : "w" + std::to_string(i % 3); },
     CellEncoding::kDictionary},
    {"texts and NULLs",
     [](std::uint64_t i) { return i % 2 == 0 ? Cell() : "t" + std::to_string(scramble(i)); },
     CellEncoding::kText},
};

// Gives a NULL the text that getValues() gives it. The result cannot tell a NULL from an empty
// cell, which is why expectSame also compares isNull() row by row.
std::vector<std::string> texts(const Cells& cells) {
  std::vector<std::string> result;
  for (const Cell& cell : cells) result.push_back(cell.value_or(""));
  return result;
}

// Makes the same addition to the column and to its model, so that the two stay in step.
void add(Attribute& attribute, Cells& model, const Cell& cell) {
  if (cell) {
    attribute.addCell(*cell);
  } else {
    attribute.addNull();
  }
  model.push_back(cell);
}

// Compares the column with its model through each way of reading it. A failed ASSERT leaves only
// this helper, not the calling test, so `step` is needed to tell which comparison failed.
void expectSame(const Attribute& attribute, const Cells& model, const std::string& step) {
  ASSERT_EQ(attribute.getSize(), static_cast<int>(model.size())) << step;
  ASSERT_EQ(attribute.getValues(), texts(model)) << step;
  for (std::size_t row = 0; row < model.size(); ++row) {
    ASSERT_EQ(attribute.isNull(static_cast<int>(row)), !model[row]) << step << " row " << row;
  }
  // Samples at most seven rows, as these reads are repeated after many steps: 1100 cells give a
  // stride of 158 and rows 0, 158 and so on to 948. Adding 1 keeps the stride above zero for short
  // columns.
  for (std::size_t row = 0; row < model.size(); row += 1 + model.size() / 7) {
    ASSERT_EQ(attribute.cellView(static_cast<int>(row)), model[row].value_or("")) << step;
    ASSERT_EQ(attribute[static_cast<int>(row)], model[row].value_or("")) << step;
  }
  // Just outside either end a read gives empty text, and the position does not count as NULL.
  ASSERT_EQ(attribute[-1], "") << step;
  ASSERT_EQ(attribute.cellView(static_cast<int>(model.size())), "") << step;
  ASSERT_FALSE(attribute.isNull(-1)) << step;
  ASSERT_FALSE(attribute.isNull(static_cast<int>(model.size()))) << step;
}

// The header repeats the name "c" and type "T" that the test gives its column. A NULL prints as an
// empty line, just like an empty cell.
std::string displayed(const Cells& cells) {
  std::string text = "-------------\nc\nT\n\n";
  for (const Cell& cell : cells) text += cell.value_or("") + "\n";
  return text + "-------------\n";
}

TEST(ColumnEncoding, EveryStepAgreesWithAPlainVector) {
  for (const Content& content : kContents) {
    SCOPED_TRACE(content.name);
    std::uint64_t next = 0;
    // Each call uses up one index, so the order of the calls below decides which value each step
    // gets.
    const auto value = [&] { return content.value(next++); };
    Attribute attribute("c", "T", false);
    Cells model;
    for (int i = 0; i < 1100; ++i) add(attribute, model, value());
    EXPECT_EQ(attribute.columnCells().encoding(), content.encoding);
    expectSame(attribute, model, "addCell");

    // A copy changed on either side leaves the other as it was.
    Attribute copy = attribute;
    Cells copyModel = model;
    // This draws index 1100, after 0 to 1099 filled the column. For "integers, then a text" it is
    // "+7", so it is the copy that meets the misfit while the attribute keeps its integers; later
    // appends from the copy then mix the two. Where the draw is a NULL, "x" stands in, since
    // setCell takes a text.
    copy.setCell(3, value().value_or("x"));
    copyModel[3] = copy[3];
    copy.setNull(6);
    copyModel[6].reset();
    // From here the attribute's rows are one behind the copy's: its row 0 is the copy's row 1.
    attribute.removeCell(0);
    model.erase(model.begin());
    expectSame(copy, copyModel, "copy after setCell");
    expectSame(attribute, model, "source after removeCell");
    Attribute other = copy;
    other.setNulls({0, 2, 2, 1, -1, 5000});
    expectSame(copy, copyModel, "copy after its copy's setNulls");

    const std::string repeated = value().value_or("r");
    attribute.addRepeatedCell(repeated, 4);
    model.insert(model.end(), 4, repeated);
    // The view points at a cell of the column that is growing, so the append must cope with its
    // own storage moving. A NULL read this way comes back as an empty cell, as the model's
    // value_or("") says.
    attribute.addRepeatedCell(attribute.cellView(1), 2);
    model.insert(model.end(), 2, model[1].value_or(""));
    // Taking the cell from a source column keeps a NULL: row 6 was set to NULL above, so three
    // NULLs are appended. Row 5000 is beyond the copy's 1100 cells and gives an empty cell that is
    // not NULL.
    attribute.addRepeatedCell(copy, 6, 3);
    attribute.addRepeatedCell(copy, 4, 2);
    attribute.addRepeatedCell(copy, 5000, 1);
    model.insert(model.end(), 3, copyModel[6]);
    model.insert(model.end(), 2, copyModel[4]);
    model.push_back("");
    expectSame(attribute, model, "addRepeatedCell");

    attribute.addCells(copy, 5);
    model.insert(model.end(), copyModel.begin(), copyModel.begin() + 5);
    attribute.addCells(attribute, 3);
    // The head is copied out first because a vector must not insert a range of its own elements
    // into itself.
    const Cells head(model.begin(), model.begin() + 3);
    model.insert(model.end(), head.begin(), head.end());
    expectSame(attribute, model, "addCells of a count");

    // Rows may repeat and come in any order. The two outside the copy, -1 and 5000, each add an
    // empty cell, not a NULL.
    const std::vector<int> rows = {7, 2, 2, -1, 5000, 40, 999};
    attribute.addCells(copy, rows);
    for (int row : rows) {
      model.push_back(row >= 0 && row < static_cast<int>(copyModel.size()) ? copyModel[row]
                                                                           : Cell(""));
    }
    expectSame(attribute, model, "addCells at rows");

    const std::string set = value().value_or("s");
    // Positions are taken in ascending order: one that does not come after the largest before it
    // is passed over. Here the second 9 and the 3 have no effect, and neither do -2 and 100000,
    // which are outside the column. The model therefore changes only rows 1, 4, 9 and 500.
    const std::vector<int> targets = {1, 4, 9, 9, 3, 500, -2, 100000};
    attribute.setCells(targets, set);
    for (int row : {1, 4, 9, 500}) model[static_cast<std::size_t>(row)] = set;
    attribute.setCell(2, attribute[7]);
    model[2] = model[7].value_or("");
    attribute.setCell(-1, "never");
    // The same rule skips 11, which follows 12, and -3 is outside the column.
    attribute.setNulls({10, 12, 11, 700, -3});
    for (int row : {10, 12, 700}) model[static_cast<std::size_t>(row)].reset();
    // One past the last cell: nothing may change, and no cell may be added.
    attribute.setNull(static_cast<int>(model.size()));
    expectSame(attribute, model, "setCells");

    attribute.removeCells({0, 5, 5, 3, 8, 600, 100000});
    // The positions mean rows as they were before the call, so the model erases from the back;
    // erasing row 0 first would shift the rest. Row 3 stays, as it follows 5 in the list.
    for (int row : {600, 8, 5, 0}) model.erase(model.begin() + row);
    expectSame(attribute, model, "removeCells");

    // These are indexes 1103 to 1602, since three single draws came after the first 1100. They
    // take "integers, then reals" over its switch at 1200.
    for (int i = 0; i < 500; ++i) add(attribute, model, value());
    expectSame(attribute, model, "addCell after the changes");
    expectSame(copy, copyModel, "the copy throughout");

    testing::CapturedOutput output;
    attribute.display();
    EXPECT_EQ(output.take(), displayed(model));

    // Clearing must drop the NULL marks along with the cells, or the first cell added afterwards
    // could read as NULL.
    attribute.clearAllValues();
    expectSame(attribute, {}, "clearAllValues");
    attribute.addCell("again");
    expectSame(attribute, {"again"}, "addCell after clearAllValues");
    attribute.addNull();
    expectSame(attribute, {"again", std::nullopt}, "addNull after clearAllValues");
  }
}

TEST(ColumnEncoding, AColumnChangesEncodingAsItsContentCallsFor) {
  Attribute attribute("c", "T", false);
  Cells model;
  const auto add = [&](const std::string& cell) {
    attribute.addCell(cell);
    model.push_back(cell);
  };
  // 65536 distinct values, each three times in a row: codes of two bytes.
  for (int i = 0; i < 3 * 65536; ++i) add("v" + std::to_string(i / 3));
  EXPECT_EQ(attribute.columnCells().encoding(), CellEncoding::kDictionary);
  // Codes 0 to 65535 just fill two bytes. The values are a third of the cells, so the column is
  // still worth a dictionary.
  EXPECT_EQ(attribute.columnCells().codeWidth(), 2U);
  // Kept from before the codes widen, to show that widening one column leaves a copy at its old
  // width.
  const Attribute twoBytes = attribute;
  add("the 65537th");
  EXPECT_EQ(attribute.columnCells().codeWidth(), 4U);
  expectSame(attribute, model, "the 65537th value");
  EXPECT_EQ(twoBytes.columnCells().codeWidth(), 2U);
  EXPECT_EQ(twoBytes.getSize(), 3 * 65536);
  EXPECT_EQ(twoBytes[3 * 65536 - 1], "v65535");

  // Distinct values beyond half the cells: the column turns to text.
  for (int i = 0; i < 300000; ++i) add("new" + std::to_string(i));
  // There were 65537 distinct values in 196609 cells. After 65536 new ones the count is 131073 of
  // 262145, the first time it exceeds half, so 300000 additions go well past the limit.
  EXPECT_EQ(attribute.columnCells().encoding(), CellEncoding::kText);
  expectSame(attribute, model, "turned to text");
  EXPECT_EQ(twoBytes[0], "v0");
}

TEST(ColumnEncoding, ANumericColumnLeavesItsEncodingForTheFirstCellThatDoesNotFit) {
  // Each step appends `cell` (after making room as stated) to a column of
  // 2000 integers, the bigger of them beyond a double's exact range when
  // `big`; the column then holds `encoding`.
  struct Step {
    const char* name;
    bool big;
    // May be empty. The loop tests it before the call, because calling an empty std::function
    // throws.
    std::function<void(Attribute&)> change;
    Cell cell;
    CellEncoding encoding;
  };
  // The pairs show what decides the outcome. The smallest 64-bit integer still fits, while "007"
  // would not come back as written if kept as a number. makeRoomFor is told the cell and can keep
  // the integers, but makeRoom is not, so even "12" then ends up in a text column.
  const Step steps[] = {
      {"another integer", false, {}, "-9223372036854775808", CellEncoding::kInteger},
      {"a NULL", false, {}, std::nullopt, CellEncoding::kInteger},
      {"a real", false, {}, "0.125", CellEncoding::kReal},
      {"a real, the integers inexact as doubles", true, {}, "0.125", CellEncoding::kText},
      {"an integer not in canonical form", false, {}, "007", CellEncoding::kText},
      {"room made for a fitting cell", false, [](Attribute& column) { column.makeRoomFor("12"); },
       "12", CellEncoding::kInteger},
      {"room made for a cell that does not fit", false,
       [](Attribute& column) { column.makeRoomFor("x"); }, "x", CellEncoding::kText},
      {"room made for any cell", false, [](Attribute& column) { column.makeRoom(1); }, "12",
       CellEncoding::kText},
      {"room made for NULLs", false, [](Attribute& column) { column.makeRoomForNulls(2); },
       std::nullopt, CellEncoding::kInteger},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Attribute column("c", "T", false);
    Cells model;
    for (int i = 0; i < 2000; ++i) {
      // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold. Turning
      // such cells into reals would change their text, so a real arriving later has to turn the
      // column to text instead.
      add(column, model, step.big ? std::to_string(9007199254740993LL + i) : integer(i));
    }
    ASSERT_EQ(column.columnCells().encoding(), CellEncoding::kInteger);
    const Attribute before = column;
    if (step.change) step.change(column);
    add(column, model, step.cell);
    EXPECT_EQ(column.columnCells().encoding(), step.encoding);
    expectSame(column, model, step.name);
    EXPECT_EQ(before.columnCells().encoding(), CellEncoding::kInteger);
    // Without the appended cell, the model is again what the copy held before the step.
    model.pop_back();
    expectSame(before, model, "the copy before");
  }
}

TEST(ColumnEncoding, RelationsAgreeWithTuplesOfStrings) {
  for (const Content& content : kContents) {
    SCOPED_TRACE(content.name);
    Relation relation("r", {Attribute("a", "T", false), Attribute("b", "T", true)});
    std::vector<std::vector<std::string>> model;
    for (std::uint64_t i = 0; i < 800; ++i) {
      // A tuple holds plain strings, so NULLs go in as empty cells. The second column reads other
      // indexes, so that the two columns differ and a mix-up between them would show.
      const std::vector<std::string> tuple = {content.value(i).value_or(""),
                                              content.value(i * 3 + 1).value_or("")};
      relation.insertTuple(tuple);
      model.push_back(tuple);
    }
    Relation copy = relation;
    relation.insertFromRelation(copy);
    // Copied out first, since the model cannot insert its own elements into itself.
    const std::vector<std::vector<std::string>> copied = model;
    model.insert(model.end(), copied.begin(), copied.end());
    relation.removeTuple(5);
    model.erase(model.begin() + 5);
    copy.removeTuple(0);
    ASSERT_EQ(relation.getTupleCount(), static_cast<int>(model.size()));
    // 800 tuples doubled, less one, make 1599; every 37th is compared, which takes in rows on both
    // sides of the join.
    for (int row = 0; row < relation.getTupleCount(); row += 37) {
      ASSERT_EQ(relation.getTuple(row), model[static_cast<std::size_t>(row)]) << row;
    }
    EXPECT_EQ(copy.getTupleCount(), 799);
    // The copy lost its first tuple. model[1] is still the original second one, as only row 5 was
    // erased from the model.
    EXPECT_EQ(copy.getTuple(0), model[1]);
    EXPECT_EQ(relation.getTuple(relation.getTupleCount()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace minidb
