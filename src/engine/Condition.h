// The equality condition behind selection.
#pragma once

#include <string>

#include "storage/Relation.h"

namespace minidb {

// A relation named "TEMP" with all of `relation`'s attributes (names, types
// and key flags), holding the tuples, in order, whose cell in the first
// attribute named `attributeName` equals `value` exactly. When no attribute
// has that name, prints "Failure to return: the requested attribute does not
// exist." (no line end) and returns "TEMP" with those attributes and no
// tuples.
Relation equality(std::string attributeName, std::string value, Relation relation);

}  // namespace minidb
