// The algebra checked against SQLite on generated relations: each result must
// hold the same tuples, as a multiset, as the corresponding SQL query, and
// its order is checked against the algebra's own rules. Cells come from a
// small alphabet, so equal cells, equal tuples and cells that differ only in
// case are common. SQLite compares TEXT columns byte by byte, as we do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"
#include "support/Sqlite.h"

namespace minidb {
namespace {

using testing::CapturedOutput;
using testing::sorted;
using testing::Sqlite;
using testing::Tuple;
using testing::Tuples;
using testing::tuplesOf;

// The first relation draws its cells from the first five, the second from the
// last five, so that each holds tuples the other lacks.
const std::vector<std::string> kAlphabet = {"", "a", "A", "b", "ab", "a "};

std::string columnName(int k) { return "c" + std::to_string(k); }

// `rows` tuples over the attributes c0, c1, ... drawn from kAlphabet
// [offset, offset + 5) by a generator seeded with `seed`.
Relation generate(std::string name, int columns, int rows, std::uint32_t seed, int offset) {
  std::mt19937 random(seed);
  std::vector<Attribute> attributes;
  for (int k = 0; k < columns; ++k) attributes.emplace_back(columnName(k), "TEXT", k == 0);
  for (int row = 0; row < rows; ++row) {
    for (Attribute& attribute : attributes) {
      attribute.addCell(kAlphabet[static_cast<std::size_t>(offset) + random() % 5]);
    }
  }
  return Relation(std::move(name), std::move(attributes));
}

// Creates SQLite table `table` with the relation's attribute names as TEXT
// columns, holding its tuples.
void load(Sqlite& sql, const std::string& table, const Relation& relation) {
  std::string columns;
  std::string slots;
  for (const std::string& name : relation.getAttributeNames()) {
    columns += (columns.empty() ? "" : ", ") + name + " TEXT";
    slots += slots.empty() ? "?" : ", ?";
  }
  sql.query("CREATE TABLE " + table + " (" + columns + ")");
  for (const Tuple& tuple : tuplesOf(relation)) {
    sql.query("INSERT INTO " + table + " VALUES (" + slots + ")", tuple);
  }
}

// Whether `part` can be had from `whole` by leaving tuples out.
bool isSubsequence(const Tuples& part, const Tuples& whole) {
  std::size_t next = 0;
  for (const Tuple& tuple : whole) {
    if (next < part.size() && part[next] == tuple) ++next;
  }
  return next == part.size();
}

// "s.c0 = r.c0 AND s.c1 = r.c1 ...": the two tables' tuples are equal.
std::string sameTuple(int columns) {
  std::string condition;
  for (int k = 0; k < columns; ++k) {
    condition += (k == 0 ? "s." : " AND s.") + columnName(k) + " = r." + columnName(k);
  }
  return condition;
}

struct Setting {
  std::uint32_t seed;
  int columns;
};

void PrintTo(const Setting& setting, std::ostream* out) {
  *out << "seed " << setting.seed << ", " << setting.columns << " columns";
}

class AlgebraAgainstSqliteTest : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    load(sql, "r", first);
    load(sql, "s", second);
  }

  const int columns = GetParam().columns;
  const Relation first = generate("R", columns, 300, GetParam().seed, 0);
  const Relation second = generate("S", columns, 250, GetParam().seed + 1000, 1);
  const Tuples firstTuples = tuplesOf(first);
  const Tuples secondTuples = tuplesOf(second);
  Sqlite sql;
  DBEngine engine;
  CapturedOutput output;  // nothing may be printed
};

TEST_P(AlgebraAgainstSqliteTest, Selection) {
  std::vector<std::string> values = kAlphabet;
  values.push_back("z");
  for (int k = 0; k < columns; ++k) {
    for (const std::string& value : values) {
      const Relation result = engine.selection(columnName(k), value, first);
      const Tuples tuples = tuplesOf(result);
      EXPECT_EQ(sorted(tuples),
                sorted(sql.query("SELECT * FROM r WHERE " + columnName(k) + " = ?", {value})))
          << columnName(k) << " = \"" << value << '"';
      EXPECT_TRUE(isSubsequence(tuples, firstTuples));
      EXPECT_EQ(result.getTableName(), "TEMP");
    }
  }
  EXPECT_EQ(output.text(), "");
}

TEST_P(AlgebraAgainstSqliteTest, Projection) {
  const std::string last = columnName(columns - 1);
  const std::vector<std::vector<std::string>> lists = {
      {last, "c0"}, {"c0", "c0"}, {last}, {"c0", "C0", last}};
  for (const std::vector<std::string>& names : lists) {
    std::string selected;
    std::vector<std::size_t> positions;
    for (const std::string& name : names) {
      if (name == "C0") continue;  // matches no attribute
      selected += (selected.empty() ? "" : ", ") + name;
      positions.push_back(static_cast<std::size_t>(std::stoi(name.substr(1))));
    }
    const Tuples tuples = tuplesOf(engine.projection(names, first));
    EXPECT_EQ(sorted(tuples), sorted(sql.query("SELECT " + selected + " FROM r"))) << selected;
    // Tuple i of the projection is tuple i of the input, cut down.
    ASSERT_EQ(tuples.size(), firstTuples.size());
    for (std::size_t row = 0; row < tuples.size(); ++row) {
      Tuple expected;
      for (std::size_t k : positions) expected.push_back(firstTuples[row][k]);
      ASSERT_EQ(tuples[row], expected) << selected << ", row " << row;
    }
  }
  EXPECT_EQ(output.text(), "");
}

// On smaller relations, since the product's size is that of both multiplied.
TEST_P(AlgebraAgainstSqliteTest, Product) {
  const Relation left = generate("Left", columns, 40, GetParam().seed + 2000, 0);
  const Relation right = generate("Right", columns, 30, GetParam().seed + 3000, 1);
  load(sql, "l", left);
  load(sql, "rr", right);
  const Tuples leftTuples = tuplesOf(left);
  const Tuples rightTuples = tuplesOf(right);
  const Tuples tuples = tuplesOf(engine.product("P", left, right));
  EXPECT_EQ(sorted(tuples), sorted(sql.query("SELECT * FROM l CROSS JOIN rr")));
  // Tuple i * |right| + j is tuple i of the left followed by tuple j of the right.
  ASSERT_EQ(tuples.size(), leftTuples.size() * rightTuples.size());
  for (std::size_t i = 0; i < leftTuples.size(); ++i) {
    for (std::size_t j = 0; j < rightTuples.size(); ++j) {
      Tuple expected = leftTuples[i];
      expected.insert(expected.end(), rightTuples[j].begin(), rightTuples[j].end());
      ASSERT_EQ(tuples[i * rightTuples.size() + j], expected) << i << ", " << j;
    }
  }
  EXPECT_EQ(output.text(), "");
}

TEST_P(AlgebraAgainstSqliteTest, Union) {
  const Relation result = engine.setUnion(first, second);
  const Tuples tuples = tuplesOf(result);
  // SQL's EXCEPT also keeps each tuple of s once, as union does.
  EXPECT_EQ(sorted(tuples), sorted(sql.query("SELECT * FROM r UNION ALL "
                                             "SELECT * FROM (SELECT * FROM s EXCEPT "
                                             "SELECT * FROM r)")));
  // The first relation whole, then the added tuples in the order in which
  // each first stands in the second.
  ASSERT_GE(tuples.size(), firstTuples.size());
  EXPECT_TRUE(std::equal(firstTuples.begin(), firstTuples.end(), tuples.begin()));
  std::ptrdiff_t previous = -1;
  for (std::size_t row = firstTuples.size(); row < tuples.size(); ++row) {
    const std::ptrdiff_t at =
        std::find(secondTuples.begin(), secondTuples.end(), tuples[row]) - secondTuples.begin();
    EXPECT_GT(at, previous) << "row " << row;
    previous = at;
  }
  EXPECT_EQ(result.getTableName(), "R");
  EXPECT_EQ(output.text(), "");
}

TEST_P(AlgebraAgainstSqliteTest, DifferenceAndIntersection) {
  const Tuples difference = tuplesOf(engine.setDifference(first, second));
  const Tuples intersection = tuplesOf(engine.setIntersection(first, second));
  const std::string inSecond = "EXISTS (SELECT 1 FROM s WHERE " + sameTuple(columns) + ")";
  EXPECT_EQ(sorted(difference), sorted(sql.query("SELECT * FROM r WHERE NOT " + inSecond)));
  EXPECT_EQ(sorted(intersection), sorted(sql.query("SELECT * FROM r WHERE " + inSecond)));
  EXPECT_TRUE(isSubsequence(difference, firstTuples));
  EXPECT_TRUE(isSubsequence(intersection, firstTuples));
  EXPECT_FALSE(difference.empty());
  EXPECT_FALSE(intersection.empty());
  EXPECT_EQ(output.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, AlgebraAgainstSqliteTest,
                         ::testing::Values(Setting{1, 1}, Setting{2, 1}, Setting{3, 2},
                                           Setting{4, 3}, Setting{5, 3}, Setting{6, 3}),
                         [](const ::testing::TestParamInfo<Setting>& setting) {
                           return "seed" + std::to_string(setting.param.seed) + "_columns" +
                                  std::to_string(setting.param.columns);
                         });

}  // namespace
}  // namespace minidb
