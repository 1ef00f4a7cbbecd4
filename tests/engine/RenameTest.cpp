/*
 * Checks renaming, which changes the given relation in place or, when the lists do not fit, leaves
 * it alone and prints a message. Each case describes attributes, the old and new name lists, and
 * the names and output expected afterwards. The loop builds a relation from it, renames, and
 * compares both the output and the whole relation.
 */
#include <gtest/gtest.h>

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
using testing::Tuples;
using Names = std::vector<std::string>;

// The counts compared are those of the two name lists, not the relation's: two old names with one
// new name give this message.
constexpr const char* kCountsDiffer = "FAILURE TO RENAME: number of attributes do not match.\n";
// One old and one new name for three attributes give this one, as the old names must list every
// attribute.
constexpr const char* kNotTheAttributes =
    "FAILURE TO RENAME: the attributes to be renamed do not exist in the relation.\n";

// `columns` with the names `names`, types and key flags kept.
std::vector<Column> renamed(std::vector<Column> columns, const Names& names) {
  // Indexes without a check, so `names` needs at least one entry per column.
  for (std::size_t k = 0; k < columns.size(); ++k) columns[k].name = names[k];
  return columns;
}

TEST(RenameTest, GivesAttributeIItsNewNameOrRefusesWithAMessage) {
  struct Case {
    Names attributes;
    Names oldNames;
    Names newNames;
    Names expected;
    std::string output;
  };
  // Old names are matched by position and exact case, so the right names in another order are
  // refused. New names apply all at once: in the swap, a becomes b and b becomes a, where renaming
  // one after the other by name could hit the same attribute twice. Duplicate and empty names are
  // accepted.
  const Case cases[] = {
      {{"Breakfast", "Lunch", "Dinner"},
       {"Breakfast", "Lunch", "Dinner"},
       {"B", "L", "D"},
       {"B", "L", "D"},
       ""},
      {{"Breakfast", "Lunch", "Dinner"},
       {"Breakfast", "Lunch", "Dinner"},
       {"Breakfast", "Lunch", "Dinner"},
       {"Breakfast", "Lunch", "Dinner"},
       ""},
      {{"a", "b"}, {"a", "b"}, {"b", "a"}, {"b", "a"}, ""},  // a swap
      {{"a", "b"}, {"a", "b"}, {"b", "c"}, {"b", "c"}, ""},  // a chain
      {{"a", "a"}, {"a", "a"}, {"x", "y"}, {"x", "y"}, ""},
      {{"a", "b"}, {"a", "b"}, {"", "b"}, {"", "b"}, ""},
      {{}, {}, {}, {}, ""},
      {{"Breakfast", "Lunch", "Dinner"},
       {"Breakfast", "Lunch"},
       {"B"},
       {"Breakfast", "Lunch", "Dinner"},
       kCountsDiffer},
      {{"Breakfast", "Lunch", "Dinner"},
       {"Breakfast"},
       {"B"},
       {"Breakfast", "Lunch", "Dinner"},
       kNotTheAttributes},
      {{"Breakfast", "Lunch", "Dinner"},
       {"Lunch", "Breakfast", "Dinner"},
       {"L", "B", "D"},
       {"Breakfast", "Lunch", "Dinner"},
       kNotTheAttributes},
      {{"Breakfast", "Lunch", "Dinner"},
       {"breakfast", "Lunch", "Dinner"},
       {"B", "L", "D"},
       {"Breakfast", "Lunch", "Dinner"},
       kNotTheAttributes},
      {{"a", "b"}, {}, {}, {"a", "b"}, kNotTheAttributes},
  };
  DBEngine engine;
  for (const Case& c : cases) {
    std::vector<Column> columns;
    Tuples tuples = {{}, {}};
    for (std::size_t k = 0; k < c.attributes.size(); ++k) {
      // Each attribute gets its own type and cells, and only the first is a key, so a rename that
      // moved columns instead of relabelling them would show.
      columns.push_back({c.attributes[k], "TYPE" + std::to_string(k), k == 0});
      tuples[0].push_back("first" + std::to_string(k));
      tuples[1].push_back("second" + std::to_string(k));
    }
    if (columns.empty()) tuples.clear();
    Relation relation = makeRelation("Meals", columns, tuples);
    CapturedOutput output;
    engine.rename(relation, c.oldNames, c.newNames);
    EXPECT_EQ(output.text(), c.output) << ::testing::PrintToString(c.newNames);
    // Refused cases list the original names as expected, so this one comparison also proves that a
    // refusal changed nothing.
    EXPECT_EQ(contentsOf(relation), contentsOf("Meals", renamed(columns, c.expected), tuples))
        << ::testing::PrintToString(c.newNames);
  }
}

}  // namespace
}  // namespace minidb
