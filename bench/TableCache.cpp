/*
 * Memoizes generated tables in function-local maps, one for relations and one for SQLite
 * databases, both keyed by data set name and row count.
 */
#include "TableCache.h"

#include <map>
#include <memory>
#include <string>

namespace minidb::bench {

namespace {

std::string cacheKey(const DataSet& data, int rows) {
  return std::string(data.name) + "/" + std::to_string(rows);
}

}  // namespace

const std::vector<Relation>& cachedRelations(const DataSet& data, int rows) {
  static std::map<std::string, std::vector<Relation>> cache;
  // try_emplace builds only for a new key. Map nodes don't move, so references returned earlier
  // stay valid as other sizes are added.
  auto [entry, added] = cache.try_emplace(cacheKey(data, rows));
  if (added) {
    for (const TableShape& shape : data.tables(rows)) entry->second.push_back(buildRelation(shape));
  }
  return entry->second;
}

SqliteDatabase& cachedDatabase(const DataSet& data, int rows) {
  static std::map<std::string, std::unique_ptr<SqliteDatabase>> cache;
  std::unique_ptr<SqliteDatabase>& database = cache[cacheKey(data, rows)];
  if (!database) {
    database = std::make_unique<SqliteDatabase>();
    for (const TableShape& shape : data.tables(rows)) database->load(shape);
  }
  return *database;
}

}  // namespace minidb::bench
