// The engine's relational-algebra operations. None of them reads or changes
// the engine's own state.
#include "engine/DBEngine.h"

#include <utility>

#include "engine/Condition.h"

namespace minidb {

Relation DBEngine::selection(std::string attributeName, std::string value, Relation relation) {
  return equality(std::move(attributeName), std::move(value), std::move(relation));
}

// TODO: the remaining operations are not built yet; each returns its first
// relation unchanged.
Relation DBEngine::projection(std::vector<std::string>, Relation relation) { return relation; }

Relation DBEngine::product(std::string tableName, Relation, Relation) {
  return Relation(std::move(tableName));
}

void DBEngine::rename(Relation&, std::vector<std::string>, std::vector<std::string>) {}

Relation DBEngine::setUnion(Relation first, Relation) { return first; }

Relation DBEngine::setDifference(Relation first, Relation) { return first; }

Relation DBEngine::setIntersection(Relation first, Relation) { return first; }

}  // namespace minidb
