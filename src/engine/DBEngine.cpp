#include "engine/DBEngine.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <memory>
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
  if (needed > commandLog.capacity())
    commandLog.reserve(std::max(needed, 2 * commandLog.capacity()));
  commandLog.append(line);
  commandLog.push_back('\n');
}

bool DBEngine::saveLog(const std::string& path, int& error) const {
  return replaceFile(path, commandLog, error);
}

bool DBEngine::save() {
  int error = 0;
  if (saveLog(kSaveFileName, error)) return true;
  std::cout << kSaveFailed;
  return false;
}

void DBEngine::createTable(std::string tableName) {
  relations.push_back(std::make_unique<Relation>(std::move(tableName)));
}

void DBEngine::createTable(std::string tableName, std::vector<Attribute> attributes) {
  relations.push_back(std::make_unique<Relation>(std::move(tableName), std::move(attributes)));
}

void DBEngine::createTable(Relation relation) {
  relations.push_back(std::make_unique<Relation>(std::move(relation)));
}

bool DBEngine::dropTable(const std::string& tableName) {
  const auto found = std::find_if(relations.begin(), relations.end(), [&](const auto& relation) {
    return relation->getTableName() == tableName;
  });
  if (found == relations.end()) return false;
  relations.erase(found);
  return true;
}

std::vector<Relation> DBEngine::getRelations() const {
  std::vector<Relation> copies;
  copies.reserve(relations.size());
  for (const auto& relation : relations) copies.push_back(*relation);
  return copies;
}

Relation* DBEngine::getTableFromName(const std::string& tableName) {
  const DBEngine& self = *this;
  return const_cast<Relation*>(self.getTableFromName(tableName));
}

const Relation* DBEngine::getTableFromName(const std::string& tableName) const {
  for (const auto& relation : relations) {
    if (relation->getTableName() == tableName) return relation.get();
  }
  return nullptr;
}

}  // namespace minidb
