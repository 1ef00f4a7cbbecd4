// wide_relation/N: a relation of N attributes and one tuple through
// Database::execute, in a temporary working directory: CREATE, INSERT,
// PROJECT onto every attribute in reverse order, JOIN with itself, RENAME of
// every attribute, SAVE, DROP and OPEN. Every statement looks each attribute
// up by name at most a few times, so the whole costs time in proportion to
// N. SQLite has no counterpart (it allows 2000 columns); the run checks the
// relations it built.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "ScratchDirectory.h"
#include "database/Database.h"

namespace minidb::bench {

namespace {

const std::vector<int> kAttributeCounts = {1'000, 100'000};

// "a0 , a1 , ..." for `count` names from `prefix`, with `each` after every
// name, in reverse order with `reversed`.
std::string nameList(int count, const std::string& prefix, const std::string& each,
                     bool reversed = false) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += " , ";
    text += prefix + std::to_string(reversed ? count - 1 - i : i) + each;
  }
  return text;
}

std::vector<std::string> wideStatements(int count) {
  std::string values;
  for (int i = 0; i < count; ++i) values += (i > 0 ? " , " : "") + std::to_string(i);
  return {
      "CREATE TABLE w ( " + nameList(count, "a", " INTEGER") + " ) ;",
      "INSERT INTO w VALUES FROM ( " + values + " ) ;",
      "p <- PROJECT ( " + nameList(count, "a", "", true) + " ) w ;",
      "j <- w JOIN w ;",
      "r <- RENAME ( " + nameList(count, "b", "") + " ) w ;",
      "SAVE w ;",
      "DROP TABLE w ;",
      "OPEN w ;",
  };
}

void runWideRelation(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> statements = wideStatements(count);
  ScratchDirectory scratch;
  if (!scratch.ok()) return failRun(state, "no scratch directory");
  for (auto _ : state) {
    Database database;
    for (const std::string& statement : statements) {
      const ExecuteResult result = database.execute(statement);
      if (!result.succeeded) return failRun(state, statement.substr(0, 20) + ": " + result.error);
    }
    for (const char* name : {"w", "p", "j", "r"}) {
      const Relation* relation = database.findRelation(name);
      if (relation == nullptr) return failRun(state, std::string(name) + " is missing");
      expectRows(state, relation->getSize(), count);
      expectRows(state, relation->getTupleCount(), 1);
    }
  }
}

}  // namespace

void registerWideRelationBenchmarks(const RunMode& mode) {
  registerCase(mode, "minidb/wide_relation", kAttributeCounts, runWideRelation);
}

}  // namespace minidb::bench
