// Seeded tables for the benchmarks. A TableShape computes every cell from its
// position, so minidb and SQLite are loaded with the same data without either
// one holding a copy for the other, and every run sees the same cells.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "storage/Relation.h"

namespace minidb::bench {

struct TableShape {
  std::string name;
  std::vector<std::string> columns;
  int rows = 0;
  // The text of the cell at (row, column).
  std::function<std::string(int row, int column)> cell;
  // Each column's minidb type; empty, every column is VARCHAR(8) (TEXT in
  // SQLite). "REAL" is REAL on both sides.
  std::vector<std::string> types = {};
};

// The cell values that selection looks for: about a tenth of the rows of
// selectionTables hold kTenPercentValue in c0, about a hundredth hold
// kOnePercentValue in c1.
inline constexpr const char* kTenPercentValue = "g7";
inline constexpr const char* kOnePercentValue = "h42";

// One table "t" with c0 (10 distinct values), c1 (100 distinct values) and c2
// (random 8-letter cells, practically all distinct).
std::vector<TableShape> selectionTables(int rows);

// Two 2-column tables of random cells, "a" (x0, x1) and "b" (y0, y1).
std::vector<TableShape> productTables(int rows);

// Two 3-column tables "a" and "b" of random cells with the same column names;
// every even row of "b" is the same row of "a", so about half of b's tuples
// stand in "a" too.
std::vector<TableShape> unionTables(int rows);

// Two 2-column tables "a" (k, x) and "b" (k, y) for the natural join on k:
// each k cell is one of `rows` values drawn at random on either side, so a
// tuple has about one match on the other side; x and y are random cells.
std::vector<TableShape> joinTables(int rows);

// One table "t" (d0, d1, d2): the pair (d0, d1) takes one of rows / 10
// values at random, so that about a tenth of the projected tuples are
// distinct; d2 is random cells.
std::vector<TableShape> distinctTables(int rows);

// One table "m" with r0, a REAL from 0 to 1000 with up to three decimals,
// drawn at random (about a hundredth of the rows hold one below
// kOnePercentReal), and id, distinct cells "i0", "i1" ...
std::vector<TableShape> realTables(int rows);
inline constexpr const char* kOnePercentReal = "10";

// A named family of tables: the cases that share one share its tables.
struct DataSet {
  const char* name;
  std::vector<TableShape> (*tables)(int rows);
};

inline constexpr DataSet kSelectionData{"selection", selectionTables};
inline constexpr DataSet kProductData{"product", productTables};
inline constexpr DataSet kUnionData{"union", unionTables};
inline constexpr DataSet kJoinData{"join", joinTables};
inline constexpr DataSet kDistinctData{"distinct", distinctTables};
inline constexpr DataSet kRealData{"real", realTables};

// The relation a user would build from `shape`, column by column.
Relation buildRelation(const TableShape& shape);

// Random short cells with a fixed seed: `count` 8-letter values.
std::vector<std::string> randomCells(int count);

}  // namespace minidb::bench
