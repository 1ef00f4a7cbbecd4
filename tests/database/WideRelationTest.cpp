// A relation of 10^5 attributes through every statement that looks its
// attributes up by name. Each statement must cost a few name comparisons per
// look-up and a few index builds, not a scan of the attributes per name: the
// look-up counts tell, whatever the machine's speed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "database/Database.h"
#include "storage/Relation.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

constexpr int kAttributes = 100000;

// "a0 , a1 , ..." with `each` after every name.
std::string nameList(const std::string& prefix, const std::string& each) {
  std::string text;
  for (int k = 0; k < kAttributes; ++k) {
    if (k > 0) text += " , ";
    text += prefix + std::to_string(k) + each;
  }
  return text;
}

TEST(WideRelationTest, EveryStatementLooksNamesUpInAFewStepsEach) {
  testing::TemporaryDirectory directory;
  testing::WorkingDirectory inDirectory(directory.path());
  Database database;
  std::string values;
  for (int k = 0; k < kAttributes; ++k) values += (k > 0 ? " , " : "") + std::to_string(k);

  const std::vector<std::string> statements = {
      "CREATE TABLE w ( " + nameList("a", " INTEGER") + " ) PRIMARY KEY ( " + nameList("a", "") +
          " ) ;",
      "INSERT INTO w VALUES FROM ( " + values + " ) ;",
      "p <- PROJECT ( " + nameList("a", "") + " ) w ;",
      "j <- w JOIN w ;",
      "r <- RENAME ( " + nameList("b", "") + " ) w ;",
      "x <- w PRODUCT r ;",
      "UPDATE w SET ( " + nameList("a", " = 7") + " ) WHERE ( a99999 99999 = ) ;",
      "SAVE w ;",
      "DROP TABLE w ;",
      "OPEN w ;",
  };
  for (const std::string& statement : statements) {
    const NameLookupCounts before = Relation::nameLookupCounts();
    const ExecuteResult result = database.execute(statement);
    const NameLookupCounts after = Relation::nameLookupCounts();
    const std::string what = statement.substr(0, 24);
    ASSERT_TRUE(result.succeeded) << what << ": " << result.error;
    const std::uint64_t lookups = after.lookups - before.lookups;
    EXPECT_LE(after.comparisons - before.comparisons, 2 * lookups + 16) << what;
    EXPECT_LE(after.indexed - before.indexed, std::uint64_t{8} * kAttributes) << what;
  }

  const Relation* opened = database.findRelation("w");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->getSize(), kAttributes);
  EXPECT_EQ(opened->getTuple(0)[kAttributes - 1], "7");
  const Relation* product = database.findRelation("x");
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->getSize(), 2 * kAttributes);
  EXPECT_EQ(product->findAttributePosition("b0"), kAttributes);
  EXPECT_EQ(database.findRelation("j")->getSize(), kAttributes);
}

}  // namespace
}  // namespace minidb
