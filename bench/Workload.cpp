/*
 * Generates the benchmark tables as functions from a cell's position to its text. The table
 * builders pair column names with such a function, drawing nearly all cells from a seeded hash;
 * nothing is stored until a consumer asks for cells. buildRelation turns a shape into a relation,
 * and because a cell depends only on its position, another consumer of the same shape gets
 * identical data.
 */
#include "Workload.h"

#include <cstdint>
#include <utility>

#include "storage/Attribute.h"
#include "types/Real.h"

namespace minidb::bench {

namespace {

// SplitMix64: a fixed, well-mixed function of the cell's position, so a cell
// is the same in every run and on every library implementation.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

std::uint64_t cellHash(std::uint64_t seed, int row, int column) {
  // The column takes the low 8 bits, so positions stay distinct for columns 0 to 255: row 1,
  // column 2 gives 258.
  return mix(seed ^
             mix((static_cast<std::uint64_t>(row) << 8) | static_cast<std::uint64_t>(column)));
}

std::string randomWord(std::uint64_t hash) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string word(8, ' ');
  for (char& letter : word) {
    // Takes base-36 digits, lowest first; 36 leaves out the array's terminating zero. A hash of 37
    // gives "bbaaaaaa".
    letter = kLetters[hash % 36];
    hash /= 36;
  }
  return word;
}

// A cell with one of `distinct` values: `prefix` followed by a number.
std::string groupedCell(const char* prefix, std::uint64_t hash, int distinct) {
  return prefix + std::to_string(hash % static_cast<std::uint64_t>(distinct));
}

TableShape randomTable(std::string name, std::vector<std::string> columns, int rows,
                       std::uint64_t seed) {
  return {std::move(name), std::move(columns), rows,
          [seed](int row, int column) { return randomWord(cellHash(seed, row, column)); }};
}

}  // namespace

std::vector<TableShape> selectionTables(int rows) {
  constexpr std::uint64_t kSeed = 1;
  return {{"t", {"c0", "c1", "c2"}, rows, [](int row, int column) {
             std::uint64_t hash = cellHash(kSeed, row, column);
             // An equality on c0 keeps about a tenth of the rows, one on c1 about a hundredth.
             if (column == 0) return groupedCell("g", hash, 10);
             if (column == 1) return groupedCell("h", hash, 100);
             return randomWord(hash);
           }}};
}

std::vector<TableShape> productTables(int rows) {
  return {randomTable("a", {"x0", "x1"}, rows, 2), randomTable("b", {"y0", "y1"}, rows, 3)};
}

std::vector<TableShape> unionTables(int rows) {
  TableShape first = randomTable("a", {"u0", "u1", "u2"}, rows, 4);
  TableShape fresh = randomTable("b", {"u0", "u1", "u2"}, rows, 5);
  TableShape second{"b", first.columns, rows,
                    [shared = first.cell, own = fresh.cell](int row, int column) {
                      // Even rows repeat the first table's row at the same position and odd rows
                      // come from the other seed, so about half of b is already in a. With 5 rows,
                      // rows 0, 2 and 4 are shared.
                      return row % 2 == 0 ? shared(row, column) : own(row, column);
                    }};
  return {std::move(first), std::move(second)};
}

std::vector<TableShape> joinTables(int rows) {
  const auto keyOf = [rows](std::uint64_t seed) {
    return [seed, rows](int row, int column) {
      std::uint64_t hash = cellHash(seed, row, column);
      // Keys are drawn from as many values as there are rows, with repeats. Each tuple of a meets
      // one tuple of b on average, so the join has about `rows` tuples.
      if (column == 0) return groupedCell("k", hash, rows);
      return randomWord(hash);
    };
  };
  return {{"a", {"k", "x"}, rows, keyOf(7)}, {"b", {"k", "y"}, rows, keyOf(8)}};
}

std::vector<TableShape> distinctTables(int rows) {
  constexpr std::uint64_t kSeed = 9;
  // At least 1, since the modulo below would divide by zero for fewer than 10 rows. With 1000 rows
  // there are 100 pairs, each drawn about ten times.
  const int pairs = rows / 10 > 0 ? rows / 10 : 1;
  return {{"t", {"d0", "d1", "d2"}, rows, [pairs](int row, int column) {
             if (column == 2) return randomWord(cellHash(kSeed, row, column));
             // Both cells of the pair from one draw: d0 its low digits, d1 the rest.
             const std::uint64_t pair = cellHash(kSeed, row, 0) % static_cast<std::uint64_t>(pairs);
             // Pair 12345 becomes "d345" and "e12". The two cells together determine the pair, so
             // the number of distinct pairs is at most `pairs`.
             return column == 0 ? "d" + std::to_string(pair % 1000)
                                : "e" + std::to_string(pair / 1000);
           }}};
}

std::vector<TableShape> realTables(int rows) {
  constexpr std::uint64_t kSeed = 10;
  return {{"m",
           {"r0", "id"},
           rows,
           [](int row, int column) {
             if (column == 1) return "i" + std::to_string(row);
             // The modulus includes the upper end: values run from 0 to 1000 in steps of 0.001,
             // and 123456 stands for 123.456.
             const std::uint64_t thousandths = cellHash(kSeed, row, column) % 1'000'001;
             return realText(static_cast<double>(thousandths) / 1000.0);
           },
           {"REAL", "VARCHAR(8)"}}};
}

Relation buildRelation(const TableShape& shape) {
  std::vector<Attribute> attributes;
  for (int column = 0; column < static_cast<int>(shape.columns.size()); ++column) {
    const auto at = static_cast<std::size_t>(column);
    // Columns without a type get VARCHAR(8), exactly the length of a random word. A one-letter
    // prefix leaves seven digits for the number, which bounds the useful row counts.
    Attribute attribute(shape.columns[at], at < shape.types.size() ? shape.types[at] : "VARCHAR(8)",
                        false);
    attribute.reserveCells(shape.rows);
    for (int row = 0; row < shape.rows; ++row) attribute.addCell(shape.cell(row, column));
    attributes.push_back(std::move(attribute));
  }
  return Relation(shape.name, std::move(attributes));
}

std::vector<std::string> randomCells(int count) {
  constexpr std::uint64_t kSeed = 6;
  std::vector<std::string> cells;
  cells.reserve(static_cast<std::size_t>(count));
  // Cell i doesn't depend on `count`, so a shorter list is a prefix of a longer one.
  for (int i = 0; i < count; ++i) cells.push_back(randomWord(cellHash(kSeed, i, 0)));
  return cells;
}

}  // namespace minidb::bench
