// A Relation is a table: a table name and an ordered list of attributes, each
// holding one column of cells. Tuple i is formed across the attributes: the
// cell at position i of every attribute, in attribute order. The tuple count
// is the cell count of the first attribute (0 without attributes).
//
// Relations are values: a copy is independent of its source, and copying one
// costs one step per attribute (the cells are shared until changed). The one
// exception is findAttribute (and getAttributeByName, which wraps it): it hands
// out the relation's own attribute.
//
// Look-ups by name go through an index (storage/NameIndex.h): a few probes
// each, whatever the number of attributes, and right even after a caller
// renamed an attribute through the pointer a look-up handed out. Not
// thread-safe: even a const look-up may build the index.
//
// Failures print a fixed message on standard output with no line end and
// leave the relation unchanged.
//
// Attributes may hold different numbers of cells (the constructors and
// insertAttributes take them as they are). Such a relation still has defined
// results: a missing cell reads as the empty string, and removing a tuple
// removes the cell at that position from every attribute that has one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/Attribute.h"
#include "storage/NameChangeCount.h"
#include "storage/NameIndex.h"

namespace minidb {

class Relation {
 public:
  // A relation without attributes.
  explicit Relation(std::string tableName);
  Relation(std::string tableName, std::vector<Attribute> attributes);

  // Appends the given attributes, cells included, after the existing ones.
  void insertAttributes(std::vector<Attribute> attributes);

  std::string getTableName() const;

  // A copy of the attribute at `index`; a default Attribute for an index
  // outside 0 .. getSize() - 1.
  Attribute operator[](int index) const;

  // Tuple `index`: for every attribute, a copy of its cell there. An index
  // outside 0 .. getTupleCount() - 1 gives an empty list.
  std::vector<std::string> getTuple(int index) const;

  // Copies of all attributes, in order.
  std::vector<Attribute> getAttributes() const;

  // The attributes, read in place; valid until this relation is next changed.
  const std::vector<Attribute>& attributeList() const;

  // The attribute at `index`, which the caller may change in place (its
  // cells, not its name); nullptr for an index outside 0 .. getSize() - 1.
  // Valid until this relation's attributes are next inserted.
  Attribute* attributeAt(int index);

  // The attribute names, in attribute order.
  std::vector<std::string> getAttributeNames() const;

  // The first attribute named `name`, which the caller may change in place,
  // or nullptr when none has the name; prints nothing. The pointer stays
  // valid while the attribute list keeps its shape: changes to cells
  // (insertTuple, insertFromRelation, removeTuple) and renameAttribute keep
  // it, whereas insertAttributes, assigning to the relation and destroying it
  // end it.
  Attribute* findAttribute(const std::string& name);
  const Attribute* findAttribute(const std::string& name) const;

  // findAttribute, which when none has the name also prints "Failure to
  // return: the requested attribute does not exist.".
  Attribute* getAttributeByName(const std::string& name);
  const Attribute* getAttributeByName(const std::string& name) const;

  // The position of the first attribute named `name`, or -1; prints nothing.
  int findAttributePosition(const std::string& name) const;
  // The positions of every attribute named `name`, in attribute order.
  std::vector<int> findAttributePositions(const std::string& name) const;

  // What this thread's look-ups by attribute name have cost so far.
  static const NameLookupCounts& nameLookupCounts();

  // For a catalog that finds relations by table name: from now on each
  // change this relation's table name may undergo (the relation assigned to,
  // or moved from) adds one to `*count`, which must outlive the relation or
  // be replaced before it ends; nullptr stops the counting. Copies count
  // nowhere.
  void countTableNameChangesIn(std::uint64_t* count) const;

  // Gives the first attribute named `oldName` the name `newName`; prints the
  // message of getAttributeByName when none has that name.
  void renameAttribute(std::string oldName, std::string newName);

  // The number of attributes.
  int getSize() const;

  // The number of tuples: the first attribute's cell count, 0 without
  // attributes.
  int getTupleCount() const;

  // Prints the dashed block with the table name and every attribute's block.
  void display() const;

  // Appends one value to each attribute. Prints "Failure to insert: the sizes
  // do not match." when the tuple's length differs from getSize().
  void insertTuple(std::vector<std::string> tuple);

  // Appends all tuples of `other`, which must have the same attribute names in
  // the same order ("Failure to insert: the sizes do not match." or "Failure
  // to insert: the attributes do not match." otherwise).
  void insertFromRelation(Relation other);

  // Removes tuple `index`. Prints "Failure to delete: the requested index is
  // out of bounds." when `index` is not in 0 .. getTupleCount() - 1.
  void removeTuple(int index);

 private:
  std::string tableName;
  std::vector<Attribute> attributes;
  // After the attributes: an assignment replaces them before the index
  // forgets them.
  NameIndex attributeIndex;
  NameChangeCount tableNameChanges;
};

}  // namespace minidb
