/*
 * Checks a table built from attributes: inserting and removing tuples, finding and renaming
 * attributes, and copying. Refused operations are recognised by the message they print, so the
 * RelationTest fixture captures output throughout each test, and an empty capture shows that a
 * call succeeded or failed silently. After a refusal the tests also look at the tuples or names,
 * which must be as before. The later tests aim at look-ups by name, which must stay right when an
 * attribute is renamed through a pointer the relation handed out.
 */
#include "storage/Relation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using Cells = std::vector<std::string>;
using Names = std::vector<std::string>;

// The messages are compared as a whole, so extra text, a line break or a second message would fail
// the test.
constexpr const char* kSizesDoNotMatch = "Failure to insert: the sizes do not match.";
constexpr const char* kAttributesDoNotMatch = "Failure to insert: the attributes do not match.";
constexpr const char* kOutOfBounds = "Failure to delete: the requested index is out of bounds.";
constexpr const char* kNoSuchAttribute =
    "Failure to return: the requested attribute does not exist.";

// Nothing ties the number of cells to that of other columns, which lets a test build a relation
// whose attributes differ in length.
Attribute column(std::string name, const Cells& cells, std::string type = "VARCHAR(20)") {
  Attribute attribute(std::move(name), std::move(type), false);
  for (const std::string& cell : cells) attribute.addCell(cell);
  return attribute;
}

// Every tuple of a relation, in order.
std::vector<Cells> tuples(const Relation& relation) {
  std::vector<Cells> all;
  for (int i = 0; i < relation.getTupleCount(); ++i) all.push_back(relation.getTuple(i));
  return all;
}

// Three attributes, three tuples.
Relation moarFood() {
  return Relation("MoarFood", {column("Breakfast", {"Pancakes", "Bacon", "Eggs"}),
                               column("Lunch", {"Turkey Sandwich", "Pasta Salad", "Taco"}),
                               column("Dinner", {"Steak", "Fajitas", "Spaghetti"})});
}

// The capture is a member, so it is in place before the test body starts. output() hands over what
// was printed since the last call; the loops rely on this to see one message per refusal.
class RelationTest : public ::testing::Test {
 protected:
  std::string output() { return captured.take(); }
  testing::CapturedOutput captured;
};

TEST_F(RelationTest, WithoutAttributesHasNoTuples) {
  Relation relation("Empty");
  EXPECT_EQ(relation.getSize(), 0);
  EXPECT_EQ(relation.getTupleCount(), 0);
  EXPECT_EQ(relation.getAttributeNames(), Names{});
  EXPECT_EQ(relation.getTuple(0), Cells{});
  // An empty tuple matches a relation with no attributes, so there is no message: the output
  // checked below holds only what display() prints.
  relation.insertTuple({});
  EXPECT_EQ(relation.getSize(), 0);
  relation.display();
  EXPECT_EQ(output(), "--------------------------\nEmpty\n--------------------------\n");

  relation.insertAttributes({column("a", {}), column("b", {})});
  EXPECT_EQ(relation.getSize(), 2);
  EXPECT_EQ(relation.getAttributeNames(), (Names{"a", "b"}));
}

TEST_F(RelationTest, InsertsTuplesOfTheRightLengthOnly) {
  Relation relation = moarFood();
  relation.insertTuple({"Toast", "Soup", "Curry"});
  EXPECT_EQ(output(), "");
  EXPECT_EQ(relation.getTuple(3), (Cells{"Toast", "Soup", "Curry"}));

  for (const Cells& wrong : {Cells{"Toast", "Soup"}, Cells{"a", "b", "c", "d"}, Cells{}}) {
    relation.insertTuple(wrong);
    EXPECT_EQ(output(), kSizesDoNotMatch) << wrong.size();
    EXPECT_EQ(relation.getTupleCount(), 4) << wrong.size();
    // Each attribute is checked on its own, because the tuple count comes from the first one and
    // would not show a tuple that was inserted only in part.
    for (const Attribute& attribute : relation.attributeList()) EXPECT_EQ(attribute.getSize(), 4);
  }
}

TEST_F(RelationTest, RemovesTuplesWithinTheTupleCount) {
  Relation relation = moarFood();
  relation.removeTuple(0);
  EXPECT_EQ(tuples(relation), (std::vector<Cells>{{"Bacon", "Pasta Salad", "Fajitas"},
                                                  {"Eggs", "Taco", "Spaghetti"}}));
  // The bound is the tuple count (now 2), not the attribute count (3).
  for (int index : {2, 3, -1}) {
    relation.removeTuple(index);
    EXPECT_EQ(output(), kOutOfBounds) << index;
    EXPECT_EQ(relation.getTupleCount(), 2) << index;
  }
  // The same bound from the inside: with two tuples left, position 1 is the last valid one.
  relation.removeTuple(1);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(tuples(relation), (std::vector<Cells>{{"Bacon", "Pasta Salad", "Fajitas"}}));
}

TEST_F(RelationTest, InsertsTheTuplesOfARelationWithTheSameAttributeNames) {
  Relation relation("t", {column("a", {"1"}), column("b", {"2"})});
  // Types are not compared.
  relation.insertFromRelation(Relation("u", {column("a", {"3"}, "INTEGER"), column("b", {"4"})}));
  EXPECT_EQ(output(), "");
  EXPECT_EQ(tuples(relation), (std::vector<Cells>{{"1", "2"}, {"3", "4"}}));

  // A relation given itself doubles its tuples.
  relation.insertFromRelation(relation);
  // The rows to copy must be settled before the first is appended; otherwise the relation would go
  // on reading the tuples it had just added.
  EXPECT_EQ(tuples(relation), (std::vector<Cells>{{"1", "2"}, {"3", "4"}, {"1", "2"}, {"3", "4"}}));

  struct Refusal {
    Relation other;
    const char* message;
  };
  // The number of attributes is compared first, then the names position by position: the same
  // names in another order are refused, and so is "B" for "b".
  const Refusal refusals[] = {
      {Relation("u", {column("a", {"5"})}), kSizesDoNotMatch},
      {Relation("u", {column("b", {"5"}), column("a", {"6"})}), kAttributesDoNotMatch},
      {Relation("u", {column("a", {"5"}), column("B", {"6"})}), kAttributesDoNotMatch},
  };
  for (const Refusal& refusal : refusals) {
    relation.insertFromRelation(refusal.other);
    EXPECT_EQ(output(), refusal.message) << refusal.other.getAttributeNames()[0];
    EXPECT_EQ(relation.getTupleCount(), 4);
  }
}

TEST_F(RelationTest, LooksAttributesUpByExactName) {
  // Two attributes share the name "id", so that the tests below can tell which one a look-up
  // picks.
  Relation relation("t", {column("id", {"1"}), column("id", {"2"}), column("name", {"x"})});
  Attribute* found = relation.getAttributeByName("id");
  ASSERT_NE(found, nullptr);
  // It is the relation's own attribute, the first of that name.
  found->addCell("3");
  found->setName("key");
  EXPECT_EQ(relation.getAttributeNames(), (Names{"key", "id", "name"}));
  // The cell added through the pointer is in the relation, which a pointer to a copy would not
  // achieve.
  EXPECT_EQ(relation[0].getValues(), (Cells{"1", "3"}));
  EXPECT_EQ(output(), "");

  // Near misses: another case, a prefix, a trailing space and the empty name.
  for (const char* missing : {"ID", "nam", "name ", ""}) {
    EXPECT_EQ(relation.getAttributeByName(missing), nullptr) << missing;
    EXPECT_EQ(output(), kNoSuchAttribute) << missing;
  }
  const Relation& constant = relation;
  EXPECT_EQ(constant.getAttributeByName("name"), &relation.attributeList()[2]);
}

TEST_F(RelationTest, FindsAttributesSilentlyAndTheFoundOneOutlivesChangesToCells) {
  Relation relation("t",
                    {column("id", {"1", "2"}), column("id", {"3", "4"}), column("n", {"x", "y"})});
  Attribute* found = relation.findAttribute("id");
  // The address is compared, not the content, to show that the look-up gives the attribute held in
  // the list and no copy of it.
  EXPECT_EQ(found, &relation.attributeList()[0]);
  EXPECT_EQ(relation.getAttributeByName("id"), found);
  const Relation& constant = relation;
  EXPECT_EQ(constant.findAttribute("n"), &relation.attributeList()[2]);
  for (const char* missing : {"ID", "nam", "n ", ""}) {
    EXPECT_EQ(relation.findAttribute(missing), nullptr) << missing;
    EXPECT_EQ(constant.findAttribute(missing), nullptr) << missing;
  }
  // This is the difference from getAttributeByName, which prints a message when the name is
  // missing.
  EXPECT_EQ(output(), "");

  // The changes that keep the attribute list's shape keep the pointer.
  for (int i = 0; i < 100; ++i) relation.insertTuple({"5", "6", "z"});
  relation.insertFromRelation(relation);
  relation.removeTuple(0);
  relation.renameAttribute("id", "key");
  EXPECT_EQ(output(), "");
  EXPECT_EQ(found->getName(), "key");
  // 2 cells plus 100 inserted make 102, doubled by the self-insert to 204, less the removed one:
  // 203. The removed tuple was the first, so the cell now in front is "2".
  EXPECT_EQ(found->getSize(), 203);
  EXPECT_EQ(found->cellView(0), "2");
  EXPECT_EQ(relation.findAttribute("key"), found);
}

// Enough attributes that look-ups go through the index: n0 .. n11, with
// "d" twice, at 4 and 9.
Relation wideRelation() {
  std::vector<Attribute> columns;
  for (int k = 0; k < 12; ++k) {
    // Each attribute's only cell is its own position as text.
    columns.push_back(
        column(k == 4 || k == 9 ? "d" : "n" + std::to_string(k), {std::to_string(k)}));
  }
  return Relation("wide", std::move(columns));
}

TEST_F(RelationTest, LookUpsStayRightWhateverChangesANameBehindTheRelation) {
  // `change` says what happens in between, and `expected` may ask about several names: the one
  // that went away, the one that appeared, and others that must not have moved.
  struct Case {
    std::string change;
    std::function<void(Relation&)> apply;
    // Each name and the position the look-up must give (-1: none).
    std::vector<std::pair<std::string, int>> expected;
  };
  // With two attributes of one name the lower position wins. Renaming "n1" to "d" moves the answer
  // for "d" from 4 to 1, while renaming the "d" at 4 makes the one at 9 the first.
  const Case cases[] = {
      {"rename through the pointer",
       [](Relation& r) { r.findAttribute("n3")->setName("new"); },
       {{"n3", -1}, {"new", 3}, {"d", 4}}},
      {"an earlier attribute takes a later one's name",
       [](Relation& r) { r.findAttribute("n1")->setName("d"); },
       {{"d", 1}, {"n1", -1}}},
      {"the first of two names leaves it",
       [](Relation& r) { r.findAttribute("d")->setName("e"); },
       {{"d", 9}, {"e", 4}}},
      {"assignment through the pointer",
       [](Relation& r) { *r.findAttribute("n7") = column("n0", {"x"}); },
       {{"n7", -1}, {"n0", 0}}},
      {"moved from through the pointer",
       [](Relation& r) {
         // The name leaves with the moved attribute. Calling setName on the new owner must not
         // bring "n11" back to the relation, as that attribute is no longer part of it.
         Attribute taken = std::move(*r.attributeAt(11));
         taken.setName("n11");
       },
       {{"n11", -1}, {"n10", 10}}},
      {"renameAttribute",
       [](Relation& r) { r.renameAttribute("n2", "n5"); },
       {{"n5", 2}, {"n2", -1}}},
      {"attributes inserted",
       [](Relation& r) {
         // The new attributes get positions 12 and 13. The second is another "d", but the one at 4
         // still comes first.
         r.insertAttributes({column("n12", {"12"}), column("d", {"13"})});
       },
       {{"n12", 12}, {"d", 4}}},
      {"assigned a copy of another relation",
       [](Relation& r) { r = moarFood(); },
       {{"n0", -1}, {"Lunch", 1}}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh relation, so that no change carries over to the next.
    Relation relation = wideRelation();
    // Looked up before the change, so that the index is built.
    ASSERT_EQ(relation.findAttributePosition("d"), 4);
    c.apply(relation);
    for (const auto& [name, position] : c.expected) {
      EXPECT_EQ(relation.findAttributePosition(name), position) << c.change << ": " << name;
    }
  }
  // Neither the look-ups that found nothing nor the successful renames print anything.
  EXPECT_EQ(output(), "");
}

TEST_F(RelationTest, LooksUpEveryAttributeOfANameAndCopiesIndexForThemselves) {
  Relation relation = wideRelation();
  // Positions come in ascending order, so the first is the one findAttributePosition gives.
  EXPECT_EQ(relation.findAttributePositions("d"), (std::vector<int>{4, 9}));
  EXPECT_EQ(relation.findAttributePositions("x"), std::vector<int>{});
  EXPECT_EQ(moarFood().findAttributePositions("Lunch"), std::vector<int>{1});

  Relation copy = relation;
  // The copy was taken from a relation that had already been searched, and its own change must
  // show only in its own look-ups. Renaming its first "d" gives it "n0" at 0 and 4, while the
  // source still has "n0" at 0 alone.
  copy.findAttribute("d")->setName("n0");
  EXPECT_EQ(copy.findAttributePositions("n0"), (std::vector<int>{0, 4}));
  EXPECT_EQ(relation.findAttributePositions("d"), (std::vector<int>{4, 9}));
  EXPECT_EQ(relation.findAttributePositions("n0"), std::vector<int>{0});
  // The pointer must lead into the copy's own list, not into that of the relation it was copied
  // from.
  EXPECT_EQ(copy.findAttribute("n0"), &copy.attributeList()[0]);
}

TEST_F(RelationTest, RenamesTheFirstAttributeOfAName) {
  Relation relation("t", {column("a", {"1"}), column("a", {"2"})});
  relation.renameAttribute("a", "b");
  EXPECT_EQ(relation.getAttributeNames(), (Names{"b", "a"}));
  // The first "a" is now "b", so the same call reaches the second one.
  relation.renameAttribute("a", "c");
  EXPECT_EQ(relation.getAttributeNames(), (Names{"b", "c"}));
  EXPECT_EQ(relation[1].getValues(), Cells{"2"});
  EXPECT_EQ(output(), "");

  relation.renameAttribute("a", "d");
  EXPECT_EQ(output(), kNoSuchAttribute);
  EXPECT_EQ(relation.getAttributeNames(), (Names{"b", "c"}));
}

TEST_F(RelationTest, CopiesAndReadAttributesAreIndependent) {
  Relation relation = moarFood();
  Relation copy = relation;
  copy.insertTuple({"Toast", "Soup", "Curry"});
  copy.renameAttribute("Lunch", "Brunch");
  // The list and its attributes are copies, so the cells added and cleared below must not reach
  // the relation.
  std::vector<Attribute> attributes = relation.getAttributes();
  attributes[0].addCell("Waffles");
  attributes[2].clearAllValues();
  Attribute first = relation[0];
  first.removeCell(0);

  EXPECT_EQ(relation.getTupleCount(), 3);
  EXPECT_EQ(relation.getAttributeNames(), (Names{"Breakfast", "Lunch", "Dinner"}));
  // Compared with a newly built relation, which none of the changes above can have touched.
  EXPECT_EQ(tuples(relation), tuples(moarFood()));
  EXPECT_EQ(copy.getTupleCount(), 4);
}

TEST_F(RelationTest, PositionsOutsideTheRelationGiveEmptyResults) {
  Relation relation = moarFood();
  // The relation has three attributes and three tuples, so 3 is one past the end for both kinds of
  // position.
  for (int index : {-1, 3, 1 << 30}) {
    EXPECT_EQ(relation[index].getName(), "") << index;
    EXPECT_EQ(relation[index].getSize(), 0) << index;
    EXPECT_EQ(relation.getTuple(index), Cells{}) << index;
  }
  // Reading outside the relation is silent, unlike removing a tuple there.
  EXPECT_EQ(output(), "");
}

// Attributes may hold different numbers of cells; the first one sets the
// tuple count and a missing cell reads as empty.
TEST_F(RelationTest, AttributesOfDifferentLengthsHaveDefinedTuples) {
  Relation relation("ragged", {column("a", {"1", "2", "3"}), column("b", {"x"}), column("c", {})});
  EXPECT_EQ(relation.getTupleCount(), 3);
  EXPECT_EQ(tuples(relation), (std::vector<Cells>{{"1", "x", ""}, {"2", "", ""}, {"3", "", ""}}));

  // Row 2 exists only in "a". The removal is accepted because "a" sets the count, and "b", which
  // has no such cell, keeps its "x".
  relation.removeTuple(2);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(relation.getAttributeByName("a")->getValues(), (Cells{"1", "2"}));
  EXPECT_EQ(relation.getAttributeByName("b")->getValues(), Cells{"x"});
  // Now both "a" and "b" lose a cell, which leaves "b" empty and its part of the remaining tuple
  // blank.
  relation.removeTuple(0);
  EXPECT_EQ(tuples(relation), (std::vector<Cells>{{"2", "", ""}}));

  // The first attribute is empty, so there are no tuples, although "b" holds two cells, and even
  // position 0 is out of bounds.
  Relation shortFirst("ragged", {column("a", {}), column("b", {"x", "y"})});
  EXPECT_EQ(shortFirst.getTupleCount(), 0);
  shortFirst.removeTuple(0);
  EXPECT_EQ(output(), kOutOfBounds);
}

TEST_F(RelationTest, DisplaysItsNameAndEveryAttribute) {
  // "Dinner" has no cells: its closing line follows the blank line after the type directly.
  Relation relation("Meals", {column("Breakfast", {"Pancakes"}), column("Dinner", {})});
  relation.display();
  EXPECT_EQ(output(),
            "--------------------------\nMeals\n"
            "-------------\nBreakfast\nVARCHAR(20)\n\nPancakes\n-------------\n"
            "-------------\nDinner\nVARCHAR(20)\n\n-------------\n"
            "--------------------------\n");
}

}  // namespace
}  // namespace minidb
