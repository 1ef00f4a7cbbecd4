/*
 * Calls the algebra functions directly on small fixed relations and checks the value each returns:
 * an AlgebraResult whose `relation` is filled on success and empty when `refusal` says why the
 * operands do not fit. The tests share two constant relations at namespace scope and change
 * neither, so they do not depend on the order they run in. Where a CapturedOutput is alive, the
 * test also demands that the calls under it print nothing.
 */
#include "engine/Algebra.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using testing::CapturedOutput;
using testing::contentsOf;
using testing::makeRelation;

// The repeated Rex tuple shows whether an operation treats relations as multisets: one that
// dropped duplicates would return a single Rex.
const Relation kPets = makeRelation("Pets", {{"name", "VARCHAR(9)", true}, {"kind"}},
                                    {{"Rex", "dog"}, {"Tom", "cat"}, {"Rex", "dog"}});
// Shares the tuple (Tom, cat) with kPets but no attribute name, so the two are union-compatible
// when paired by position and not when paired by name.
const Relation kVisits =
    makeRelation("Visits", {{"who"}, {"what", "INTEGER"}}, {{"Tom", "cat"}, {"Kit", "cat"}});

TEST(AlgebraTest, ARefusalIsAValueAndNothingIsPrinted) {
  // One attribute against the two of kPets, so even pairing by position must refuse, whichever of
  // them comes first.
  const Relation single = makeRelation("One", {{"name"}}, {{"Rex"}});
  const struct Case {
    std::string label;
    // The call is deferred so that it runs inside the loop, while that case's CapturedOutput is
    // alive.
    std::function<AlgebraResult()> run;
    Refusal refusal;
  } cases[] = {
      {"selection", [] { return selectionOf(kPets, "colour", "red"); }, Refusal::kNoSuchAttribute},
      {"rename counts", [] { return renamed(kPets, {"a"}); }, Refusal::kNameCountsDiffer},
      {"rename old and new counts",
       [] {
         return renamed(kPets, {"name", "kind"}, {"a"});
       },
       Refusal::kNameCountsDiffer},
      {"rename old names",
       [] {
         // These are the right attributes in the wrong order: the old names must match the
         // relation's own order, not just the same set.
         return renamed(kPets, {"kind", "name"}, {"a", "b"});
       },
       Refusal::kNotTheAttributes},
      {"union by name", [] { return unionOf(kPets, kVisits); }, Refusal::kNotUnionCompatible},
      {"difference by position", [&] { return differenceOf(kPets, single, Pairing::kByPosition); },
       Refusal::kNotUnionCompatible},
      {"intersection by position",
       [&] { return intersectionOf(single, kPets, Pairing::kByPosition); },
       Refusal::kNotUnionCompatible},
  };
  for (const Case& c : cases) {
    CapturedOutput output;
    const AlgebraResult result = c.run();
    EXPECT_FALSE(result.relation.has_value()) << c.label;
    EXPECT_EQ(result.refusal, c.refusal) << c.label;
    EXPECT_EQ(output.text(), "") << c.label;
  }
}

TEST(AlgebraTest, SetOperationsPairedByPositionKeepTheFirstsAttributes) {
  // Only positions pair the attributes up: the names and types differ.
  CapturedOutput output;
  // A single Rex here, so the union's result is easy to tell apart: (Rex, dog) stays first, then
  // the second relation's tuples follow in their order.
  const Relation heading =
      makeRelation("Pets", {{"name", "VARCHAR(9)", true}, {"kind"}}, {{"Rex", "dog"}});
  EXPECT_EQ(contentsOf(*unionOf(heading, kVisits, Pairing::kByPosition).relation),
            contentsOf(makeRelation("Pets", {{"name", "VARCHAR(9)", true}, {"kind"}},
                                    {{"Rex", "dog"}, {"Tom", "cat"}, {"Kit", "cat"}})));
  // Only (Tom, cat) has an equal in kVisits; both copies of (Rex, dog) survive.
  EXPECT_EQ(contentsOf(*differenceOf(kPets, kVisits, Pairing::kByPosition).relation),
            contentsOf(makeRelation("Pets", {{"name", "VARCHAR(9)", true}, {"kind"}},
                                    {{"Rex", "dog"}, {"Rex", "dog"}})));
  EXPECT_EQ(
      contentsOf(*intersectionOf(kPets, kVisits, Pairing::kByPosition).relation),
      contentsOf(makeRelation("Pets", {{"name", "VARCHAR(9)", true}, {"kind"}}, {{"Tom", "cat"}})));
  EXPECT_EQ(output.text(), "");
}

TEST(AlgebraTest, ResultsKeepTheirOperandsName) {
  CapturedOutput output;
  EXPECT_EQ(selectionOf(kPets, "kind", "cat").relation->getTableName(), "Pets");
  EXPECT_EQ(projectionOf(kPets, {"kind"}).relation->getTableName(), "Pets");
  // An operation on two relations takes the name of its left operand.
  EXPECT_EQ(productOf(kVisits, kPets).relation->getTableName(), "Visits");
  EXPECT_EQ(naturalJoinOf(kVisits, kPets).relation->getTableName(), "Visits");
  EXPECT_EQ(output.text(), "");
}

// Opposite a single tuple, each cell of the other side appears exactly once and in its old order,
// so the result can share that column's cells instead of copying them.
TEST(AlgebraTest, AProductOppositeOneTupleSharesTheOtherSidesColumns) {
  const Relation single = makeRelation("One", {{"owner"}}, {{"Ann"}});
  const Relation product = *productOf(kPets, single).relation;
  EXPECT_EQ(contentsOf(product),
            contentsOf(makeRelation(
                "Pets", {{"name", "VARCHAR(9)", true}, {"kind"}, {"owner"}},
                {{"Rex", "dog", "Ann"}, {"Tom", "cat", "Ann"}, {"Rex", "dog", "Ann"}})));
  EXPECT_TRUE(product.attributeList()[0].sharesCellsWith(kPets.attributeList()[0]));
  const Relation reversed = *productOf(single, kPets).relation;
  // The attributes are now owner, name, kind, so position 2 of the product is position 1 of kPets.
  EXPECT_TRUE(reversed.attributeList()[2].sharesCellsWith(kPets.attributeList()[1]));
}

}  // namespace
}  // namespace minidb
