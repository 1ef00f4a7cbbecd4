// An in-memory SQLite database, the reference the differential tests hold
// minidb's results against: it runs SQL text and reads result rows back with
// every cell as text (a NULL as kNullCell), so that they compare directly
// with minidb's tuples.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "support/NullCell.h"

namespace minidb::testing {

// One tuple as text, and a list of them in the order SQLite or minidb gave.
using SqliteRow = std::vector<std::string>;
using SqliteRows = std::vector<SqliteRow>;

class Sqlite {
 public:
  Sqlite() { sqlite3_open(":memory:", &db); }
  ~Sqlite() { sqlite3_close(db); }
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;

  // Whether all of `sql` ran; a refusal is an expected outcome, not a fault.
  bool tryRun(const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  // Runs `sql`, which must succeed: a refusal fails the test with SQLite's
  // message.
  void run(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << (message ? message : "error") << " in " << sql;
    }
    sqlite3_free(message);
  }

  // The rows of `sql`, run with `parameters` bound as text, every cell read
  // as text; the column names go to `names` when it is given. A query SQLite
  // cannot prepare or finish fails the test.
  SqliteRows query(const std::string& sql, const std::vector<std::string>& parameters = {},
                   std::vector<std::string>* names = nullptr) {
    SqliteRows rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
      return rows;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      sqlite3_bind_text(statement, static_cast<int>(i) + 1, parameters[i].data(),
                        static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT);
    }
    const int columns = sqlite3_column_count(statement);
    if (names) {
      names->clear();
      for (int k = 0; k < columns; ++k) names->emplace_back(sqlite3_column_name(statement, k));
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      SqliteRow row;
      for (int k = 0; k < columns; ++k) {
        if (sqlite3_column_type(statement, k) == SQLITE_NULL) {
          row.push_back(kNullCell);
          continue;
        }
        const unsigned char* text = sqlite3_column_text(statement, k);
        row.emplace_back(reinterpret_cast<const char*>(text),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement, k)));
      }
      rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE) ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  sqlite3* db = nullptr;
};

// `rows` in ascending order, for comparing results as sets or multisets.
inline SqliteRows sorted(SqliteRows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace minidb::testing
