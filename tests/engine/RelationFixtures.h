// Building relations from a compact description and comparing them whole,
// for the tests of the relational algebra.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "storage/Attribute.h"
#include "storage/Relation.h"
#include "support/NullCell.h"

namespace minidb::testing {

using Tuple = std::vector<std::string>;
using Tuples = std::vector<Tuple>;

// One attribute of a description: its name, type text and key flag.
struct Column {
  std::string name;
  std::string type = "TEXT";
  bool key = false;
  bool operator==(const Column&) const = default;
};

// A relation named `name` with the attributes `columns` holding `tuples`, in
// order. Every tuple must have one cell per column.
inline Relation makeRelation(std::string name, const std::vector<Column>& columns,
                             const Tuples& tuples) {
  std::vector<Attribute> attributes;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    Attribute attribute(columns[k].name, columns[k].type, columns[k].key);
    for (const Tuple& tuple : tuples) {
      if (tuple.at(k) == kNullCell) {
        attribute.addNull();
      } else {
        attribute.addCell(tuple.at(k));
      }
    }
    attributes.push_back(std::move(attribute));
  }
  return Relation(std::move(name), std::move(attributes));
}

// Everything that tells two relations apart: name, attributes with their
// types and key flags, and each attribute's cells (so that attributes with
// unequal numbers of cells show).
struct Contents {
  struct Attr {
    Column column;
    std::vector<std::string> cells;
    bool operator==(const Attr&) const = default;
  };
  std::string name;
  std::vector<Attr> attributes;
  bool operator==(const Contents&) const = default;
};

inline Contents contentsOf(const Relation& relation) {
  Contents contents{relation.getTableName(), {}};
  for (const Attribute& attribute : relation.attributeList()) {
    contents.attributes.push_back(
        {{attribute.getName(), attribute.getType(), attribute.isKey()}, attribute.getValues()});
  }
  return contents;
}

inline Contents contentsOf(std::string name, const std::vector<Column>& columns,
                           const Tuples& tuples) {
  return contentsOf(makeRelation(std::move(name), columns, tuples));
}

// The tuples of `relation`, in order, a NULL cell as kNullCell.
inline Tuples tuplesOf(const Relation& relation) {
  Tuples tuples;
  for (int row = 0; row < relation.getTupleCount(); ++row) {
    Tuple tuple = relation.getTuple(row);
    for (std::size_t k = 0; k < tuple.size(); ++k) {
      if (relation.attributeList()[k].isNull(row)) tuple[k] = kNullCell;
    }
    tuples.push_back(std::move(tuple));
  }
  return tuples;
}

// Prints as `"name" [a TEXT key: x, y] [b INT: ...]`, cells quoted.
inline void PrintTo(const Contents& contents, std::ostream* out) {
  *out << '"' << contents.name << '"';
  for (const Contents::Attr& attribute : contents.attributes) {
    *out << " [" << attribute.column.name << ' ' << attribute.column.type
         << (attribute.column.key ? " key" : "") << ':';
    for (const std::string& cell : attribute.cells) *out << " \"" << cell << '"';
    *out << ']';
  }
}

}  // namespace minidb::testing
