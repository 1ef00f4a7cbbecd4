#include "engine/DBEngine.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <utility>

#include "engine/SaveFile.h"

namespace minidb {

namespace {

constexpr const char* kSaveFileName = "savefile.txt";
constexpr const char* kSaveFailed = "Failure to save: savefile.txt could not be written.\n";

}  // namespace

DBEngine::DBEngine() = default;

void DBEngine::storeCommands(std::string line) { commands.push_back(std::move(line)); }

bool DBEngine::save() {
  if (replaceFileWithLines(kSaveFileName, commands)) return true;
  std::cout << kSaveFailed;
  return false;
}

bool DBEngine::saveLog(const std::string& path, int& error) const {
  std::string contents;
  std::size_t size = 0;
  for (const std::string& line : commands) size += line.size() + 1;
  contents.reserve(size);
  for (const std::string& line : commands) {
    contents += line;
    contents += '\n';
  }
  return replaceFile(path, contents, error);
}

void DBEngine::createTable(std::string tableName) { relations.emplace_back(std::move(tableName)); }

void DBEngine::createTable(std::string tableName, std::vector<Attribute> attributes) {
  relations.emplace_back(std::move(tableName), std::move(attributes));
}

void DBEngine::createTable(Relation relation) { relations.push_back(std::move(relation)); }

bool DBEngine::dropTable(const std::string& tableName) {
  const auto found =
      std::find_if(relations.begin(), relations.end(),
                   [&](const Relation& relation) { return relation.getTableName() == tableName; });
  if (found == relations.end()) return false;
  relations.erase(found);
  return true;
}

std::vector<Relation> DBEngine::getRelations() const {
  return std::vector<Relation>(relations.begin(), relations.end());
}

Relation* DBEngine::getTableFromName(const std::string& tableName) {
  const DBEngine& self = *this;
  return const_cast<Relation*>(self.getTableFromName(tableName));
}

const Relation* DBEngine::getTableFromName(const std::string& tableName) const {
  for (const Relation& relation : relations) {
    if (relation.getTableName() == tableName) return &relation;
  }
  return nullptr;
}

}  // namespace minidb
