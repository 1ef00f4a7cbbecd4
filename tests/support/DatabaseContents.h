// Everything a database holds, as one text to compare: each relation's
// CREATE TABLE statement (types, key in its order) and its tuples in order.
#pragma once

#include <string>

#include "database/Database.h"

namespace minidb::testing {

inline std::string contentsOf(const Database& database) {
  std::string text;
  for (const std::string& name : database.relationNames()) {
    text += database.schema(name) + "\n";
    const Relation& relation = *database.findRelation(name);
    for (int row = 0; row < relation.getTupleCount(); ++row) {
      for (const std::string& cell : relation.getTuple(row)) text += "[" + cell + "]";
      text += "\n";
    }
  }
  return text;
}

}  // namespace minidb::testing
