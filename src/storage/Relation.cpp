/*
 * Implements a table stored by column, so a row exists only as the cells at one position across
 * the attributes. Row operations check their arguments first and then visit each attribute in
 * turn. Look-ups of one attribute by name all pass through findAttributePosition, which hands the
 * index the current list; the pointer forms turn that position into an address inside the list.
 * Row bounds come from the first attribute alone.
 */
#include "storage/Relation.h"

#include <cstddef>
#include <iostream>
#include <utility>

namespace minidb {

namespace {

constexpr const char* kRelationRule = "--------------------------\n";
constexpr const char* kSizesDoNotMatch = "Failure to insert: the sizes do not match.";
constexpr const char* kAttributesDoNotMatch = "Failure to insert: the attributes do not match.";
constexpr const char* kIndexOutOfBounds =
    "Failure to delete: the requested index is out of bounds.";
constexpr const char* kNoSuchAttribute =
    "Failure to return: the requested attribute does not exist.";

}  // namespace

Relation::Relation(std::string name) : tableName(std::move(name)) {}

Relation::Relation(std::string name, std::vector<Attribute> columns)
    : tableName(std::move(name)), attributes(std::move(columns)) {}

void Relation::insertAttributes(std::vector<Attribute> added) {
  attributes.reserve(attributes.size() + added.size());
  for (Attribute& attribute : added) attributes.push_back(std::move(attribute));
}

std::string Relation::getTableName() const { return tableName; }

Attribute Relation::operator[](int index) const {
  // The range test must come before the cast, because -1 as a size_t would become a huge position.
  if (index < 0 || index >= getSize()) return Attribute();
  return attributes[static_cast<std::size_t>(index)];
}

std::vector<std::string> Relation::getTuple(int index) const {
  std::vector<std::string> tuple;
  if (index < 0 || index >= getTupleCount()) return tuple;
  tuple.reserve(attributes.size());
  // Only the first attribute's count was checked: with counts 3 and 1, tuple 2 still asks the
  // second attribute for position 2 and relies on its operator[] to answer for a missing cell.
  for (const Attribute& attribute : attributes) tuple.push_back(attribute[index]);
  return tuple;
}

std::vector<Attribute> Relation::getAttributes() const { return attributes; }

const std::vector<Attribute>& Relation::attributeList() const { return attributes; }

Attribute* Relation::attributeAt(int index) {
  if (index < 0 || index >= getSize()) return nullptr;
  return &attributes[static_cast<std::size_t>(index)];
}

std::vector<std::string> Relation::getAttributeNames() const {
  std::vector<std::string> names;
  names.reserve(attributes.size());
  for (const Attribute& attribute : attributes) names.push_back(attribute.getName());
  return names;
}

Attribute* Relation::findAttribute(const std::string& name) {
  // Calling through the const reference selects the other overload; calling on `this` would
  // recurse without end. The cast only takes back the const that `self` added.
  const Relation& self = *this;
  return const_cast<Attribute*>(self.findAttribute(name));
}

const Attribute* Relation::findAttribute(const std::string& name) const {
  const int position = findAttributePosition(name);
  return position < 0 ? nullptr : &attributes[static_cast<std::size_t>(position)];
}

int Relation::findAttributePosition(const std::string& name) const {
  return attributeIndex.find(attributes, name);
}

std::vector<int> Relation::findAttributePositions(const std::string& name) const {
  return attributeIndex.findAll(attributes, name);
}

const NameLookupCounts& Relation::nameLookupCounts() { return NameIndex::counts(); }

void Relation::countTableNameChangesIn(std::uint64_t* count) const {
  tableNameChanges.countIn(count);
}

Attribute* Relation::getAttributeByName(const std::string& name) {
  const Relation& self = *this;
  return const_cast<Attribute*>(self.getAttributeByName(name));
}

const Attribute* Relation::getAttributeByName(const std::string& name) const {
  const Attribute* attribute = findAttribute(name);
  if (attribute == nullptr) std::cout << kNoSuchAttribute;
  return attribute;
}

void Relation::renameAttribute(std::string oldName, std::string newName) {
  // A name already in use is accepted: renaming b to a beside an existing a leaves two attributes
  // of that name, and look-ups then return the first.
  if (Attribute* attribute = getAttributeByName(oldName)) attribute->setName(std::move(newName));
}

int Relation::getSize() const { return static_cast<int>(attributes.size()); }

int Relation::getTupleCount() const {
  return attributes.empty() ? 0 : attributes.front().getSize();
}

void Relation::display() const {
  std::cout << kRelationRule << tableName << "\n";
  for (const Attribute& attribute : attributes) attribute.display();
  std::cout << kRelationRule;
}

void Relation::insertTuple(std::vector<std::string> tuple) {
  if (tuple.size() != attributes.size()) {
    std::cout << kSizesDoNotMatch;
    return;
  }
  for (std::size_t k = 0; k < tuple.size(); ++k) attributes[k].addCell(std::move(tuple[k]));
}

// Taking `other` by value lets a relation be inserted into itself: the source is a separate copy,
// so 3 tuples become 6.
void Relation::insertFromRelation(Relation other) {
  if (other.attributes.size() != attributes.size()) {
    std::cout << kSizesDoNotMatch;
    return;
  }
  // Every name is compared before a cell is added; a mismatch found midway through appending would
  // leave the earlier attributes longer than the later ones.
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    if (other.attributes[k].getName() != attributes[k].getName()) {
      std::cout << kAttributesDoNotMatch;
      return;
    }
  }
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    const Attribute& source = other.attributes[k];
    attributes[k].addCells(source, source.getSize());
  }
}

void Relation::removeTuple(int index) {
  // Without attributes the count is 0, so every index is refused.
  if (index < 0 || index >= getTupleCount()) {
    std::cout << kIndexOutOfBounds;
    return;
  }
  for (Attribute& attribute : attributes) attribute.removeCell(index);
}

}  // namespace minidb
