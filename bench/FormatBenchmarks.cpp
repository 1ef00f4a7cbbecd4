// SHOW's printing: the 10^6-tuple relation of the selection cases, with an
// INTEGER attribute of both signs beside its three text attributes,
// formatted into one buffer as a table and as a box. The box draws the same
// padded cells with three-byte characters, so it is meant to cost at most
// half as much again. SQLite has no counterpart; each case checks the
// number of lines it wrote.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "TableCache.h"
#include "Workload.h"
#include "formats/OutputMode.h"

namespace minidb::bench {

namespace {

const std::vector<int> kLargeTable = {1'000'000};

const Relation& printedTable(int rows) {
  static std::map<int, Relation> tables;
  auto found = tables.find(rows);
  if (found != tables.end()) return found->second;
  std::vector<Attribute> attributes = cachedRelations(kSelectionData, rows)[0].getAttributes();
  Attribute number("n", "INTEGER", false);
  number.reserveCells(rows);
  for (int row = 0; row < rows; ++row) number.addCell(std::to_string(row * 37 % 20011 - 10005));
  attributes.push_back(number);
  return tables.emplace(rows, Relation("t", attributes)).first->second;
}

void runFormat(benchmark::State& state, OutputMode mode, long framingLines) {
  const int rows = static_cast<int>(state.range(0));
  const Relation& table = printedTable(rows);
  const OutputSettings settings{mode, true};
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    formatRelation(table, settings, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  expectRows(state, std::count(buffer.begin(), buffer.end(), '\n') - framingLines, rows);
}

}  // namespace

void registerFormatBenchmarks(const RunMode& mode) {
  // Besides a line per tuple: names, rule and count; a box adds its top and
  // bottom.
  registerCase(mode, "minidb/format_table", kLargeTable,
               [](benchmark::State& state) { runFormat(state, OutputMode::kTable, 3); });
  registerCase(mode, "minidb/format_box", kLargeTable,
               [](benchmark::State& state) { runFormat(state, OutputMode::kBox, 5); });
}

}  // namespace minidb::bench
