// NULL cells through the algebra, in every encoding a column may hold them
// in: where tuples are compared whole (the set operations, duplicate
// elimination) a NULL equals a NULL and nothing else; a join or a selection
// never matches one; every operation that copies a cell copies a NULL as
// NULL.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Algebra.h"
#include "engine/Condition.h"
#include "storage/Attribute.h"
#include "storage/Relation.h"

namespace minidb {
namespace {

using Cell = std::optional<std::string>;
using Tuples = std::vector<std::vector<Cell>>;
const Cell kNull;

// Filler cells that bring a column to `encoding` once it holds enough of
// them; they are removed again, and the column keeps the encoding.
std::string filler(CellEncoding encoding, int i) {
  switch (encoding) {
    case CellEncoding::kDictionary:
      return std::to_string(i % 4);
    case CellEncoding::kInteger:
      return std::to_string(1000 + i);
    case CellEncoding::kReal:
      return std::to_string(i) + ".5";
    default:
      return "t" + std::to_string(i);
  }
}

constexpr int kFillers = 1100;

// A relation of `names` holding `tuples`, each of its columns in `encoding`.
Relation relationOf(const std::vector<std::string>& names, const Tuples& tuples,
                    CellEncoding encoding) {
  std::vector<Attribute> columns;
  for (std::size_t k = 0; k < names.size(); ++k) {
    Attribute column(names[k], "T", false);
    std::vector<int> fillers;
    for (int i = 0; i < kFillers; ++i) {
      column.addCell(filler(encoding, i));
      fillers.push_back(i);
    }
    for (const auto& tuple : tuples) {
      if (tuple[k]) {
        column.addCell(*tuple[k]);
      } else {
        column.addNull();
      }
    }
    column.removeCells(fillers);
    EXPECT_EQ(column.columnCells().encoding(), encoding) << names[k];
    columns.push_back(std::move(column));
  }
  return Relation("r", std::move(columns));
}

Tuples tuplesOf(const AlgebraResult& result) {
  Tuples tuples;
  if (!result.relation) return tuples;
  const Relation& relation = *result.relation;
  for (int row = 0; row < relation.getTupleCount(); ++row) {
    std::vector<Cell> tuple;
    for (const Attribute& column : relation.attributeList()) {
      tuple.push_back(column.isNull(row) ? kNull : Cell(column[row]));
    }
    tuples.push_back(std::move(tuple));
  }
  return tuples;
}

const CellEncoding kEncodings[] = {CellEncoding::kText, CellEncoding::kDictionary,
                                   CellEncoding::kInteger, CellEncoding::kReal};

TEST(NullCellsTest, TuplesComparedWholeTakeNullAsEqualToNull) {
  const Tuples first = {{"1", kNull}, {"2", "5"}, {kNull, "7"}};
  const Tuples second = {{"1", kNull}, {kNull, "7"}, {"3", "3"}, {"1", ""}};
  for (const CellEncoding left : kEncodings) {
    for (const CellEncoding right : {left, CellEncoding::kText}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(left)) + " with " +
                   std::to_string(static_cast<int>(right)));
      // An empty cell fits no numeric column; the second relation holds one
      // only as text.
      Tuples others = second;
      if (right != CellEncoding::kText && right != CellEncoding::kDictionary) others.pop_back();
      const Relation a = relationOf({"a", "b"}, first, left);
      const Relation b = relationOf({"a", "b"}, others, right);
      Tuples united = first;
      united.push_back({"3", "3"});
      if (others.size() == 4) united.push_back({"1", ""});
      EXPECT_EQ(tuplesOf(unionOf(a, b)), united);
      EXPECT_EQ(tuplesOf(differenceOf(a, b)), (Tuples{{"2", "5"}}));
      EXPECT_EQ(tuplesOf(intersectionOf(a, b)), (Tuples{{"1", kNull}, {kNull, "7"}}));

      Tuples repeated = first;
      repeated.insert(repeated.end(), first.begin(), first.end());
      EXPECT_EQ(tuplesOf(withoutDuplicates(relationOf({"a", "b"}, repeated, left))), first);
    }
  }
}

TEST(NullCellsTest, JoinsAndSelectionsNeverMatchANull) {
  const Tuples left = {{"1", kNull}, {"2", "5"}, {kNull, "7"}};
  const Tuples right = {{"1", "8"}, {kNull, "9"}, {"2", kNull}};
  for (const CellEncoding encoding : kEncodings) {
    SCOPED_TRACE(static_cast<int>(encoding));
    const Relation a = relationOf({"a", "b"}, left, encoding);
    // Matched against a relation of the same encoding and one of text.
    for (const CellEncoding other : {encoding, CellEncoding::kText}) {
      const Relation b = relationOf({"a", "c"}, right, other);
      EXPECT_EQ(tuplesOf(naturalJoinOf(a, b)), (Tuples{{"1", kNull, "8"}, {"2", "5", kNull}}));
      EXPECT_EQ(tuplesOf(naturalJoinOf(b, a)), (Tuples{{"1", "8", kNull}, {"2", kNull, "5"}}));
    }

    EXPECT_EQ(tuplesOf(selectionOf(a, "a", "1")), (Tuples{{"1", kNull}}));
    EXPECT_EQ(tuplesOf(selectionOf(a, "b", "")), Tuples{});
    EXPECT_EQ(tuplesOf(selectionOf(a, "b", "0")), Tuples{});

    const Relation one = relationOf({"d"}, {{kNull}, {"4"}}, CellEncoding::kText);
    EXPECT_EQ(tuplesOf(productOf(a, one)), (Tuples{{"1", kNull, kNull},
                                                   {"1", kNull, "4"},
                                                   {"2", "5", kNull},
                                                   {"2", "5", "4"},
                                                   {kNull, "7", kNull},
                                                   {kNull, "7", "4"}}));
    EXPECT_EQ(tuplesOf(projectionOf(a, {"b"})), (Tuples{{kNull}, {"5"}, {"7"}}));
  }
}

}  // namespace
}  // namespace minidb
