#include "engine/DBEngine.h"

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

void DBEngine::createTable(std::string tableName) { relations.emplace_back(std::move(tableName)); }

void DBEngine::createTable(std::string tableName, std::vector<Attribute> attributes) {
  relations.emplace_back(std::move(tableName), std::move(attributes));
}

void DBEngine::createTable(Relation relation) { relations.push_back(std::move(relation)); }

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
