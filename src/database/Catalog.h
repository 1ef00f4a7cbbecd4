// The database's catalog: the engine's tables, each with the hash index on
// its key beside it. Every table of the engine that entered through the
// catalog has an index in step with it; the statements keep them so.
//
// Internal to the database layer.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/KeyIndex.h"
#include "engine/DBEngine.h"
#include "grammar/Statement.h"
#include "storage/Relation.h"
#include "types/Values.h"

namespace minidb {

class Catalog {
 public:
  // A table, its index and its attributes' types, found together.
  struct Entry {
    Relation* relation = nullptr;
    KeyIndex* key = nullptr;
    const std::vector<ValueType>* types = nullptr;
  };

  // The engine that holds the tables, for reading them.
  const DBEngine& engine() const { return tables; }

  // Appends `line`, unchanged, to the engine's command log.
  void log(std::string line);
  // Writes the command log to `path` (DBEngine::saveLog).
  bool saveLog(const std::string& path, int& error) const;
  // The tables' names, in order of creation.
  std::vector<std::string> relationNames() const;

  // The table named `name`, its index and its types; all null, with
  // `error` set to noRelationNamed(name), when there is none.
  Entry find(const std::string& name, std::string& error);
  // The table named `name`, or nullptr; the second sets `error` as find
  // does.
  const Relation* findRelation(const std::string& name) const;
  const Relation* findRelation(const std::string& name, std::string& error) const;

  // The positions of the key attributes of the table named `name`, in the
  // order its key was given; empty when there is no such table.
  std::vector<int> keyColumns(const std::string& name) const;

  // Whether no table is named `name`; false, with `error` saying so, when
  // one is.
  bool nameIsFree(const std::string& name, std::string& error) const;

  // Enters `relation`, whose name is not taken, with `key`, which is
  // complete for it, and its attributes' `types`, in order.
  void add(Relation relation, KeyIndex key, std::vector<ValueType> types);

  // Removes the table named `name` and its index; false when there is none.
  bool drop(const std::string& name);

 private:
  struct Extras {
    KeyIndex key;
    std::vector<ValueType> types;
  };

  DBEngine tables;
  std::unordered_map<std::string, Extras> extras;
};

// "no relation named dogs"
std::string noRelationNamed(const std::string& name);

// Whether `name` is a valid name for a relation; false, with `error` saying
// so, when it is not.
bool checkRelationName(const std::string& name, std::string& error);

// Whether `attribute`, the next attribute of relation `relation`, has a
// valid name that none in `earlier` has; adds it to `earlier` when so, and
// is false, with `error` saying why, otherwise.
bool checkAttributeName(const std::string& relation, const std::string& attribute,
                        std::unordered_set<std::string>& earlier, std::string& error);

// The attributes, key flags set, and their types that `create` declares,
// in order. False, with `error` saying why, when it declares none, an
// attribute name is invalid or taken, a VARCHAR size is below 1, or the
// PRIMARY KEY is empty or names an attribute twice or one not declared. The
// relation's own name is not checked.
bool declaredAttributes(const CreateStatement& create, std::vector<Attribute>& attributes,
                        std::vector<ValueType>& types, std::string& error);

// The type that `attribute` names; nothing, with `error` saying so, when it
// names none.
std::optional<ValueType> attributeType(const Attribute& attribute, std::string& error);

// The positions of the key attributes of `relation`: those flagged as key,
// or all when none is.
std::vector<int> keyColumnsOf(const Relation& relation);

// The positions of the key attributes that `create` declares for
// `relation`, the relation it made, in the order of its PRIMARY KEY clause;
// keyColumnsOf(relation) without one.
std::vector<int> declaredKeyColumns(const CreateStatement& create, const Relation& relation);

// "name = Joe, kind = cat": the key whose cell for key attribute i is
// keyCell(i), for messages. A value that is empty or holds a blank or a
// quote is written quoted.
template <typename KeyCell>
std::string describeKey(const Relation& relation, const KeyIndex& key, KeyCell keyCell);

std::string describeValue(std::string_view value);

// The refusal of a NULL for `attribute`, an attribute of a PRIMARY KEY.
std::string nullInKeyError(const std::string& attribute);

template <typename KeyCell>
std::string describeKey(const Relation& relation, const KeyIndex& key, KeyCell keyCell) {
  std::string text;
  for (std::size_t i = 0; i < key.keyColumns().size(); ++i) {
    if (i > 0) text += ", ";
    text += relation.attributeList()[static_cast<std::size_t>(key.keyColumns()[i])].getName();
    text += " = ";
    const KeyValue value = keyValueOf(keyCell(i));
    text += value.null ? std::string("NULL") : describeValue(value.text);
  }
  return text;
}

}  // namespace minidb
