#include "database/FileStatements.h"

#include <optional>
#include <utility>

#include "database/RelationFile.h"
#include "database/RelationStatements.h"

namespace minidb {

namespace {

bool save(const Catalog& catalog, const std::string& name, std::string& error) {
  const Relation* relation = catalog.findRelation(name, error);
  if (relation == nullptr) return false;
  return saveRelationFile(*relation, relationFilePath(name), error);
}

bool open(Catalog& catalog, const std::string& name, std::string& error) {
  if (!catalog.nameIsFree(name, error)) return false;
  const std::string path = relationFilePath(name);
  std::optional<Relation> relation = openRelationFile(path, name, error);
  if (!relation) return false;
  // The file holds what the writer wrote; the key is the catalog's to check.
  if (enterRelation(catalog, std::move(*relation), error)) return true;
  error = path + ": " + error;
  return false;
}

}  // namespace

std::string relationFilePath(const std::string& name) { return name + ".db"; }

bool carryOutFileStatement(Catalog& catalog, const FileStatement& statement, std::string& error) {
  const std::string& name = statement.relation.text;
  // The reader takes only valid names for a relation; checked once more
  // here, since this name becomes a path.
  if (!checkRelationName(name, error)) return false;
  switch (statement.kind) {
    case FileStatement::Kind::kSave:
      return save(catalog, name, error);
    case FileStatement::Kind::kOpen:
      return open(catalog, name, error);
    case FileStatement::Kind::kClose:
      if (!save(catalog, name, error)) return false;
      catalog.drop(name);
      return true;
  }
  return false;
}

}  // namespace minidb
