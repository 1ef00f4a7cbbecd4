// An Attribute is one column of a table: a name, a type text, a primary-key
// flag and the column's cells, top to bottom. Every cell is a string, or
// NULL; numbers read back as their text. The type text and the key flag are stored and
// handed back, never interpreted. The cells are held in the encoding their
// content calls for (storage/ColumnCells.h); they are handed out as copies
// or as views.
//
// Attributes are values: a copy is independent of its source. Copies share
// their cells until one of them is changed (copy on write), so copying a
// column costs one step, whatever its length. Not thread-safe.
//
// Inside an interruptible section (types/Interruption.h) the gathering
// addCells ends early when an interrupt is requested, by throwing
// Interrupted, with part of the cells appended.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ColumnCells.h"
#include "storage/NameChangeCount.h"

namespace minidb {

class Attribute {
 public:
  // An attribute with an empty name, an empty type text, no key and no cells.
  Attribute();
  Attribute(std::string name, std::string type, bool key);

  // Appends `cell` after the last cell. Any string is accepted.
  void addCell(std::string cell);

  // Appends a NULL cell. A NULL reads as the empty string (operator[],
  // getValues, cellView, display), and isNull tells it from an empty cell.
  // The members that copy cells copy a NULL as NULL.
  void addNull();
  // Whether the cell at `index` is NULL; false outside 0 .. getSize() - 1.
  bool isNull(int index) const {
    return index >= 0 && cells().isNull(static_cast<std::size_t>(index));
  }
  // Makes the cell at `index` NULL; an index outside 0 .. getSize() - 1
  // changes nothing.
  void setNull(int index);
  // Makes the cells at `rows` NULL, with setCells' rule for the positions.
  void setNulls(const std::vector<int>& rows);
  // Whether any cell may be NULL (false: none is).
  bool mayHoldNull() const { return cells().mayHoldNull(); }

  // Bulk forms of addCell for the algebra's loops, which copy each cell once
  // instead of through a by-value argument. `source` may be this attribute or
  // share its cells. Where `source` has no cell at a position asked for, an
  // empty cell is appended.

  // Appends `count` copies of `cell`; nothing for a count below 1. `cell`
  // may view one of this attribute's own cells.
  void addRepeatedCell(std::string_view cell, int count);
  // Appends `count` copies of cell `row` of `source` (a NULL as NULL).
  void addRepeatedCell(const Attribute& source, int row, int count);
  // Appends cells 0 .. count - 1 of `source`, in order.
  void addCells(const Attribute& source, int count);
  // Appends the cells of `source` at `rows`, in the order of `rows`.
  void addCells(const Attribute& source, const std::vector<int>& rows);

  // Removes the cell at `index`; the cells after it move up by one.
  // An index outside 0 .. getSize() - 1 changes nothing.
  void removeCell(int index);

  // Replaces the cell at `index` with `cell`. An index outside
  // 0 .. getSize() - 1 changes nothing. Takes time in proportion to the
  // cells after `index` when the new cell's length differs from the old.
  void setCell(int index, std::string cell);

  // Replaces the cells at `rows`, which are increasing, with `cell`;
  // positions outside 0 .. getSize() - 1, or not above the one before, are
  // ignored. Rewrites the column once at most.
  void setCells(const std::vector<int>& rows, std::string_view cell);

  // Exchanges the cells of this attribute and `other`; name, type and key
  // flag stay. Allocates nothing.
  void swapCells(Attribute& other) noexcept;

  // Removes the cells at `rows`, which are increasing; the other cells close
  // up in order. Positions outside 0 .. getSize() - 1, or not above the one
  // before, are ignored. Takes time in proportion to the cells after the
  // first one removed.
  void removeCells(const std::vector<int>& rows);

  // Gives this attribute cells of its own (copying them if they are shared)
  // with room for `added` more holding `bytes` bytes in all, growing the
  // room at least twofold when it must grow. Afterwards, until the attribute
  // is next copied, addCell calls within that room, and any removeCells,
  // allocate nothing for the column: a change that must not fail halfway
  // makes its room first. The cells may be any text, so a numeric column
  // turns to text now when `added` is above 0; the forms below, which are
  // given the cells, keep it where they fit.
  void makeRoom(int added, std::size_t bytes = 0);
  // makeRoom for one cell, `cell`.
  void makeRoomFor(std::string_view cell);
  // makeRoom for cells 0 .. count - 1 of `source` (a NULL among them as
  // NULL), which is not this attribute.
  void makeRoomFor(const Attribute& source, int count);
  // makeRoom for `added` NULL cells: addNull within that room allocates
  // nothing.
  void makeRoomForNulls(int added);

  // Removes all cells; name, type and key flag stay.
  void clearAllValues();

  // A copy of the cell at `index`; the empty string for an index outside
  // 0 .. getSize() - 1.
  std::string operator[](int index) const;

  // A copy of all cells, in order.
  std::vector<std::string> getValues() const;

  // The cell at `index`, read in place (empty for an index outside
  // 0 .. getSize() - 1); valid until this attribute is next changed.
  std::string_view cellView(int index) const {
    const ColumnCells& text = cells();
    if (index < 0 || static_cast<std::size_t>(index) >= text.size()) return {};
    return text[static_cast<std::size_t>(index)];
  }

  // The cells themselves in their encoding, for loops over the whole column;
  // valid until this attribute is next changed.
  const ColumnCells& columnCells() const { return values ? *values : noCells(); }

  // Asks the processor for the bytes of cell `index`, which must be a cell,
  // ahead of reading them.
  void prefetchCell(int index) const {
    __builtin_prefetch(cells().startOf(static_cast<std::size_t>(index)));
  }

  // Whether this attribute and `other` share their cells (a copy not yet
  // changed on either side).
  bool sharesCellsWith(const Attribute& other) const {
    return values != nullptr && values == other.values;
  }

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
  const ColumnCells& cells() const { return columnCells(); }
  static const ColumnCells& noCells();
  // Gives this attribute cells of its own, copying them if they are shared.
  ColumnCells& ownCells();

  friend class Relation;
  friend class NameIndex;

  // Null only in a moved-from attribute, which reads as having no cells.
  std::shared_ptr<ColumnCells> values;
  std::string name;
  std::string type;
  bool key = false;
  // Where the name index of the relation that holds this attribute counts
  // its name's changes (see storage/NameIndex.h).
  NameChangeCount nameChanges;
};

}  // namespace minidb
