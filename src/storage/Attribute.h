// An Attribute is one column of a table: a name, a type text, a primary-key
// flag and the column's cells, top to bottom. Every cell is a string; numbers
// are stored as their text. The type text and the key flag are stored and
// handed back, never interpreted.
//
// Attributes are values: a copy is independent of its source. Copies share
// their cells until one of them is changed (copy on write), so copying a
// column costs one step, whatever its length. Not thread-safe.
//
// Inside an interruptible section (types/Interruption.h) the gathering
// addCells ends early when an interrupt is requested, by throwing
// Interrupted, with part of the cells appended.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "storage/NameChangeCount.h"

namespace minidb {

class Attribute {
 public:
  // An attribute with an empty name, an empty type text, no key and no cells.
  Attribute();
  Attribute(std::string name, std::string type, bool key);

  // Appends `cell` after the last cell. Any string is accepted.
  void addCell(std::string cell);

  // Bulk forms of addCell for the algebra's loops, which copy each cell once
  // instead of through a by-value argument. `source` may be this attribute or
  // share its cells. Where `source` has no cell at a position asked for, an
  // empty cell is appended.

  // Appends `count` copies of `cell`; nothing for a count below 1. `cell`
  // may be one of this attribute's own cells.
  void addRepeatedCell(const std::string& cell, int count);
  // Appends cells 0 .. count - 1 of `source`, in order.
  void addCells(const Attribute& source, int count);
  // Appends the cells of `source` at `rows`, in the order of `rows`.
  void addCells(const Attribute& source, const std::vector<int>& rows);

  // Removes the cell at `index`; the cells after it move up by one.
  // An index outside 0 .. getSize() - 1 changes nothing.
  void removeCell(int index);

  // Replaces the cell at `index` with `cell`. An index outside
  // 0 .. getSize() - 1 changes nothing.
  void setCell(int index, std::string cell);

  // Removes the cells at `rows`, which are increasing; the other cells close
  // up in order. Positions outside 0 .. getSize() - 1, or not above the one
  // before, are ignored. Takes time in proportion to the cells after the
  // first one removed.
  void removeCells(const std::vector<int>& rows);

  // Gives this attribute cells of its own (copying them if they are shared)
  // with room for `added` more, growing the room at least twofold when it
  // must grow. Afterwards, until the attribute is next copied, up to `added`
  // addCell calls and any setCell or removeCells allocate nothing for the
  // column: a change that must not fail halfway makes its room first.
  void makeRoom(int added);

  // Removes all cells; name, type and key flag stay.
  void clearAllValues();

  // A copy of the cell at `index`; the empty string for an index outside
  // 0 .. getSize() - 1.
  std::string operator[](int index) const;

  // A copy of all cells, in order.
  std::vector<std::string> getValues() const;

  // The cells, read in place; valid until this attribute is next changed.
  const std::vector<std::string>& cells() const;

  // Reserves room for `count` cells in all, so that appending up to that many
  // allocates at most once.
  void reserveCells(int count);

  std::string getName() const;
  void setName(std::string name);
  std::string getType() const;
  void setType(std::string type);
  bool isKey() const;
  void setKey(bool key);

  // The number of cells.
  int getSize() const;

  // Prints the dashed block with the name, the type text and every cell.
  void display() const;

 private:
  // Gives this attribute cells of its own, copying them if they are shared,
  // with room for at least `capacity` cells.
  std::vector<std::string>& ownCells(std::size_t capacity = 0);
  // ownCells, with room for `added` more cells; capacity grows at least
  // twofold, so repeated bulk appends stay linear.
  std::vector<std::string>& ownCellsWithRoom(std::size_t added);

  friend class Relation;
  friend class NameIndex;

  // Null only in a moved-from attribute, which reads as having no cells.
  std::shared_ptr<std::vector<std::string>> values;
  std::string name;
  std::string type;
  bool key = false;
  // Where the name index of the relation that holds this attribute counts
  // its name's changes (see storage/NameIndex.h).
  NameChangeCount nameChanges;
};

}  // namespace minidb
