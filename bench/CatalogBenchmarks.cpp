// Operations whose cost is one step per attribute, whatever the number of
// tuples: renaming every attribute of the 10^6-row table, and copying a
// catalog that holds it. SQLite has no counterpart to either; each checks
// its result against the table it was given.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "TableCache.h"
#include "Workload.h"
#include "engine/DBEngine.h"

namespace minidb::bench {

namespace {

const std::vector<int> kLargeTable = {1'000'000};

const Relation& largeTable(int rows) { return cachedRelations(kSelectionData, rows)[0]; }

void runRename(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  // rename changes its relation in place: it gets a copy of its own, and
  // every run renames the attributes back and forth.
  Relation table = largeTable(rows);
  const std::vector<std::vector<std::string>> names = {table.getAttributeNames(),
                                                       {"r0", "r1", "r2"}};
  DBEngine engine;
  std::size_t from = 0;
  for (auto _ : state) {
    engine.rename(table, names[from], names[1 - from]);
    from = 1 - from;
  }
  if (table.getAttributeNames() != names[from]) failRun(state, "attributes were not renamed");
  expectRows(state, table.getTupleCount(), rows);
}

void runGetRelations(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  DBEngine engine;
  engine.createTable(largeTable(rows));
  long tuples = -1;
  for (auto _ : state) {
    std::vector<Relation> relations = engine.getRelations();
    benchmark::DoNotOptimize(relations);
    tuples = relations.size() == 1 ? relations[0].getTupleCount() : -1;
  }
  expectRows(state, tuples, rows);
}

}  // namespace

void registerCatalogBenchmarks(const RunMode& mode) {
  registerCase(mode, "minidb/rename", kLargeTable, runRename);
  registerCase(mode, "minidb/getRelations", kLargeTable, runGetRelations);
}

}  // namespace minidb::bench
