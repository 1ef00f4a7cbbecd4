// What every execute-mode fuzz target checks after its last line: the
// catalog is still sound, whatever the lines were. Every relation is well
// formed (each attribute one cell per tuple), every cell is a value of its
// attribute's type in stored form, and no two tuples are equal on the key. A
// refused or half-applied statement or command that broke one of these
// aborts the run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/Database.h"
#include "database/KeyIndex.h"
#include "types/Values.h"

namespace minidb::fuzz {

inline void fail(const std::string& relation, const char* what) {
  std::fprintf(stderr, "minidb fuzzer: %s: %s\n", relation.c_str(), what);
  std::abort();
}

// The positions of the key attributes, as the database defines the key.
inline std::vector<int> keyColumns(const minidb::Relation& relation) {
  std::vector<int> flagged;
  std::vector<int> all;
  for (int k = 0; k < relation.getSize(); ++k) {
    all.push_back(k);
    if (relation.attributeList()[static_cast<std::size_t>(k)].isKey()) flagged.push_back(k);
  }
  return flagged.empty() ? all : flagged;
}

inline void checkSound(const minidb::Database& database) {
  for (const std::string& name : database.relationNames()) {
    const minidb::Relation* relation = database.findRelation(name);
    if (relation == nullptr) fail(name, "listed but not found");
    const int rows = relation->getTupleCount();
    for (const minidb::Attribute& attribute : relation->attributeList()) {
      if (attribute.getSize() != rows) fail(name, "attributes of unequal length");
      const std::optional<minidb::ValueType> type = minidb::readTypeText(attribute.getType());
      if (!type) fail(name, "an attribute of no type");
      for (int row = 0; row < rows; ++row) {
        if (attribute.isNull(row)) {
          if (attribute.isKey()) fail(name, "a NULL in a key attribute");
          continue;
        }
        const std::string_view cell = attribute.cellView(row);
        std::string value(cell);
        std::string error;
        if (!minidb::checkValue(*type, value, attribute.getName(), error) || value != cell) {
          fail(name, "a cell that is not a stored value of its type");
        }
      }
    }
    minidb::KeyIndex key(keyColumns(*relation));
    if (key.rebuild(*relation) >= 0) fail(name, "two tuples equal on the key");
  }
}

}  // namespace minidb::fuzz
