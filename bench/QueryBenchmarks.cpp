// Relation expressions through Database::execute, beside SQLite running the
// same query as a prepared statement:
//
// - query_select/N: `SHOW SELECT ( c1 h42 = ) t ;` over the table and value
//   of selection_1pct/N, the result relation handed back and nothing
//   printed. Set beside selection_1pct/N's minidb time, it shows what the
//   language adds to the engine's own scan: reading the line, binding the
//   condition and naming the result.
// - selection_or/N: an OR of two equalities on c1 (about 2% of the rows);
// - selection_like/N: a prefix pattern on c2's random words (about 1 in
//   676), SQLite's LIKE made case-sensitive as minidb's is;
// - selection_real/N: a < on a REAL attribute (about 1%).
//
// Both sides check their result's tuple count against the other's.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "SqliteDatabase.h"
#include "TableCache.h"
#include "Workload.h"
#include "database/Database.h"

namespace minidb::bench {

namespace {

// One query on both sides, over the first table of `data`.
struct QueryCase {
  const char* name;
  const DataSet* data;
  std::string line;
  std::string sql;
  std::vector<std::string> parameters;
};

const std::vector<QueryCase>& queryCases() {
  static const std::vector<QueryCase> cases = {
      {"query_select",
       &kSelectionData,
       std::string("SHOW SELECT ( c1 ") + kOnePercentValue + " = ) t ;",
       "SELECT * FROM t WHERE c1 = ?",
       {kOnePercentValue}},
      {"selection_or",
       &kSelectionData,
       "SHOW SELECT ( c1 = h42 OR c1 = h17 ) t ;",
       "SELECT * FROM t WHERE c1 = ? OR c1 = ?",
       {"h42", "h17"}},
      {"selection_like",
       &kSelectionData,
       "SHOW SELECT ( c2 LIKE ab% ) t ;",
       "SELECT * FROM t WHERE c2 LIKE ?",
       {"ab%"}},
      {"selection_real",
       &kRealData,
       std::string("SHOW SELECT ( r0 < ") + kOnePercentReal + " ) m ;",
       std::string("SELECT * FROM m WHERE r0 < ") + kOnePercentReal,
       {}},
  };
  return cases;
}

// The database holding the table of `data` at `rows` tuples, its columns
// shared with the cached relation; built once per data set and size.
// `error` says why the relation could not be added.
Database& queryDatabase(const DataSet& data, int rows, std::string& error) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<Database>> known;
  std::unique_ptr<Database>& database = known[{data.name, rows}];
  if (!database) {
    database = std::make_unique<Database>();
    error = database->addRelation(cachedRelations(data, rows)[0]).error;
  }
  return *database;
}

long& sqliteRows(const std::string& name, int rows) {
  static std::map<std::pair<std::string, int>, long> known;
  return known.try_emplace({name, rows}, -1).first->second;
}

void minidbQuery(benchmark::State& state, const QueryCase& query) {
  const int rows = static_cast<int>(state.range(0));
  std::string error;
  Database& database = queryDatabase(*query.data, rows, error);
  if (!error.empty()) return failRun(state, error);
  long count = -1;
  for (auto _ : state) {
    ExecuteResult result = database.execute(query.line);
    if (!result.succeeded || !result.shown) return failRun(state, result.error);
    count = result.shown->getTupleCount();
    benchmark::DoNotOptimize(result);
  }
  // The SQLite side runs first; without it the count goes unchecked.
  if (sqliteRows(query.name, rows) >= 0) expectRows(state, count, sqliteRows(query.name, rows));
  state.counters["rows"] = static_cast<double>(count);
}

void sqliteQuery(benchmark::State& state, const QueryCase& query) {
  const int rows = static_cast<int>(state.range(0));
  SqliteDatabase& database = cachedDatabase(*query.data, rows);
  SqliteQuery(database, "PRAGMA case_sensitive_like = ON", {}).run();
  SqliteQuery prepared(database, query.sql, query.parameters);
  long count = -1;
  for (auto _ : state) {
    QueryResult result = prepared.run();
    benchmark::DoNotOptimize(result);
    count = result.rows();
  }
  if (!database.error().empty()) return failRun(state, database.error());
  sqliteRows(query.name, rows) = count;
  state.counters["rows"] = static_cast<double>(count);
}

}  // namespace

void registerQueryBenchmarks(const RunMode& mode) {
  for (const QueryCase& query : queryCases()) {
    const std::string name = query.name;
    registerCase(mode, "sqlite/" + name, {1'000'000},
                 [&query](benchmark::State& state) { sqliteQuery(state, query); });
    registerCase(mode, "minidb/" + name, {1'000'000},
                 [&query](benchmark::State& state) { minidbQuery(state, query); });
  }
}

}  // namespace minidb::bench
