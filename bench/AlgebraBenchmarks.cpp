// minidb's relational algebra against SQLite on the same seeded tables. Both
// sides materialise their whole result: minidb returns a relation, SQLite's
// rows are stepped through and their cells copied into strings. Each side
// checks its result's shape against the other's before its time counts.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <map>
#include <string>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "SqliteDatabase.h"
#include "TableCache.h"
#include "Workload.h"
#include "engine/DBEngine.h"

namespace minidb::bench {

namespace {

// The size of a result, compared across the two engines.
struct ResultShape {
  // -1 marks a result that was never obtained. A real result, even an empty one, has 0 or more
  // rows, so the two cannot be confused.
  long rows = -1;
  long cells = -1;
};

// Cells are summed attribute by attribute: 3 attributes over 10,000 tuples give 10,000 rows and
// 30,000 cells. This makes a missing or extra column visible even when the row counts agree.
ResultShape shapeOf(const Relation& relation) {
  ResultShape shape{relation.getTupleCount(), 0};
  for (const Attribute& attribute : relation.attributeList()) shape.cells += attribute.getSize();
  return shape;
}

ResultShape shapeOf(const QueryResult& result) {
  return {result.rows(), static_cast<long>(result.cells.size())};
}

// Rows are checked first, so when both numbers differ the run reports the row mismatch, because
// failRun passes on just the first message.
void expectShape(benchmark::State& state, const ResultShape& actual, const ResultShape& expected) {
  expectRows(state, actual.rows, expected.rows);
  if (actual.cells != expected.cells) {
    failRun(state, "result has " + std::to_string(actual.cells) + " cells, the other engine's " +
                       std::to_string(expected.cells));
  }
  state.counters["rows"] = static_cast<double>(actual.rows);
}

struct AlgebraCase {
  std::string name;
  std::vector<int> sizes;  // smallest first
  DataSet data;
  std::string sql;
  std::vector<std::string> parameters;
  // The minidb call. Its inputs are passed as a user passes named
  // relations: the call copies them.
  Relation (*run)(DBEngine& engine, const std::vector<Relation>& inputs);
};

const std::vector<int> kTableSizes = {10'000, 100'000, 1'000'000};

// Each minidb call and its SQL text must give the same number of rows and columns, or both sides
// of the case fail their check. The lambdas capture nothing, which lets them convert to the plain
// function pointer in AlgebraCase.
std::vector<AlgebraCase> algebraCases() {
  return {
      {"selection_1pct",
       kTableSizes,
       kSelectionData,
       "SELECT * FROM t WHERE c1 = ?",
       {kOnePercentValue},
       [](DBEngine& engine, const std::vector<Relation>& inputs) {
         std::string attribute = "c1";
         std::string value = kOnePercentValue;
         return engine.selection(attribute, value, inputs[0]);
       }},
      {"selection_10pct",
       kTableSizes,
       kSelectionData,
       "SELECT * FROM t WHERE c0 = ?",
       {kTenPercentValue},
       [](DBEngine& engine, const std::vector<Relation>& inputs) {
         std::string attribute = "c0";
         std::string value = kTenPercentValue;
         return engine.selection(attribute, value, inputs[0]);
       }},
      {"projection",
       kTableSizes,
       kSelectionData,
       "SELECT c2, c0 FROM t",
       {},
       [](DBEngine& engine, const std::vector<Relation>& inputs) {
         std::vector<std::string> names = {"c2", "c0"};
         // The SQL has no DISTINCT, so the check holds just when the projection keeps duplicate
         // tuples.
         return engine.projection(names, inputs[0]);
       }},
      {"product",
       {300, 1'000},
       kProductData,
       "SELECT * FROM a CROSS JOIN b",
       {},
       [](DBEngine& engine, const std::vector<Relation>& inputs) {
         std::string name = "ab";
         return engine.product(name, inputs[0], inputs[1]);
       }},
      {"union",
       {10'000, 100'000},
       kUnionData,
       "SELECT * FROM a UNION ALL SELECT * FROM (SELECT * FROM b EXCEPT SELECT * FROM a)",
       {},
       [](DBEngine& engine, const std::vector<Relation>& inputs) {
         // The SQL keeps a's own duplicates and appends the distinct tuples of b that a lacks.
         // With a = {1, 1} and b = {1, 2, 2} it yields 1, 1, 2, three rows, where a plain UNION
         // would yield two.
         return engine.setUnion(inputs[0], inputs[1]);
       }},
      {"join",
       {100'000, 1'000'000},
       kJoinData,
       "SELECT * FROM a NATURAL JOIN b",
       {},
       [](DBEngine& engine, const std::vector<Relation>& inputs) {
         return engine.naturalJoin(inputs[0], inputs[1]);
       }},
      {"distinct",
       {10'000, 1'000'000},
       kDistinctData,
       "SELECT DISTINCT d0, d1 FROM t",
       {},
       [](DBEngine& engine, const std::vector<Relation>& inputs) {
         std::vector<std::string> names = {"d0", "d1"};
         // Projecting first means duplicates are judged on d0 and d1 alone, as SELECT DISTINCT
         // does.
         return engine.removeDuplicates(engine.projection(names, inputs[0]));
       }},
  };
}

// Gives keys such as "join/100000". Both result caches rely on them, so two cases must not share a
// name.
std::string caseKey(const AlgebraCase& algebraCase, int rows) {
  return algebraCase.name + "/" + std::to_string(rows);
}

// SQLite's result for the case, from a database that is gone again before
// minidb's tables are built, its memory handed back to the system: the peak
// memory of a run of the minidb side alone is then minidb's own.
ResultShape sqliteResult(const AlgebraCase& algebraCase, int rows) {
  static std::map<std::string, ResultShape> known;
  // The entry starts out as -1/-1 and is added before the query runs, so a failed case stays
  // recorded as failed and is not tried again.
  auto [entry, added] = known.try_emplace(caseKey(algebraCase, rows));
  if (added) {
    {
      // This scope destroys the query and then the database before malloc_trim runs; trimming
      // while they were alive could not return their memory.
      SqliteDatabase database;
      for (const TableShape& shape : algebraCase.data.tables(rows)) database.load(shape);
      SqliteQuery query(database, algebraCase.sql, algebraCase.parameters);
      ResultShape shape = shapeOf(query.run());
      if (database.error().empty()) entry->second = shape;
    }
    malloc_trim(0);
  }
  return entry->second;
}

// Runs the case once per size, outside any timed loop, and remembers just the shape.
ResultShape minidbResult(const AlgebraCase& algebraCase, int rows) {
  static std::map<std::string, ResultShape> known;
  auto [entry, added] = known.try_emplace(caseKey(algebraCase, rows));
  if (added) {
    DBEngine engine;
    entry->second = shapeOf(algebraCase.run(engine, cachedRelations(algebraCase.data, rows)));
  }
  return entry->second;
}

void runMinidb(benchmark::State& state, const AlgebraCase& algebraCase) {
  int rows = static_cast<int>(state.range(0));
  // This has to come before cachedRelations, so that SQLite's tables and minidb's are not in
  // memory together.
  ResultShape expected = sqliteResult(algebraCase, rows);
  if (expected.rows < 0) return failRun(state, "SQLite failed on " + algebraCase.sql);
  const std::vector<Relation>& inputs = cachedRelations(algebraCase.data, rows);
  DBEngine engine;
  ResultShape actual;
  for (auto _ : state) {
    Relation result = algebraCase.run(engine, inputs);
    benchmark::DoNotOptimize(result);
    // The shape is copied out because the result dies with each iteration. Its destruction and
    // this small count, one step per attribute, fall inside the timed region.
    actual = shapeOf(result);
  }
  expectShape(state, actual, expected);
}

void runSqlite(benchmark::State& state, const AlgebraCase& algebraCase) {
  int rows = static_cast<int>(state.range(0));
  ResultShape expected = minidbResult(algebraCase, rows);
  SqliteDatabase& database = cachedDatabase(algebraCase.data, rows);
  // Built once outside the loop, so the iterations time running the query and collecting its
  // cells, not constructing it.
  SqliteQuery query(database, algebraCase.sql, algebraCase.parameters);
  ResultShape actual;
  for (auto _ : state) {
    QueryResult result = query.run();
    benchmark::DoNotOptimize(result);
    actual = shapeOf(result);
  }
  // Checked before the shape, so an SQL error is reported as itself and not as a row mismatch.
  if (!database.error().empty()) return failRun(state, database.error());
  expectShape(state, actual, expected);
}

}  // namespace

// The lambdas capture each case by value, since the vector from algebraCases() is gone by the time
// the registered benchmarks run.
void registerAlgebraBenchmarks(const RunMode& mode) {
  for (const AlgebraCase& algebraCase : algebraCases()) {
    registerCase(mode, "minidb/" + algebraCase.name, algebraCase.sizes,
                 [algebraCase](benchmark::State& state) { runMinidb(state, algebraCase); });
    registerCase(mode, "sqlite/" + algebraCase.name, algebraCase.sizes,
                 [algebraCase](benchmark::State& state) { runSqlite(state, algebraCase); });
  }
}

}  // namespace minidb::bench
