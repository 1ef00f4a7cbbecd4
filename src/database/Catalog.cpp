/*
 * Keeps, beside each table the engine holds, a map entry under the same name with the table's key
 * index and attribute types, and adds or removes the two together. The free functions prepare a
 * relation for entry: they check names, turn a CREATE's columns into attributes and types, and
 * work out the key positions an index needs. Checks return false and fill `error` on refusal,
 * leaving it alone on success.
 */
#include "database/Catalog.h"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "types/Values.h"

namespace minidb {

// Both halves must exist: a table without its index entry is reported as missing. The index and
// type pointers reach into the map's own element, so they survive other insertions but not a drop
// of this table.
Catalog::Entry Catalog::find(const std::string& name, std::string& error) {
  Relation* relation = tables.getTableFromName(name);
  const auto found = extras.find(name);
  if (relation == nullptr || found == extras.end()) {
    error = noRelationNamed(name);
    return {};
  }
  return {relation, &found->second.key, &found->second.types};
}

void Catalog::log(std::string line) { tables.storeCommands(std::move(line)); }

bool Catalog::saveLog(const std::string& path, int& error) const {
  return tables.saveLog(path, error);
}

std::vector<std::string> Catalog::relationNames() const {
  std::vector<std::string> names;
  for (const Relation& relation : tables.getRelations()) names.push_back(relation.getTableName());
  return names;
}

const Relation* Catalog::findRelation(const std::string& name) const {
  return tables.getTableFromName(name);
}

const Relation* Catalog::findRelation(const std::string& name, std::string& error) const {
  const Relation* relation = findRelation(name);
  if (relation == nullptr) error = noRelationNamed(name);
  return relation;
}

std::vector<int> Catalog::keyColumns(const std::string& name) const {
  const auto found = extras.find(name);
  return found == extras.end() ? std::vector<int>{} : found->second.key.keyColumns();
}

std::string noRelationNamed(const std::string& name) { return "no relation named " + name; }

bool Catalog::nameIsFree(const std::string& name, std::string& error) const {
  if (findRelation(name) == nullptr) return true;
  error = "a relation named " + name + " already exists";
  return false;
}

bool checkRelationName(const std::string& name, std::string& error) {
  if (isValidName(name)) return true;
  error = quoted(name) + " is not a valid relation name";
  return false;
}

bool checkAttributeName(const std::string& relation, const std::string& attribute,
                        std::unordered_set<std::string>& earlier, std::string& error) {
  if (!isValidName(attribute)) {
    error = quoted(attribute) + " is not a valid attribute name";
    return false;
  }
  // insert() tests and records in one step: `second` is false when the name is already there.
  // Names are compared exactly, so names that differ only in case count as two.
  if (!earlier.insert(attribute).second) {
    error = relation + " has two attributes named " + attribute;
    return false;
  }
  return true;
}

// Every check runs before the output vectors are touched, so a refusal leaves them as they were.
// Results are appended, so the vectors should come in empty.
bool declaredAttributes(const CreateStatement& create, std::vector<Attribute>& attributes,
                        std::vector<ValueType>& types, std::string& error) {
  const std::string& name = create.relation.text;
  if (create.columns.empty()) {
    error = name + " needs at least one attribute";
    return false;
  }
  std::unordered_set<std::string> names;
  for (const ColumnDefinition& column : create.columns) {
    const std::string& attribute = column.name.text;
    if (!checkAttributeName(name, attribute, names, error)) return false;
    if (column.type == ColumnType::kVarchar && column.size < 1) {
      error = "the size of " + attribute + " must be at least 1";
      return false;
    }
  }
  // An empty key clause is refused, while an absent one passes with no attribute flagged, which
  // keyColumnsOf later reads as a key of all attributes.
  if (create.hasPrimaryKey && create.primaryKey.empty()) {
    error = "the PRIMARY KEY of " + name + " names no attribute";
    return false;
  }
  // The views borrow the tokens' texts in `create`, which outlives this set.
  std::unordered_set<std::string_view> keys;
  for (const Token& key : create.primaryKey) {
    if (names.count(key.text) == 0) {
      error = key.text + " in the PRIMARY KEY is not an attribute of " + name;
      return false;
    }
    if (!keys.insert(key.text).second) {
      error = key.text + " appears twice in the PRIMARY KEY of " + name;
      return false;
    }
  }
  // Both lists grow in step, so a position means the same attribute in each. For a INTEGER, b
  // VARCHAR(20), PRIMARY KEY (b), the types get sizes 0 and 20, and only b is flagged.
  for (const ColumnDefinition& column : create.columns) {
    const ValueType type{column.type, column.type == ColumnType::kVarchar ? column.size : 0};
    attributes.emplace_back(column.name.text, typeText(type), keys.count(column.name.text) > 0);
    types.push_back(type);
  }
  return true;
}

std::optional<ValueType> attributeType(const Attribute& attribute, std::string& error) {
  const std::optional<ValueType> type = readTypeText(attribute.getType());
  if (!type) {
    error = quoted(attribute.getType()) + " is not a type (attribute " + attribute.getName() +
            "): the types are INTEGER, REAL and VARCHAR(n)";
  }
  return type;
}

void Catalog::add(Relation relation, KeyIndex key, std::vector<ValueType> types) {
  // The index first: should the table then fail for want of memory, no
  // index is left without its table.
  const std::string name = relation.getTableName();
  // The name was copied out because `relation` is moved from below. An entry already under this
  // name would be overwritten here, then erased if createTable threw, so the name must be free.
  const auto entry = extras.insert_or_assign(name, Extras{std::move(key), std::move(types)}).first;
  try {
    tables.createTable(std::move(relation));
  } catch (...) {
    extras.erase(entry);
    throw;
  }
}

// The index entry goes only once the engine has dropped the table; a false result leaves the map
// untouched.
bool Catalog::drop(const std::string& name) {
  if (!tables.dropTable(name)) return false;
  extras.erase(name);
  return true;
}

// Positions come out increasing: flags no, yes, no, yes give {1, 3}, and three unflagged
// attributes give {0, 1, 2}.
std::vector<int> keyColumnsOf(const Relation& relation) {
  std::vector<int> flagged;
  const std::vector<Attribute>& attributes = relation.attributeList();
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    if (attributes[k].isKey()) flagged.push_back(static_cast<int>(k));
  }
  if (!flagged.empty()) return flagged;
  std::vector<int> all;
  for (std::size_t k = 0; k < attributes.size(); ++k) all.push_back(static_cast<int>(k));
  return all;
}

// Clause order matters: for attributes a, b, c, PRIMARY KEY (c, a) gives {2, 0}, where the flags
// alone would give {0, 2}. The key names must have passed declaredAttributes, since positions are
// not checked here.
std::vector<int> declaredKeyColumns(const CreateStatement& create, const Relation& relation) {
  if (create.primaryKey.empty()) return keyColumnsOf(relation);
  std::vector<int> columns;
  for (const Token& key : create.primaryKey) {
    columns.push_back(relation.findAttributePosition(key.text));
  }
  return columns;
}

std::string nullInKeyError(const std::string& attribute) {
  return "NULL cannot stand in a key attribute (attribute " + attribute + ")";
}

// Joe stays bare, while New York and the empty text are quoted. describeKey writes a missing value
// as bare NULL itself and never passes it here.
std::string describeValue(std::string_view value) {
  // Quoted, the text NULL is told from the missing value.
  const bool plain =
      !value.empty() && value != "NULL" && value.find_first_of(" \t\"") == std::string_view::npos;
  return plain ? std::string(value) : quoted(value);
}

}  // namespace minidb
