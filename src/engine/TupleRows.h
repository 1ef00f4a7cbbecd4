// Reading and gathering the tuples of relations by row number, for the
// algebra's inner loops. Cells are read in place; nothing here copies a whole
// relation.
//
// Tuples follow the relation's own rule: a relation holds getTupleCount()
// tuples, and where an attribute has fewer cells than that, its missing cells
// read as the empty string (cells beyond the count belong to no tuple). The
// relations built here are always well formed: every attribute holds exactly
// one cell per tuple.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Attribute.h"
#include "storage/Relation.h"

namespace minidb {

// Cell `row` of `column`, read in place; the empty string where the column
// has no such cell.
inline std::string_view cellAt(const Attribute& column, int row) { return column.cellView(row); }

// Whether every attribute holds exactly getTupleCount() cells.
bool isWellFormed(const Relation& relation);

// `column` with exactly `rows` cells: the column itself (cells shared) when it
// has that many, otherwise a copy cut down or padded with empty cells.
Attribute fitToRows(const Attribute& column, int rows);

// An attribute named, typed and keyed like `column`, without cells.
Attribute emptyColumnLike(const Attribute& column);

// Attributes named, typed and keyed like `relation`'s, without cells.
std::vector<Attribute> emptyColumnsLike(const Relation& relation);

// Makes room in every column for `rows` cells in all.
void reserveRows(std::vector<Attribute>& columns, std::size_t rows);

// Appends every tuple of `source`, in order, to `columns`, cell k to column
// k; the whole run `times` times over.
void appendAllRows(std::vector<Attribute>& columns, const Relation& source, int times = 1);

// Appends each tuple of `source`, in order, `times` times in a row.
void appendEachRowRepeated(std::vector<Attribute>& columns, const Relation& source, int times);

// Appends the tuples of `source` at `rows`, in that order, to `columns`.
void appendRows(std::vector<Attribute>& columns, const Relation& source,
                const std::vector<int>& rows);

// A relation named `name` with `source`'s attributes, holding the tuples of
// `source` at `rows`, which are increasing row numbers below its tuple count.
Relation pickRows(std::string name, const Relation& source, const std::vector<int>& rows);

}  // namespace minidb
