// Relations for the file format tests, and a way to compare them (tuplesOf,
// from RelationFixtures.h, gives their tuples).
#pragma once

#include <string>
#include <vector>

#include "engine/RelationFixtures.h"
#include "storage/Relation.h"

namespace minidb::testing {

// Each attribute as "name TYPE" with " KEY" after a key attribute.
inline std::vector<std::string> schemaOf(const Relation& relation) {
  std::vector<std::string> schema;
  for (const Attribute& attribute : relation.attributeList()) {
    schema.push_back(attribute.getName() + " " + attribute.getType() +
                     (attribute.isKey() ? " KEY" : ""));
  }
  return schema;
}

inline Relation relationOf(const std::string& name, const std::vector<Attribute>& attributes,
                           const std::vector<std::vector<std::string>>& tuples) {
  Relation relation(name, attributes);
  for (const std::vector<std::string>& tuple : tuples) relation.insertTuple(tuple);
  return relation;
}

// Values that every format must carry through: blanks, quotes, commas, the
// empty text, negative integers, the language's punctuation, a backslash and
// a tab. Keyed on `id`.
inline Relation awkwardValues() {
  return relationOf("people",
                    {Attribute("id", "INTEGER", true), Attribute("name", "VARCHAR(24)", false),
                     Attribute("note", "VARCHAR(16)", false)},
                    {{"1", "Joe", "plain"},
                     {"-5", " two  blanks ", ""},
                     {"0", "say \"hi\"", "a,b"},
                     {"-9223372036854775808", "\"", ","},
                     {"9223372036854775807", "(", ")"},
                     {"12", ";", "--not a comment"},
                     {"13", "back\\slash", "tab\there"},
                     {"14", "O\"Brien", "'single'"},
                     {"15", "", " "}});
}

}  // namespace minidb::testing
