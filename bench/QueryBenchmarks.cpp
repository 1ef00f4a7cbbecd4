// Relation expressions through Database::execute, beside SQLite running the
// same query as a prepared statement:
//
// - query_select/N: `SHOW SELECT ( c1 h42 = ) t ;` over the table and value
//   of selection_1pct/N, the result relation handed back and nothing
//   printed. Set beside selection_1pct/N's minidb time, it shows what the
//   language adds to the engine's own scan: reading the line, binding the
//   condition and naming the result.
//
// Both sides check their result's tuple count against the other's.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "SqliteDatabase.h"
#include "TableCache.h"
#include "Workload.h"
#include "database/Database.h"

namespace minidb::bench {

namespace {

const std::string kSelectLine = std::string("SHOW SELECT ( c1 ") + kOnePercentValue + " = ) t ;";
constexpr const char* kSelectSql = "SELECT * FROM t WHERE c1 = ?";

// The database holding the table of selection_1pct at `rows` tuples, its
// columns shared with the cached relation; built once per size.
Database& selectionDatabase(int rows) {
  static std::map<int, std::unique_ptr<Database>> known;
  std::unique_ptr<Database>& database = known[rows];
  if (!database) {
    database = std::make_unique<Database>();
    database->addRelation(cachedRelations(kSelectionData, rows)[0]);
  }
  return *database;
}

long& sqliteRows(int rows) {
  static std::map<int, long> known;
  return known.try_emplace(rows, -1).first->second;
}

void minidbSelect(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Database& database = selectionDatabase(rows);
  long count = -1;
  for (auto _ : state) {
    ExecuteResult result = database.execute(kSelectLine);
    if (!result.succeeded || !result.shown) return failRun(state, result.error);
    count = result.shown->getTupleCount();
    benchmark::DoNotOptimize(result);
  }
  // The SQLite side runs first; without it the count goes unchecked.
  if (sqliteRows(rows) >= 0) expectRows(state, count, sqliteRows(rows));
  state.counters["rows"] = static_cast<double>(count);
}

void sqliteSelect(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  SqliteDatabase& database = cachedDatabase(kSelectionData, rows);
  SqliteQuery query(database, kSelectSql, {kOnePercentValue});
  long count = -1;
  for (auto _ : state) {
    QueryResult result = query.run();
    benchmark::DoNotOptimize(result);
    count = result.rows();
  }
  if (!database.error().empty()) return failRun(state, database.error());
  sqliteRows(rows) = count;
  state.counters["rows"] = static_cast<double>(count);
}

}  // namespace

void registerQueryBenchmarks(const RunMode& mode) {
  registerCase(mode, "sqlite/query_select", {1'000'000}, sqliteSelect);
  registerCase(mode, "minidb/query_select", {1'000'000}, minidbSelect);
}

}  // namespace minidb::bench
