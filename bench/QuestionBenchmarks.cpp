// The questions' operators through Database::execute, beside SQLite running
// the same query as a prepared statement over typed tables without an index
// (SQLite may build an automatic index of its own for a subquery):
//
// - group_100/N, group_100000/N: `GROUP ( g ) ( COUNT AS n , SUM v AS s )`
//   over t (g VARCHAR, one of 100 or 100000 words; v INTEGER), beside
//   GROUP BY.
// - order_limit/N: `LIMIT ( 10 ) ORDER ( v DESC ) t`, beside ORDER BY v DESC
//   LIMIT 10; order/N: `ORDER ( v ) t`, every tuple sorted.
// - left_join/N, semijoin/N, antijoin/N: the join benchmark's relations a
//   (k, x) and b (k, y), beside LEFT JOIN (for which SQLite builds an
//   automatic index on b.k), IN and NOT IN (a list of b.k it builds once).
//   SQLite builds no index for a correlated EXISTS: it scans b for every
//   tuple of a, which at these sizes does not finish.
// - divide/N: r (student, course) of about N tuples, N / 10 students of whom
//   half take all 10 courses of s and the others 9, beside GROUP BY ...
//   HAVING COUNT; the double NOT EXISTS scans r for every pair of a tuple of
//   r and a course, and does not finish either.
// - select_product_join/N: `SELECT ( k kb = ) ( a PRODUCT RENAME ( kb , y )
//   b )`, beside the natural join of the same relations (rename_join/N,
//   minidb's own yardstick) and SQLite's WHERE a.k = b.k.
//
// Each side checks its result's tuple count against the other's. The
// smallest size of each case is there for the smoke test.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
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

std::uint64_t mixed(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A typed table: its name, its attributes' names and minidb types, the SQL
// types, and its cells by position.
struct TypedTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> types;
  std::vector<std::string> sqlTypes;
  int rows = 0;
  std::function<std::string(int row, int column)> cell;
};

// t (g, v): g one of `words` words, v distinct numbers in a scrambled
// order (row times an odd number, modulo 2^32).
TypedTable groupTable(int rows, int words) {
  return {
      "t",
      {"g", "v"},
      {"VARCHAR(8)", "INTEGER"},
      {"TEXT", "INTEGER"},
      rows,
      [words](int row, int column) {
        if (column == 1) {
          return std::to_string((static_cast<std::uint64_t>(row) * 2654435761ULL) % (1ULL << 32));
        }
        const std::uint64_t hash = mixed(static_cast<std::uint64_t>(row));
        return "w" + std::to_string(hash % static_cast<std::uint64_t>(words));
      }};
}

// r (student, course): student i takes courses 0 .. 9 when i is even and
// all but course i % 10 otherwise; s (course) holds the 10 courses.
std::vector<TypedTable> divisionTables(int rows) {
  const int students = rows / 10;
  std::vector<TypedTable> tables;
  // Tuple n is student n / 10 with course n % 10, the missing ones left out
  // through the row list.
  auto kept = std::make_shared<std::vector<int>>();
  for (int n = 0; n < students * 10; ++n) {
    const int student = n / 10;
    if (student % 2 == 1 && n % 10 == (student / 2) % 10) continue;
    kept->push_back(n);
  }
  tables.push_back({"r",
                    {"student", "course"},
                    {"INTEGER", "VARCHAR(8)"},
                    {"INTEGER", "TEXT"},
                    static_cast<int>(kept->size()),
                    [kept](int row, int column) {
                      const int n = (*kept)[static_cast<std::size_t>(row)];
                      return column == 0 ? std::to_string(n / 10) : "c" + std::to_string(n % 10);
                    }});
  tables.push_back({"s", {"course"}, {"VARCHAR(8)"}, {"TEXT"}, 10, [](int row, int) {
                      return "c" + std::to_string(row);
                    }});
  return tables;
}

Relation typedRelation(const TypedTable& table) {
  std::vector<Attribute> attributes;
  for (std::size_t column = 0; column < table.columns.size(); ++column) {
    Attribute attribute(table.columns[column], table.types[column], false);
    attribute.reserveCells(table.rows);
    for (int row = 0; row < table.rows; ++row) {
      attribute.addCell(table.cell(row, static_cast<int>(column)));
    }
    attributes.push_back(std::move(attribute));
  }
  return Relation(table.name, std::move(attributes));
}

void loadSqlite(sqlite3* database, const TypedTable& table) {
  std::string create = "CREATE TABLE " + table.name + " (";
  std::string insert = "INSERT INTO " + table.name + " VALUES (";
  for (std::size_t column = 0; column < table.columns.size(); ++column) {
    create += (column == 0 ? "" : ", ") + table.columns[column] + " " + table.sqlTypes[column];
    insert += column == 0 ? "?" : ", ?";
  }
  sqlite3_exec(database, (create + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(database, (insert + ")").c_str(), -1, &statement, nullptr);
  for (int row = 0; statement != nullptr && row < table.rows; ++row) {
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
      const std::string cell = table.cell(row, static_cast<int>(column));
      const int at = static_cast<int>(column) + 1;
      if (table.sqlTypes[column] == "INTEGER") {
        sqlite3_bind_int64(statement, at, std::stoll(cell));
      } else {
        sqlite3_bind_text(statement, at, cell.data(), static_cast<int>(cell.size()),
                          SQLITE_TRANSIENT);
      }
    }
    sqlite3_step(statement);
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
}

// Both sides of one family of tables, built once per size; `error` says
// why minidb refused a table.
struct Loaded {
  Database minidb;
  SqliteDatabase sqlite;
  std::string error;
};

Loaded& loaded(const std::string& family, int rows) {
  static std::map<std::string, std::unique_ptr<Loaded>> known;
  std::unique_ptr<Loaded>& entry = known[family + "/" + std::to_string(rows)];
  if (entry) return *entry;
  entry = std::make_unique<Loaded>();
  std::vector<TypedTable> tables;
  if (family == "group_100") tables.push_back(groupTable(rows, 100));
  if (family == "group_100000") tables.push_back(groupTable(rows, 100'000));
  if (family == "order") tables.push_back(groupTable(rows, 100));
  if (family == "divide") tables = divisionTables(rows);
  if (family == "join") {
    for (const Relation& relation : cachedRelations(kJoinData, rows)) {
      entry->error += entry->minidb.addRelation(relation).error;
    }
    for (const TableShape& shape : kJoinData.tables(rows)) entry->sqlite.load(shape);
  }
  for (const TypedTable& table : tables) {
    entry->error += entry->minidb.addRelation(typedRelation(table)).error;
    loadSqlite(entry->sqlite.handle(), table);
  }
  return *entry;
}

// The tuple count SQLite found for each case and size, for minidb's check.
long& sqliteRows(const std::string& name, int rows) {
  static std::map<std::string, long> known;
  return known.try_emplace(name + "/" + std::to_string(rows), -1).first->second;
}

struct Question {
  const char* name;
  const char* family;
  const char* line;
  // One query, or two whose faster one is the yardstick.
  std::vector<const char*> sql;
  std::vector<int> sizes;
};

void minidbQuestion(benchmark::State& state, const Question& question, const char* line) {
  const int rows = static_cast<int>(state.range(0));
  Loaded& tables = loaded(question.family, rows);
  if (!tables.error.empty()) return failRun(state, tables.error);
  Database& database = tables.minidb;
  long count = -1;
  for (auto _ : state) {
    ExecuteResult result = database.execute(line);
    if (!result.succeeded || !result.shown) return failRun(state, result.error);
    count = result.shown->getTupleCount();
    benchmark::DoNotOptimize(result);
  }
  const long expected = sqliteRows(question.name, rows);
  if (expected >= 0) expectRows(state, count, expected);
  state.counters["rows"] = static_cast<double>(count);
}

void sqliteQuestion(benchmark::State& state, const Question& question) {
  const int rows = static_cast<int>(state.range(0));
  SqliteDatabase& database = loaded(question.family, rows).sqlite;
  std::vector<std::unique_ptr<SqliteQuery>> queries;
  for (const char* sql : question.sql) {
    queries.push_back(std::make_unique<SqliteQuery>(database, sql, std::vector<std::string>{}));
  }
  // With two forms, the faster one of a first run each is timed.
  std::size_t fastest = 0;
  if (queries.size() > 1) {
    double best = 0;
    for (std::size_t i = 0; i < queries.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(queries[i]->run());
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (i == 0 || seconds < best) best = seconds, fastest = i;
    }
  }
  long count = -1;
  for (auto _ : state) {
    QueryResult result = queries[fastest]->run();
    benchmark::DoNotOptimize(result);
    count = result.rows();
  }
  if (!database.error().empty()) return failRun(state, database.error());
  sqliteRows(question.name, rows) = count;
  state.counters["rows"] = static_cast<double>(count);
}

const std::vector<Question>& questions() {
  static const std::vector<Question> all = {
      {"group_100",
       "group_100",
       "SHOW GROUP ( g ) ( COUNT AS n , SUM v AS s ) t ;",
       {"SELECT g, COUNT(*), SUM(v) FROM t GROUP BY g"},
       {1'000, 1'000'000}},
      {"group_100000",
       "group_100000",
       "SHOW GROUP ( g ) ( COUNT AS n , SUM v AS s ) t ;",
       {"SELECT g, COUNT(*), SUM(v) FROM t GROUP BY g"},
       {1'000, 1'000'000}},
      {"order_limit",
       "order",
       "SHOW LIMIT ( 10 ) ORDER ( v DESC ) t ;",
       {"SELECT * FROM t ORDER BY v DESC LIMIT 10"},
       {1'000, 1'000'000}},
      {"order",
       "order",
       "SHOW ORDER ( v ) t ;",
       {"SELECT * FROM t ORDER BY v"},
       {1'000, 1'000'000}},
      {"left_join",
       "join",
       "SHOW a LEFT JOIN b ;",
       {"SELECT a.k, a.x, b.y FROM a LEFT JOIN b ON a.k = b.k"},
       {1'000, 1'000'000}},
      {"semijoin",
       "join",
       "SHOW a SEMIJOIN b ;",
       {"SELECT * FROM a WHERE k IN (SELECT k FROM b)"},
       {1'000, 1'000'000}},
      {"antijoin",
       "join",
       "SHOW a ANTIJOIN b ;",
       {"SELECT * FROM a WHERE k NOT IN (SELECT k FROM b)"},
       {1'000, 1'000'000}},
      {"divide",
       "divide",
       "SHOW r DIVIDE s ;",
       {"SELECT student FROM r WHERE course IN (SELECT course FROM s) GROUP BY student "
        "HAVING COUNT(DISTINCT course) = (SELECT COUNT(*) FROM s)"},
       {1'000, 100'000}},
      {"select_product_join",
       "join",
       "SHOW SELECT ( k kb = ) ( a PRODUCT RENAME ( kb , y ) b ) ;",
       {"SELECT * FROM a, b WHERE a.k = b.k"},
       {1'000, 100'000}},
  };
  return all;
}

}  // namespace

void registerQuestionBenchmarks(const RunMode& mode) {
  for (const Question& question : questions()) {
    const std::string name = question.name;
    registerCase(mode, "sqlite/" + name, question.sizes,
                 [&question](benchmark::State& state) { sqliteQuestion(state, question); });
    registerCase(mode, "minidb/" + name, question.sizes, [&question](benchmark::State& state) {
      minidbQuestion(state, question, question.line);
    });
  }
  // The natural join that the selection over the product stands for.
  const Question& join = questions().back();
  registerCase(mode, "minidb/rename_join", join.sizes, [&join](benchmark::State& state) {
    minidbQuestion(state, join, "SHOW a JOIN RENAME ( k , y ) b ;");
  });
}

}  // namespace minidb::bench
