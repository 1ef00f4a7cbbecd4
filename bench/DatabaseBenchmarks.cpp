// A database directory beside SQLite on a file database in WAL mode, both in
// a scratch directory on disk (not tmpfs):
//
// - db_insert_tx/N: N INSERT statements into the keyed relation of
//   execute_insert inside one transaction, its COMMIT and sync included;
//   SQLite: one prepared, bound INSERT per tuple in one transaction with
//   synchronous=FULL, so that both commits sync.
// - db_open/N: opening a database that holds one N-tuple keyed relation
//   after a checkpoint (the relation of open/N); SQLite: opening the file and
//   reading every row. The "bytes" counter gives the directory's size and the
//   SQLite file's.
// - db_autocommit/N: N INSERT statements, each durable on its own; SQLite
//   with synchronous=FULL. Both are bound by the sync.
// - db_checkpoint/N: the close of a database holding an N-tuple relation
//   after one INSERT, which rewrites the relation's file (minidb only).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Checks.h"
#include "KeyedTuples.h"
#include "Registration.h"
#include "ScratchDirectory.h"
#include "database/Database.h"

namespace minidb::bench {

namespace {

std::uint64_t sizeOf(const std::filesystem::path& path) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(path, ignored))
    return std::filesystem::file_size(path, ignored);
  std::uint64_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
    if (entry.is_regular_file(ignored)) bytes += entry.file_size(ignored);
  }
  return bytes;
}

// An SQLite file database in WAL mode with synchronous=FULL.
struct SqliteFile {
  sqlite3* handle = nullptr;
  explicit SqliteFile(const std::string& path) {
    sqlite3_open(path.c_str(), &handle);
    sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  }
  ~SqliteFile() { sqlite3_close(handle); }
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  bool exec(const char* sql) {
    return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  // Inserts `tuples` through one prepared statement, in one transaction
  // when `together`.
  bool insert(const std::vector<KeyedTuple>& tuples, bool together) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "INSERT INTO t VALUES (?, ?, ?)", -1, &statement, nullptr) !=
        SQLITE_OK) {
      return false;
    }
    bool ok = !together || exec("BEGIN");
    for (const KeyedTuple& row : tuples) {
      sqlite3_bind_int64(statement, 1, row.id);
      sqlite3_bind_text(statement, 2, row.name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(statement, 3, row.group);
      ok = ok && sqlite3_step(statement) == SQLITE_DONE;
      sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return ok && (!together || exec("COMMIT"));
  }

  long readAll() {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle, "SELECT id, name, grp FROM t", -1, &statement, nullptr);
    long count = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      bytes += static_cast<std::size_t>(sqlite3_column_int64(statement, 0));
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, 1));
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
      ++count;
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(statement);
    return count;
  }
};

long tuplesOf(const Database& database) {
  const Relation* relation = database.findRelation("t");
  return relation == nullptr ? -1 : relation->getTupleCount();
}

void minidbInsertTransaction(benchmark::State& state, bool together) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string>& lines = keyedInsertLines(count, false);
  ScratchDirectory scratch;
  if (!scratch.ok()) return failRun(state, "no scratch directory");
  long tuples = -1;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all("db");
    OpenedDatabase opened = Database::open("db");
    if (!opened.database) return failRun(state, opened.error);
    opened.database->execute(kKeyedCreate);
    state.ResumeTiming();
    if (together) opened.database->execute("BEGIN ;");
    for (const std::string& line : lines) {
      if (!opened.database->execute(line).succeeded) return failRun(state, "refused: " + line);
    }
    if (together && !opened.database->execute("COMMIT ;").succeeded) {
      return failRun(state, "COMMIT refused");
    }
    state.PauseTiming();
    tuples = tuplesOf(*opened.database);
    opened.database.reset();
    state.ResumeTiming();
  }
  expectRows(state, tuples, count);
}

void sqliteInsertTransaction(benchmark::State& state, bool together) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<KeyedTuple>& tuples = keyedTuples(count);
  ScratchDirectory scratch;
  if (!scratch.ok()) return failRun(state, "no scratch directory");
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* name : {"t.sqlite", "t.sqlite-wal", "t.sqlite-shm"})
      std::filesystem::remove(name);
    auto sqlite = std::make_unique<SqliteFile>("t.sqlite");
    sqlite->exec(kKeyedSqlCreate);
    state.ResumeTiming();
    if (!sqlite->insert(tuples, together)) return failRun(state, sqlite3_errmsg(sqlite->handle));
    state.PauseTiming();
    sqlite.reset();
    state.ResumeTiming();
  }
}

// A checkpointed database directory "db" holding `count` tuples as t.
bool writeDatabase(benchmark::State& state, int count) {
  Database memory;
  std::vector<Attribute> columns = {Attribute("id", "INTEGER", true),
                                    Attribute("name", "VARCHAR(16)", false),
                                    Attribute("grp", "INTEGER", false)};
  for (Attribute& column : columns) column.reserveCells(count);
  for (const KeyedTuple& row : keyedTuples(count)) {
    columns[0].addCell(std::to_string(row.id));
    columns[1].addCell(row.name);
    columns[2].addCell(std::to_string(row.group));
  }
  if (!memory.addRelation(Relation("t", std::move(columns))).succeeded) {
    failRun(state, "t was refused");
    return false;
  }
  const std::string error = memory.saveTo("db");
  if (!error.empty()) failRun(state, error);
  return error.empty();
}

void minidbOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchDirectory scratch;
  if (!scratch.ok() || !writeDatabase(state, count)) return failRun(state, "no database");
  long tuples = -1;
  for (auto _ : state) {
    OpenedDatabase opened = Database::open("db");
    if (!opened.database) return failRun(state, opened.error);
    state.PauseTiming();
    tuples = tuplesOf(*opened.database);
    opened.database.reset();
    state.ResumeTiming();
  }
  expectRows(state, tuples, count);
  state.counters["bytes"] = static_cast<double>(sizeOf("db"));
}

void sqliteOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchDirectory scratch;
  if (!scratch.ok()) return failRun(state, "no scratch directory");
  {
    SqliteFile sqlite("t.sqlite");
    sqlite.exec(kKeyedSqlCreate);
    if (!sqlite.insert(keyedTuples(count), true)) return failRun(state, "insert failed");
    sqlite.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  long tuples = -1;
  for (auto _ : state) {
    SqliteFile sqlite("t.sqlite");
    tuples = sqlite.readAll();
  }
  expectRows(state, tuples, count);
  state.counters["bytes"] = static_cast<double>(sizeOf("t.sqlite"));
}

void minidbCheckpoint(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchDirectory scratch;
  if (!scratch.ok() || !writeDatabase(state, count)) return failRun(state, "no database");
  long next = count;
  for (auto _ : state) {
    state.PauseTiming();
    OpenedDatabase opened = Database::open("db");
    if (!opened.database) return failRun(state, opened.error);
    opened.database->execute("INSERT INTO t VALUES FROM ( " + std::to_string(next++) +
                             " , extra , 1 ) ;");
    state.ResumeTiming();
    const CloseResult closed = opened.database->close();
    if (!closed.checkpointWritten) return failRun(state, closed.error);
    state.PauseTiming();
    opened.database.reset();
    state.ResumeTiming();
  }
}

// Each iteration rebuilds its files outside the timed region: a few are
// enough.
template <typename Function>
void registerFew(const RunMode& mode, const std::string& name, int size, int smokeSize,
                 Function function) {
  benchmark::internal::Benchmark* benchmark =
      benchmark::RegisterBenchmark(name.c_str(), std::move(function));
  benchmark->Unit(benchmark::kMicrosecond)->Arg(mode.smoke ? smokeSize : size);
  benchmark->Iterations(mode.smoke ? 1 : 5);
}

}  // namespace

void registerDatabaseBenchmarks(const RunMode& mode) {
  registerFew(mode, "minidb/db_insert_tx", 100'000, 1000,
              [](benchmark::State& state) { minidbInsertTransaction(state, true); });
  registerFew(mode, "sqlite/db_insert_tx", 100'000, 1000,
              [](benchmark::State& state) { sqliteInsertTransaction(state, true); });
  registerFew(mode, "minidb/db_open", 1'000'000, 1000, minidbOpen);
  registerFew(mode, "sqlite/db_open", 1'000'000, 1000, sqliteOpen);
  registerFew(mode, "minidb/db_autocommit", 1000, 10,
              [](benchmark::State& state) { minidbInsertTransaction(state, false); });
  registerFew(mode, "sqlite/db_autocommit", 1000, 10,
              [](benchmark::State& state) { sqliteInsertTransaction(state, false); });
  registerFew(mode, "minidb/db_checkpoint", 1'000'000, 1000, minidbCheckpoint);
}

}  // namespace minidb::bench
