/*
 * Carries out SAVE, OPEN and CLOSE, and turns the text of a relation file into a relation. On OPEN
 * the file's contents go to a reader that hands over one tuple at a time, the cells gather in
 * columns held apart from the catalog, and only the finished relation is entered there. The key
 * columns travel beside the relation as a list of positions. A refusal at any stage comes back as
 * false or nothing, with the error text set.
 */
#include "database/FileStatements.h"

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "database/Catalog.h"
#include "database/RelationStatements.h"
#include "formats/RelationFile.h"
#include "io/WholeFile.h"
#include "types/Interruption.h"
#include "types/Values.h"

namespace minidb {

namespace {

// The reader has to get through readCreate before its create() and expectedTuples() are used.
// After that each tuple adds one cell or NULL to every column, so the columns stay equally long;
// this relies on readTuple giving a value for each attribute.
std::optional<Relation> carryOutRelationFile(std::string_view text, const std::string& path,
                                             const std::string& name, std::vector<int>& keyColumns,
                                             std::string& error) {
  RelationFileReader reader(text, path, name);
  if (!reader.readCreate(error)) return std::nullopt;
  std::vector<Attribute> attributes;
  std::vector<ValueType> types;
  std::string what;
  if (!declaredAttributes(reader.create(), attributes, types, what)) {
    error = reader.lineError(what);
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const Attribute& attribute : attributes) names.push_back(attribute.getName());
  const auto expected = static_cast<int>(reader.expectedTuples());
  for (Attribute& attribute : attributes) attribute.reserveCells(expected);

  std::vector<Token>* values = nullptr;
  for (;;) {
    checkInterrupt();
    const RelationFileReader::Next next = reader.readTuple(values, error);
    if (next == RelationFileReader::Next::kEnd) break;
    if (next == RelationFileReader::Next::kRefused) return std::nullopt;
    // The relation is built aside: a refusal drops it whole.
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      // NULL is dealt with before checkValue, so the type check sees real values only, and a NULL
      // in a key attribute refuses the whole file.
      if (isNullValue((*values)[i])) {
        if (attributes[i].isKey()) {
          error = reader.lineError(nullInKeyError(names[i]));
          return std::nullopt;
        }
        attributes[i].addNull();
        continue;
      }
      std::string& value = (*values)[i].text;
      if (!checkValue(types[i], value, names[i], what)) {
        error = reader.lineError(what);
        return std::nullopt;
      }
      // The text is moved out of the reader's token, so the check has to come first and the
      // token's text must not be read afterwards.
      attributes[i].addCell(std::move(value));
    }
  }
  Relation relation(name, std::move(attributes));
  // The attributes were moved away above, so the key's positions are worked out against the
  // finished relation.
  keyColumns = declaredKeyColumns(reader.create(), relation);
  return relation;
}

bool save(const Catalog& catalog, const std::string& name, std::string& error) {
  const Relation* relation = catalog.findRelation(name, error);
  if (relation == nullptr) return false;
  return saveRelationFile(*relation, relationFilePath(name), error, catalog.keyColumns(name));
}

bool open(Catalog& catalog, const std::string& name, std::string& error) {
  // Asked before the file is touched, so that a taken name costs no reading.
  if (!catalog.nameIsFree(name, error)) return false;
  const std::string path = relationFilePath(name);
  std::vector<int> keyColumns;
  std::optional<Relation> relation = openRelationFile(path, name, error, &keyColumns);
  if (!relation) return false;
  // The file holds what the writer wrote; the key is the catalog's to check.
  if (enterRelation(catalog, std::move(*relation), error, std::move(keyColumns))) return true;
  // Entering the relation gives an error without the file's name, so for r the message gets "r.db:
  // " in front.
  error = path + ": " + error;
  return false;
}

}  // namespace

std::string relationFilePath(const std::string& name) { return name + ".db"; }

std::optional<Relation> relationFromFileText(std::string_view text, const std::string& path,
                                             const std::string& name, std::string& error,
                                             std::vector<int>* keyColumns) {
  // Running out of memory anywhere in the build becomes an ordinary refusal, and unwinding frees
  // the half-built columns. Other exceptions pass through to the caller.
  try {
    std::vector<int> declared;
    std::optional<Relation> relation = carryOutRelationFile(text, path, name, declared, error);
    // The caller's list is written on success only; after a refusal it is as it was.
    if (relation && keyColumns != nullptr) *keyColumns = std::move(declared);
    return relation;
  } catch (const std::bad_alloc&) {
    error = kOutOfMemoryError;
    return std::nullopt;
  }
}

std::optional<Relation> openRelationFile(const std::string& path, const std::string& name,
                                         std::string& error, std::vector<int>* keyColumns) {
  std::string contents;
  if (!readWholeFile(path, contents, error)) return std::nullopt;
  return relationFromFileText(contents, path, name, error, keyColumns);
}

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
