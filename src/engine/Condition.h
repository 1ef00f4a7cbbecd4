// The equality condition behind selection, and its scan and gathering,
// which the database's conditions share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "storage/Relation.h"

namespace minidb {

// A relation named "TEMP" with all of `relation`'s attributes (names, types
// and key flags), holding the tuples, in order, whose cell in the first
// attribute named `attributeName` equals `value` exactly. When no attribute
// has that name, prints "Failure to return: the requested attribute does not
// exist." (no line end) and returns "TEMP" with those attributes and no
// tuples.
Relation equality(std::string attributeName, std::string value, Relation relation);

// The scan behind equality, for every selection on one cell value: the rows,
// in order, among the first `rows` of `column` whose cell equals `value`
// exactly; the column's missing cells read as empty, and a NULL equals no
// value.
std::vector<int> rowsEqualTo(const Attribute& column, const std::string& value, int rows);

// A relation named `name` with `relation`'s attributes, holding its tuples at
// `rows` (increasing row numbers, as rowsEqualTo gives them), every one of
// which holds `value` in the attribute at `column`: that attribute's cells
// are `value` repeated, and its column is not read again. All the tuples
// share the columns as they are.
Relation pickRowsEqualTo(std::string name, const Relation& relation, const std::vector<int>& rows,
                         std::size_t column, const std::string& value);

}  // namespace minidb
