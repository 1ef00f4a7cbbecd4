// The benchmarks' input tables, built on first use and kept for the rest of
// the run, so that repeated runs of a benchmark time only the operation.
#pragma once

#include <vector>

#include "SqliteDatabase.h"
#include "Workload.h"
#include "storage/Relation.h"

namespace minidb::bench {

// The relations of `data` at `rows` rows, in the order of its tables.
const std::vector<Relation>& cachedRelations(const DataSet& data, int rows);

// An SQLite database holding the tables of `data` at `rows` rows.
SqliteDatabase& cachedDatabase(const DataSet& data, int rows);

}  // namespace minidb::bench
