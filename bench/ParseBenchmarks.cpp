// The interpreter's entry on INSERT lines: the driver's own line, and lines of
// 10^4 and 10^5 values. SQLite has no counterpart for these.
//
// The strict reading of a typical INSERT line, beside SQLite preparing the
// same statement as SQL (its parse and code generation, without a step).
//
// Standard output goes to a stream buffer that discards it. Every parse gets
// an engine of its own, made and released outside the timed region: parse
// adds its line to the engine's command log, which would otherwise grow
// without end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "SqliteDatabase.h"
#include "Workload.h"
#include "engine/DBEngine.h"
#include "grammar/Statement.h"
#include "interpreter/Parserv4.h"

namespace minidb::bench {

namespace {

constexpr const char* kDriverLine = "INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;";
constexpr int kDriverLineValues = 3;

class DiscardingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Sends std::cout into `buffer` for as long as it lives.
class RedirectedOutput {
 public:
  explicit RedirectedOutput(std::streambuf* buffer) : previous(std::cout.rdbuf(buffer)) {}
  ~RedirectedOutput() { std::cout.rdbuf(previous); }
  RedirectedOutput(const RedirectedOutput&) = delete;
  RedirectedOutput& operator=(const RedirectedOutput&) = delete;

 private:
  std::streambuf* previous;
};

// INSERT INTO t VALUES FROM ( v , v , ... ) ; with `count` values.
std::string insertLine(int count) {
  std::string line = "INSERT INTO t VALUES FROM (";
  const char* separator = " ";
  for (const std::string& value : randomCells(count)) {
    line += separator + value;
    separator = " , ";
  }
  return line + " ) ;";
}

// How many values the INSERT report of `line` names: its words between
// "Inserting: " and the closing "into <name>.".
int reportedValues(const std::string& line) {
  std::ostringstream output;
  {
    RedirectedOutput redirected(output.rdbuf());
    DBEngine engine;
    parse(line, engine);
  }
  const std::string text = output.str();
  const std::string opening = "Inserting: ";
  std::size_t start = text.find(opening);
  std::size_t end = text.find(" into ", start);
  if (start == std::string::npos || end == std::string::npos) return -1;
  std::istringstream words(text.substr(start + opening.size(), end - start - opening.size()));
  int count = 0;
  for (std::string word; words >> word;) ++count;
  return count;
}

// Parses `line` once per iteration, `batch` engines made at a time so that
// making them costs the timer little.
void runParse(benchmark::State& state, const std::string& line, int values, int batch) {
  int reported = reportedValues(line);
  if (reported != values) {
    return failRun(state, "INSERT report names " + std::to_string(reported) + " values, expected " +
                              std::to_string(values));
  }
  DiscardingBuffer discarded;
  RedirectedOutput redirected(&discarded);
  while (state.KeepRunningBatch(batch)) {
    state.PauseTiming();
    std::vector<DBEngine> engines(static_cast<std::size_t>(batch));
    state.ResumeTiming();
    for (DBEngine& engine : engines) parse(line, engine);
    state.PauseTiming();
    engines.clear();
    state.ResumeTiming();
  }
}

constexpr const char* kTypicalInsert = "INSERT INTO t VALUES FROM ( 123 , abc , 456 ) ;";
constexpr const char* kTypicalInsertSql = "INSERT INTO t VALUES (123, 'abc', 456);";

// readStatement of the typical line into one statement value, as a caller
// reading line after line would keep it.
void runReadStatement(benchmark::State& state) {
  const std::string line = kTypicalInsert;
  Statement statement;
  std::string error;
  if (!readStatement(line, statement, error)) return failRun(state, error);
  const auto* insert = std::get_if<InsertValuesStatement>(&statement);
  if (insert == nullptr || insert->values.size() != 3 || insert->values[1].text != "abc") {
    return failRun(state, "the INSERT line is not read as three values");
  }
  for (auto _ : state) {
    bool read = readStatement(line, statement, error);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(statement);
  }
}

// sqlite3_prepare_v2 and sqlite3_finalize of the same INSERT, on a table with
// the key on its first column.
void runSqlitePrepare(benchmark::State& state) {
  SqliteDatabase database;
  if (sqlite3_exec(database.handle(), "CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT, c INTEGER)",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failRun(state, sqlite3_errmsg(database.handle()));
  }
  for (auto _ : state) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database.handle(), kTypicalInsertSql, -1, &prepared, nullptr) !=
        SQLITE_OK) {
      return failRun(state, sqlite3_errmsg(database.handle()));
    }
    sqlite3_finalize(prepared);
  }
}

}  // namespace

void registerParseBenchmarks(const RunMode& mode) {
  registerCase(mode, "minidb/parse_driver_line", {}, [](benchmark::State& state) {
    runParse(state, kDriverLine, kDriverLineValues, 256);
  });
  registerCase(mode, "minidb/parse_insert", {10'000, 100'000}, [](benchmark::State& state) {
    int values = static_cast<int>(state.range(0));
    runParse(state, insertLine(values), values, 1);
  });
  registerCase(mode, "minidb/read_statement/insert", {}, runReadStatement);
  registerCase(mode, "sqlite/read_statement/insert", {}, runSqlitePrepare);
}

}  // namespace minidb::bench
