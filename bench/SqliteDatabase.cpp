/*
 * Fills an in-memory SQLite connection with generated tables and runs prepared queries over it. A
 * table shape becomes a CREATE and one reused INSERT; a query is then prepared on the same
 * connection, stepped to its end and copied into a flat list of cells. Failures of either class
 * that are checked end in the database's fail(), so a caller loads, runs, and reads error() last.
 */
#include "SqliteDatabase.h"

#include <cstddef>

namespace minidb::bench {

SqliteDatabase::SqliteDatabase() {
  if (sqlite3_open(":memory:", &database) != SQLITE_OK) fail("open");
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(database); }

void SqliteDatabase::fail(const std::string& what) {
  // sqlite3_errmsg describes the connection's latest call, so fail() has to come straight after
  // the call that failed. Later failures are dropped because they often only follow from the
  // first.
  if (firstError.empty()) firstError = what + ": " + sqlite3_errmsg(database);
}

void SqliteDatabase::execute(const std::string& sql) {
  if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

void SqliteDatabase::load(const TableShape& shape) {
  std::string create = "CREATE TABLE " + shape.name + " (";
  std::string insert = "INSERT INTO " + shape.name + " VALUES (";
  for (std::size_t column = 0; column < shape.columns.size(); ++column) {
    // `types` may be shorter than `columns`; a column without a type becomes TEXT. Cells are bound
    // as text either way, and the REAL affinity turns them into numbers when stored.
    const bool real = column < shape.types.size() && shape.types[column] == "REAL";
    create += (column == 0 ? "" : ", ") + shape.columns[column] + (real ? " REAL" : " TEXT");
    insert += column == 0 ? "?" : ", ?";
  }
  execute(create + ")");
  execute("BEGIN");
  // Stays null when the prepare fails, which skips the insert loop; finalizing null does nothing.
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, (insert + ")").c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    fail("prepare insert");
  }
  int columns = static_cast<int>(shape.columns.size());
  for (int row = 0; statement != nullptr && row < shape.rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      std::string cell = shape.cell(row, column);
      // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, since `cell` is gone
      // before the step.
      sqlite3_bind_text(statement, column + 1, cell.data(), static_cast<int>(cell.size()),
                        SQLITE_TRANSIENT);
    }
    if (sqlite3_step(statement) != SQLITE_DONE) {
      fail("insert");
      break;
    }
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  execute("COMMIT");
}

SqliteQuery::SqliteQuery(SqliteDatabase& owner, const std::string& sql,
                         const std::vector<std::string>& parameters)
    : database(owner) {
  if (sqlite3_prepare_v2(database.handle(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    database.fail("prepare " + sql);
    return;
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    sqlite3_bind_text(statement, static_cast<int>(i) + 1, parameters[i].data(),
                      static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT);
  }
}

// A query has to be destroyed before its database: sqlite3_close refuses to close a connection
// with unfinalized statements.
SqliteQuery::~SqliteQuery() { sqlite3_finalize(statement); }

QueryResult SqliteQuery::run() {
  QueryResult result;
  if (statement == nullptr) return result;
  result.columns = sqlite3_column_count(statement);
  int status = SQLITE_ROW;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int column = 0; column < result.columns; ++column) {
      const unsigned char* text = sqlite3_column_text(statement, column);
      if (text == nullptr) {  // SQL NULL; the generated tables hold none
        // The empty cell keeps the list a multiple of `columns`, which rows() relies on.
        result.cells.emplace_back();
        continue;
      }
      int length = sqlite3_column_bytes(statement, column);
      result.cells.emplace_back(reinterpret_cast<const char*>(text),
                                static_cast<std::size_t>(length));
    }
  }
  if (status != SQLITE_DONE) database.fail("step");
  // Rewinds the statement but keeps its bound parameters, so the next run() starts from the first
  // row.
  sqlite3_reset(statement);
  return result;
}

int sqliteRowCount(const std::vector<TableShape>& tables, const std::string& sql,
                   const std::vector<std::string>& parameters) {
  SqliteDatabase database;
  for (const TableShape& table : tables) database.load(table);
  SqliteQuery query(database, sql, parameters);
  int rows = query.run().rows();
  return database.error().empty() ? rows : -1;
}

}  // namespace minidb::bench
