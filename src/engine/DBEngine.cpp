/*
 * Keeps the command log and the catalog of tables, with an index from table name to table that is
 * built at a look-up and kept up to date by later additions and drops. Tables may share a name,
 * and a look-up gives the earliest one. The index is only an aid: whenever it is out of date or
 * memory for it runs out, it is marked unusable and the list of relations remains the authority.
 */
#include "engine/DBEngine.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <memory>
#include <new>
#include <utility>

#include "engine/CommandLog.h"
#include "io/ReplaceFile.h"

namespace minidb {

namespace {

constexpr const char* kSaveFileName = "savefile.txt";
constexpr const char* kSaveFailed = "Failure to save: savefile.txt could not be written.\n";

}  // namespace

DBEngine::DBEngine() = default;

void storeCommands(DBEngine& engine, std::string line) { engine.storeCommands(std::move(line)); }

void DBEngine::storeCommands(std::string line) {
  // Grown by hand, so that a line and its "\n" reallocate the log at most
  // once, and a failed allocation leaves it unchanged.
  std::size_t needed = commandLog.size() + line.size() + 1;
  // At least doubling keeps the total copying in proportion to the log's length over many short
  // lines.
  if (needed > commandLog.capacity())
    commandLog.reserve(std::max(needed, 2 * commandLog.capacity()));
  commandLog.append(line);
  commandLog.push_back('\n');
}

bool DBEngine::saveLog(const std::string& path, int& error) const {
  return replaceFile(path, commandLog, error, {WriteTarget::kStream});
}

bool DBEngine::save() {
  int error = 0;
  if (saveLog(kSaveFileName, error)) return true;
  std::cout << kSaveFailed;
  return false;
}

void DBEngine::createTable(std::string tableName) { createTable(Relation(std::move(tableName))); }

void DBEngine::createTable(std::string tableName, std::vector<Attribute> attributes) {
  createTable(Relation(std::move(tableName), std::move(attributes)));
}

void DBEngine::createTable(Relation relation) {
  // Each relation is allocated on its own, so the pointers in the index stay valid when the list
  // grows.
  relations.push_back(std::make_unique<Relation>(std::move(relation)));
  const Relation& added = *relations.back();
  // A later renaming moves this counter, which is how a look-up notices that the index has stale
  // names.
  added.countTableNameChangesIn(&tableNameChanges);
  if (!indexed) return;
  try {
    // try_emplace leaves an existing entry alone, so the earlier table keeps the name.
    if (!tablesByName.try_emplace(added.getTableName(), &added).second) namesRepeat = true;
  } catch (const std::bad_alloc&) {
    // The table is in; the index is rebuilt at the next look-up.
    indexed = false;
  }
}

bool DBEngine::dropTable(const std::string& tableName) {
  const Relation* first = getTableFromName(tableName);
  if (first == nullptr) return false;
  const auto found =
      std::find_if(relations.begin(), relations.end(),
                   [first](const auto& relation) { return relation.get() == first; });
  relations.erase(found);
  // With tables A and A, dropping the first must bring the second into view; erasing the entry
  // would hide it, so the index is rebuilt instead.
  if (namesRepeat) {
    indexed = false;
  } else {
    tablesByName.erase(tableName);
  }
  return true;
}

std::vector<Relation> DBEngine::getRelations() const {
  std::vector<Relation> copies;
  copies.reserve(relations.size());
  for (const auto& relation : relations) copies.push_back(*relation);
  return copies;
}

Relation* DBEngine::getTableFromName(const std::string& tableName) {
  // The const reference selects the const overload, without which this would call itself.
  const DBEngine& self = *this;
  return const_cast<Relation*>(self.getTableFromName(tableName));
}

const Relation* DBEngine::getTableFromName(const std::string& tableName) const {
  try {
    if (!indexed || indexedAtChange != tableNameChanges) indexTables();
    const auto found = tablesByName.find(tableName);
    return found == tablesByName.end() ? nullptr : found->second;
  } catch (const std::bad_alloc&) {
    // Without memory for the index the catalog is walked instead.
    indexed = false;
    for (const auto& relation : relations) {
      if (relation->getTableName() == tableName) return relation.get();
    }
    return nullptr;
  }
}

void DBEngine::indexTables() const {
  tablesByName.clear();
  namesRepeat = false;
  for (const auto& relation : relations) {
    if (!tablesByName.try_emplace(relation->getTableName(), relation.get()).second) {
      namesRepeat = true;
    }
  }
  // Set only once the loop has finished; if an insertion throws, the look-up's handler marks the
  // index unusable.
  indexed = true;
  indexedAtChange = tableNameChanges;
}

}  // namespace minidb
