/*
 * Checks a column of text cells through its public calls: what a fresh one reads as, how cells
 * come and go, what display() prints, and how copies and moves behave. Tests that need cells fill
 * a column with column() and compare getValues() with a written-out list, so a change to the wrong
 * cell shows as well as a missing one. A CapturedOutput has to exist before display() runs,
 * because it collects the printed text.
 */
#include "storage/Attribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using Cells = std::vector<std::string>;

// Sets the key flag to true, unlike a default-constructed attribute, so that a lost flag can be
// noticed.
Attribute column(const Cells& cells, std::string name = "Breakfast") {
  Attribute attribute(std::move(name), "VARCHAR(20)", true);
  for (const std::string& cell : cells) attribute.addCell(cell);
  return attribute;
}

TEST(Attribute, StartsEmpty) {
  Attribute attribute;
  EXPECT_EQ(attribute.getName(), "");
  EXPECT_EQ(attribute.getType(), "");
  EXPECT_FALSE(attribute.isKey());
  EXPECT_EQ(attribute.getSize(), 0);
  EXPECT_EQ(attribute.getValues(), Cells{});

  testing::CapturedOutput output;
  attribute.display();
  EXPECT_EQ(output.text(), "-------------\n\n\n\n-------------\n");
}

TEST(Attribute, DisplaysNameTypeAndEveryCell) {
  Attribute attribute = column({"Pancakes", "", "Eggs"});
  testing::CapturedOutput output;
  attribute.display();
  // The key flag is not shown; an empty cell is an empty line.
  EXPECT_EQ(output.text(),
            "-------------\nBreakfast\nVARCHAR(20)\n\nPancakes\n\nEggs\n-------------\n");
}

TEST(Attribute, AddsRemovesAndClearsCells) {
  Attribute attribute = column({"Pancakes", "Bacon", "Eggs"});
  // Later cells move up: after this "Eggs" is at position 1, which the next removal relies on.
  attribute.removeCell(0);
  EXPECT_EQ(attribute.getValues(), (Cells{"Bacon", "Eggs"}));
  EXPECT_EQ(attribute.getSize(), 2);
  attribute.removeCell(1);
  EXPECT_EQ(attribute.getValues(), Cells{"Bacon"});

  attribute.clearAllValues();
  EXPECT_EQ(attribute.getSize(), 0);
  EXPECT_EQ(attribute.getValues(), Cells{});
  // An empty cell counts as a cell. Reading position 0 would give "" even without it, so the size
  // is what proves it was added.
  attribute.addCell("");
  EXPECT_EQ(attribute.getSize(), 1);
  EXPECT_EQ(attribute[0], "");

  // Name, type and key flag outlive every change of the cells.
  EXPECT_EQ(attribute.getName(), "Breakfast");
  EXPECT_EQ(attribute.getType(), "VARCHAR(20)");
  EXPECT_TRUE(attribute.isKey());
}

TEST(Attribute, PositionsOutsideTheCellsReadEmptyAndChangeNothing) {
  Attribute attribute = column({"Pancakes", "Bacon"});
  // With two cells, -1 and 2 lie just outside either end; the other two are far enough out to
  // expose arithmetic on an unchecked position.
  for (int index : {-1, 2, 1 << 30, -(1 << 30)}) {
    EXPECT_EQ(attribute[index], "") << index;
    attribute.removeCell(index);
    EXPECT_EQ(attribute.getValues(), (Cells{"Pancakes", "Bacon"})) << index;
  }
  EXPECT_EQ(attribute[1], "Bacon");
}

// Copies share their cells until one of them changes; every change below
// must stay with the copy it was made on.
TEST(Attribute, CopiesAreIndependent) {
  // The lambdas in the table capture nothing, which lets them convert to the plain function
  // pointer.
  struct Change {
    const char* what;
    void (*apply)(Attribute&);
    Cells cellsAfter;
  };
  const Change changes[] = {
      {"addCell", [](Attribute& a) { a.addCell("Toast"); }, {"Pancakes", "Bacon", "Toast"}},
      {"removeCell", [](Attribute& a) { a.removeCell(0); }, {"Bacon"}},
      {"clearAllValues", [](Attribute& a) { a.clearAllValues(); }, {}},
      {"reserveCells", [](Attribute& a) { a.reserveCells(100); }, {"Pancakes", "Bacon"}},
      {"setName", [](Attribute& a) { a.setName("Brunch"); }, {"Pancakes", "Bacon"}},
  };
  const Cells original{"Pancakes", "Bacon"};
  for (const Change& change : changes) {
    Attribute source = column(original);
    Attribute copy = source;
    change.apply(copy);
    EXPECT_EQ(copy.getValues(), change.cellsAfter) << change.what;
    EXPECT_EQ(source.getValues(), original) << change.what;
    // For setName the cells are equal on both sides, so this check is the one that would catch a
    // name shared with the copy.
    EXPECT_EQ(source.getName(), "Breakfast") << change.what;

    // The roles swap: now the source changes while a fresh copy looks on. The source still has its
    // original cells, so the same cellsAfter applies.
    Attribute other = source;
    change.apply(source);
    EXPECT_EQ(source.getValues(), change.cellsAfter) << change.what;
    EXPECT_EQ(other.getValues(), original) << change.what;
    EXPECT_EQ(copy.getValues(), change.cellsAfter) << change.what;
  }
}

TEST(Attribute, AssignedAndMovedFromAttributesStayUsable) {
  Attribute source = column({"Pancakes"});
  Attribute target = column({"Steak", "Fajitas"}, "Dinner");
  target = source;
  source.addCell("Bacon");
  EXPECT_EQ(target.getValues(), Cells{"Pancakes"});

  Attribute moved = std::move(source);
  EXPECT_EQ(moved.getValues(), (Cells{"Pancakes", "Bacon"}));
  // A moved-from attribute reads as having no cells and may be refilled.
  EXPECT_EQ(source.getSize(), 0);  // NOLINT(bugprone-use-after-move)
  source.addCell("Eggs");
  EXPECT_EQ(source.getValues(), Cells{"Eggs"});
}

}  // namespace
}  // namespace minidb
