// SQLite in memory, loaded with the same seeded tables as minidb, for
// measuring the two side by side. Tables carry no index and every column is
// TEXT.
//
// SQLite reports failures by codes; these classes keep the first message and
// hand it to the caller through error(), which a benchmark turns into a
// failed run.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "Workload.h"

namespace minidb::bench {

class SqliteDatabase {
 public:
  SqliteDatabase();
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Creates the table `shape` describes and inserts its rows in one
  // transaction.
  void load(const TableShape& shape);

  // Empty while every call so far has succeeded.
  const std::string& error() const { return firstError; }

  sqlite3* handle() { return database; }
  void fail(const std::string& what);

 private:
  void execute(const std::string& sql);

  sqlite3* database = nullptr;
  std::string firstError;
};

// A query's result as a reader keeps it: every text cell copied out, row
// after row.
struct QueryResult {
  std::vector<std::string> cells;
  int columns = 0;

  int rows() const { return columns == 0 ? 0 : static_cast<int>(cells.size()) / columns; }
};

// A statement prepared once and run any number of times with the same text
// parameters.
class SqliteQuery {
 public:
  SqliteQuery(SqliteDatabase& database, const std::string& sql,
              const std::vector<std::string>& parameters);
  ~SqliteQuery();
  SqliteQuery(const SqliteQuery&) = delete;
  SqliteQuery& operator=(const SqliteQuery&) = delete;

  // Steps through every result row and copies its cells into the result.
  QueryResult run();

 private:
  SqliteDatabase& database;
  sqlite3_stmt* statement = nullptr;
};

// The number of rows `sql` yields over freshly loaded `tables`; the database
// is gone again when the count is returned. -1 when SQLite failed.
int sqliteRowCount(const std::vector<TableShape>& tables, const std::string& sql,
                   const std::vector<std::string>& parameters);

}  // namespace minidb::bench
