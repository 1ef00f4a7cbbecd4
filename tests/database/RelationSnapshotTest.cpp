// The binary form of a relation keeps every cell as it was, NULL apart from
// an empty text, and the key's order; any cut of it is refused.
#include "database/RelationSnapshot.h"

#include <gtest/gtest.h>

#include <string>

namespace minidb {
namespace {

TEST(RelationSnapshot, KeepsCellsNullsAndTheKeyOrder) {
  Attribute text("t", "VARCHAR(4)", true);
  Attribute number("n", "INTEGER", true);
  text.addCell("");
  text.addNull();
  text.addCell("a\nb");
  for (const char* cell : {"1", "-2", "30"}) number.addCell(cell);
  const Relation relation("r", {text, number});
  const std::string bytes = relationFileBytes(relation, {1, 0});
  std::optional<StoredRelation> read = readRelationFile(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->keyColumns, (std::vector<int>{1, 0}));
  const Attribute& back = read->relation.attributeList()[0];
  EXPECT_EQ(back.getType(), "VARCHAR(4)");
  EXPECT_TRUE(back.isKey());
  EXPECT_FALSE(back.isNull(0));
  EXPECT_TRUE(back.isNull(1));
  EXPECT_EQ(back.cellView(2), "a\nb");
  EXPECT_EQ(read->relation.getTuple(1), (std::vector<std::string>{"", "-2"}));
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(readRelationFile(bytes.substr(0, length))) << length;
  }
}

}  // namespace
}  // namespace minidb
