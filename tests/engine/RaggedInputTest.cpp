// Relations whose attributes hold different numbers of cells: the algebra
// reads tuples 0 .. getTupleCount() - 1 (the first attribute's cell count),
// a missing cell as the empty string, and builds well-formed results.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using testing::CapturedOutput;
using testing::Column;
using testing::contentsOf;
using testing::makeRelation;

// Builds one attribute by itself, because makeRelation gives every attribute one cell per tuple
// and so cannot make columns of unequal length.
Attribute column(const std::string& name, bool key, const std::vector<std::string>& cells) {
  Attribute attribute(name, "TEXT", key);
  for (const std::string& cell : cells) attribute.addCell(cell);
  return attribute;
}

// Reads as the tuples (1, x, p), (2, "", q), (3, "", r); "s" is in no tuple.
Relation ragged() {
  // The first attribute's three cells set the tuple count. "b" is then two cells short and "c" has
  // one too many.
  return Relation("Ragged", {column("a", true, {"1", "2", "3"}), column("b", false, {"x"}),
                             column("c", false, {"p", "q", "r", "s"})});
}

// Reads as the one tuple (1, x).
Relation shortFirst() {
  // The reverse shape: the first attribute is the short one, so the "y" in "b" lies beyond the
  // only tuple.
  return Relation("Short", {column("a", true, {"1"}), column("b", false, {"x", "y"})});
}

// The types and key flags match those that column() is given in ragged(), since the comparison
// covers them too.
const std::vector<Column> kColumns = {{"a", "TEXT", true}, {"b"}, {"c"}};

// contentsOf records the cells of each attribute separately. A result that carried over a short or
// overlong column would therefore differ from the expected one, even if its tuples read the same.
TEST(RaggedInputTest, OperationsReadMissingCellsAsEmptyAndGiveWellFormedResults) {
  DBEngine engine;
  // Shares the tuple (3, "", r) with ragged(), where the empty cell is a missing one, and adds (4,
  // "", t). The set operations thus have to treat a missing cell and a stored empty one as equal.
  const Relation other = makeRelation("W", kColumns, {{"3", "", "r"}, {"4", "", "t"}});
  struct Case {
    std::string label;
    // Held as a function so that the operation runs inside the loop, while that case's output is
    // being captured.
    std::function<Relation()> run;
    testing::Contents expected;
  };
  // Selecting b = "" finds the tuples 2 and 3, whose "b" cells are missing. Selecting c = s finds
  // nothing, because "s" sits at index 3 and the tuples end at index 2.
  const Case cases[] = {
      {"select b = \"\"", [&] { return engine.selection("b", "", ragged()); },
       contentsOf("TEMP", kColumns, {{"2", "", "q"}, {"3", "", "r"}})},
      {"select c = s", [&] { return engine.selection("c", "s", ragged()); },
       contentsOf("TEMP", kColumns, {})},
      {"select a = 1", [&] { return engine.selection("a", "1", ragged()); },
       contentsOf("TEMP", kColumns, {{"1", "x", "p"}})},
      {"select short b = x", [&] { return engine.selection("b", "x", shortFirst()); },
       contentsOf("TEMP", {{"a", "TEXT", true}, {"b"}}, {{"1", "x"}})},
      {"select short b = y", [&] { return engine.selection("b", "y", shortFirst()); },
       contentsOf("TEMP", {{"a", "TEXT", true}, {"b"}}, {})},
      {"project c, b",
       [&] {
         // "c" comes first in the result and has four cells, yet three tuples are expected. The
         // count must come from the input's first attribute "a", although "a" is not projected;
         // otherwise "s" would turn into a tuple.
         return engine.projection({"c", "b"}, ragged());
       },
       contentsOf("Ragged Projection", {{"c"}, {"b"}}, {{"p", "x"}, {"q", ""}, {"r", ""}})},
      {"project short b", [&] { return engine.projection({"b"}, shortFirst()); },
       contentsOf("Short Projection", {{"b"}}, {{"x"}})},
      {"product",
       [&] { return engine.product("P", ragged(), Relation("Z", {column("z", false, {"z"})})); },
       contentsOf("P", {kColumns[0], kColumns[1], kColumns[2], {"z"}},
                  {{"1", "x", "p", "z"}, {"2", "", "q", "z"}, {"3", "", "r", "z"}})},
      {"union", [&] { return engine.setUnion(ragged(), other); },
       contentsOf("Ragged", kColumns,
                  {{"1", "x", "p"}, {"2", "", "q"}, {"3", "", "r"}, {"4", "", "t"}})},
      {"union adding nothing", [&] { return engine.setUnion(ragged(), ragged()); },
       contentsOf("Ragged", kColumns, {{"1", "x", "p"}, {"2", "", "q"}, {"3", "", "r"}})},
      {"union into a well-formed relation", [&] { return engine.setUnion(other, ragged()); },
       contentsOf("W", kColumns,
                  {{"3", "", "r"}, {"4", "", "t"}, {"1", "x", "p"}, {"2", "", "q"}})},
      {"difference", [&] { return engine.setDifference(ragged(), other); },
       contentsOf("Ragged", kColumns, {{"1", "x", "p"}, {"2", "", "q"}})},
      {"difference removing nothing",
       [&] { return engine.setDifference(ragged(), makeRelation("E", kColumns, {})); },
       contentsOf("Ragged", kColumns, {{"1", "x", "p"}, {"2", "", "q"}, {"3", "", "r"}})},
      {"intersection", [&] { return engine.setIntersection(ragged(), other); },
       contentsOf("Ragged", kColumns, {{"3", "", "r"}})},
  };
  for (const Case& c : cases) {
    CapturedOutput output;
    EXPECT_EQ(contentsOf(c.run()), c.expected) << c.label;
    EXPECT_EQ(output.text(), "") << c.label;
  }
}

}  // namespace
}  // namespace minidb
