// The keyed relation that the INSERT benchmarks fill, in memory and in a
// database directory alike: t ( id INTEGER , name VARCHAR(16) , grp INTEGER )
// with PRIMARY KEY ( id ), its tuples seeded, and the INSERT lines of both
// minidb and SQLite for them.
#pragma once

#include <string>
#include <vector>

namespace minidb::bench {

inline constexpr const char* kKeyedCreate =
    "CREATE TABLE t ( id INTEGER , name VARCHAR(16) , grp INTEGER ) PRIMARY KEY ( id ) ;";
inline constexpr const char* kKeyedSqlCreate =
    "CREATE TABLE t (id INTEGER, name VARCHAR(16), grp INTEGER, PRIMARY KEY (id))";
// grp runs through 0 .. kKeyedGroups - 1, so each value stands in 1% of the
// tuples.
inline constexpr int kKeyedGroups = 100;

struct KeyedTuple {
  long id;
  std::string name;
  int group;
};

// `rows` tuples: ids 0 .. rows - 1 in a seeded random order, an 8-letter
// name and the group. Made once per count and kept.
const std::vector<KeyedTuple>& keyedTuples(int rows);

// The INSERT lines of minidb (`sql` false) or SQLite for keyedTuples(rows).
const std::vector<std::string>& keyedInsertLines(int rows, bool sql);

}  // namespace minidb::bench
