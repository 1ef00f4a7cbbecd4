// Statements carried out through Database::execute, beside SQLite doing the
// same work on an in-memory database with the same PRIMARY KEY:
//
// - execute_insert/N: N INSERT lines into a keyed 3-attribute relation;
//   SQLite runs the same statements as SQL text, one sqlite3_exec each, as
//   its shell does with a script.
// - execute_insert_prepared/N: the same minidb work, beside SQLite's best
//   case: one prepared statement with bound parameters, in one transaction.
// - split_statements/N: the N lines of execute_insert/N split into
//   statements as the shell splits its input (minidb only), a small part of
//   what carrying them out costs.
// - execute_update/N, execute_delete/N: a condition on a non-key attribute
//   that matches 1% of the tuples; the update sets another non-key
//   attribute. Both sides rebuild the table outside the timed region before
//   each iteration.
//
// Every side checks its table's tuple count against the other's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Checks.h"
#include "KeyedTuples.h"
#include "Registration.h"
#include "database/Database.h"
#include "grammar/StatementSplitter.h"

namespace minidb::bench {

namespace {

constexpr const char* kUpdate = "UPDATE t SET ( name = changed ) WHERE ( grp 42 = ) ;";
constexpr const char* kSqlUpdate = "UPDATE t SET name = 'changed' WHERE grp = 42";
constexpr const char* kDelete = "DELETE FROM t WHERE ( grp 42 = ) ;";
constexpr const char* kSqlDelete = "DELETE FROM t WHERE grp = 42";

long minidbTuples(const Database& database) {
  const Relation* relation = database.findRelation("t");
  return relation == nullptr ? -1 : relation->getTupleCount();
}

class Sqlite {
 public:
  Sqlite() {
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) fail("open");
    execute(kKeyedSqlCreate);
  }
  ~Sqlite() { sqlite3_close(db); }
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;

  void execute(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }

  // Inserts the tuples with one prepared statement in one transaction.
  void insertPrepared(const std::vector<KeyedTuple>& rows) {
    execute("BEGIN");
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr) !=
        SQLITE_OK) {
      return fail("prepare");
    }
    for (const KeyedTuple& tuple : rows) {
      sqlite3_bind_int64(insert, 1, tuple.id);
      sqlite3_bind_text(insert, 2, tuple.name.data(), static_cast<int>(tuple.name.size()),
                        SQLITE_STATIC);
      sqlite3_bind_int64(insert, 3, tuple.group);
      if (sqlite3_step(insert) != SQLITE_DONE) fail("insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execute("COMMIT");
  }

  long count() {
    sqlite3_stmt* statement = nullptr;
    long rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      rows = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return rows;
  }

  const std::string& error() const { return firstError; }

 private:
  void fail(const std::string& what) {
    if (firstError.empty()) firstError = what + ": " + sqlite3_errmsg(db);
  }

  sqlite3* db = nullptr;
  std::string firstError;
};

// Both sides' tuple count after a case, once known.
std::map<std::string, long>& counts() {
  static std::map<std::string, long> known;
  return known;
}

// Records `actual` for this case and side, and fails the run when the other
// side has recorded a different count.
void check(benchmark::State& state, const std::string& name, bool minidb, long actual) {
  const std::string key = name + "/" + std::to_string(state.range(0));
  counts()[(minidb ? "minidb/" : "sqlite/") + key] = actual;
  const auto other = counts().find((minidb ? "sqlite/" : "minidb/") + key);
  if (other != counts().end()) expectRows(state, actual, other->second);
  state.counters["rows"] = static_cast<double>(actual);
}

void minidbInsert(benchmark::State& state, const std::string& name) {
  const int rows = static_cast<int>(state.range(0));
  const std::vector<std::string>& lines = keyedInsertLines(rows, false);
  long count = -1;
  for (auto _ : state) {
    state.PauseTiming();
    auto database = std::make_unique<Database>();
    database->execute(kKeyedCreate);
    state.ResumeTiming();
    for (const std::string& line : lines) {
      if (!database->execute(line).succeeded) return failRun(state, "refused: " + line);
    }
    state.PauseTiming();
    count = minidbTuples(*database);
    database.reset();
    state.ResumeTiming();
  }
  check(state, name, true, count);
}

void splitStatements(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::vector<std::string>& lines = keyedInsertLines(rows, false);
  std::vector<InputPiece> pieces;
  long count = 0;
  for (auto _ : state) {
    StatementSplitter splitter;
    count = 0;
    long number = 0;
    for (const std::string& line : lines) {
      splitter.addLine(line, ++number, pieces);
      count += static_cast<long>(pieces.size());
    }
    benchmark::DoNotOptimize(count);
  }
  expectRows(state, count, rows);
}

void sqliteInsert(benchmark::State& state, bool prepared) {
  const int rows = static_cast<int>(state.range(0));
  const std::vector<std::string>& lines = keyedInsertLines(rows, true);
  long count = -1;
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    auto sqlite = std::make_unique<Sqlite>();
    state.ResumeTiming();
    if (prepared) {
      sqlite->insertPrepared(keyedTuples(rows));
    } else {
      for (const std::string& line : lines) sqlite->execute(line.c_str());
    }
    state.PauseTiming();
    count = sqlite->count();
    error = sqlite->error();
    sqlite.reset();
    state.ResumeTiming();
  }
  if (!error.empty()) return failRun(state, error);
  check(state, prepared ? "execute_insert_prepared" : "execute_insert", false, count);
}

// A database holding the tuples, built from a relation of cells of its own.
std::unique_ptr<Database> loadedDatabase(int rows) {
  std::vector<Attribute> columns = {Attribute("id", "INTEGER", true),
                                    Attribute("name", "VARCHAR(16)", false),
                                    Attribute("grp", "INTEGER", false)};
  for (Attribute& column : columns) column.reserveCells(rows);
  for (const KeyedTuple& tuple : keyedTuples(rows)) {
    columns[0].addCell(std::to_string(tuple.id));
    columns[1].addCell(tuple.name);
    columns[2].addCell(std::to_string(tuple.group));
  }
  auto database = std::make_unique<Database>();
  database->addRelation(Relation("t", std::move(columns)));
  return database;
}

void minidbChange(benchmark::State& state, const char* line, const std::string& name) {
  const int rows = static_cast<int>(state.range(0));
  long count = -1;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Database> database = loadedDatabase(rows);
    state.ResumeTiming();
    const ExecuteResult result = database->execute(line);
    state.PauseTiming();
    if (!result.succeeded) return failRun(state, result.error);
    count = minidbTuples(*database);
    database.reset();
    state.ResumeTiming();
  }
  check(state, name, true, count);
}

void sqliteChange(benchmark::State& state, const char* sql, const std::string& name) {
  const int rows = static_cast<int>(state.range(0));
  long count = -1;
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    auto sqlite = std::make_unique<Sqlite>();
    sqlite->insertPrepared(keyedTuples(rows));
    state.ResumeTiming();
    sqlite->execute(sql);
    state.PauseTiming();
    count = sqlite->count();
    error = sqlite->error();
    sqlite.reset();
    state.ResumeTiming();
  }
  if (!error.empty()) return failRun(state, error);
  check(state, name, false, count);
}

// Registers a case whose every iteration rebuilds a large table outside the
// timed region: a few iterations are enough and keep the run short.
template <typename Function>
void registerRebuilding(const RunMode& mode, const std::string& name, int rows, Function function) {
  benchmark::internal::Benchmark* benchmark =
      benchmark::RegisterBenchmark(name.c_str(), std::move(function));
  benchmark->Unit(benchmark::kMicrosecond)->Arg(mode.smoke ? 1000 : rows);
  benchmark->Iterations(mode.smoke ? 1 : 10);
}

const std::vector<int> kInsertSizes = {10'000, 100'000, 1'000'000};

}  // namespace

void registerExecuteBenchmarks(const RunMode& mode) {
  registerCase(mode, "minidb/execute_insert", kInsertSizes,
               [](benchmark::State& state) { minidbInsert(state, "execute_insert"); });
  registerCase(mode, "sqlite/execute_insert", kInsertSizes,
               [](benchmark::State& state) { sqliteInsert(state, false); });
  registerCase(mode, "minidb/execute_insert_prepared", kInsertSizes,
               [](benchmark::State& state) { minidbInsert(state, "execute_insert_prepared"); });
  registerCase(mode, "sqlite/execute_insert_prepared", kInsertSizes,
               [](benchmark::State& state) { sqliteInsert(state, true); });
  registerCase(mode, "minidb/split_statements", {100'000}, splitStatements);
  registerRebuilding(mode, "minidb/execute_update", 1'000'000, [](benchmark::State& state) {
    minidbChange(state, kUpdate, "execute_update");
  });
  registerRebuilding(mode, "sqlite/execute_update", 1'000'000, [](benchmark::State& state) {
    sqliteChange(state, kSqlUpdate, "execute_update");
  });
  registerRebuilding(mode, "minidb/execute_delete", 1'000'000, [](benchmark::State& state) {
    minidbChange(state, kDelete, "execute_delete");
  });
  registerRebuilding(mode, "sqlite/execute_delete", 1'000'000, [](benchmark::State& state) {
    sqliteChange(state, kSqlDelete, "execute_delete");
  });
}

}  // namespace minidb::bench
