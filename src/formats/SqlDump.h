// A relation as SQL that other databases load (the shell's .dump): standard
// CREATE TABLE and INSERT statements, which the sqlite3 shell reads as they
// are. relationAsSql throws std::bad_alloc when memory runs out, for the
// Database to turn into its "out of memory" error.
#pragma once

#include <string>

#include "storage/Relation.h"

namespace minidb {

// One CREATE TABLE statement, then one INSERT per tuple in order, each on a
// line of its own ended by "\n". Names stand in double quotes; INTEGER
// becomes BIGINT and VARCHAR(n) stays VARCHAR(n); the key attributes form the
// PRIMARY KEY, or, where none is flagged, all attributes are UNIQUE together.
// Integers are written bare, text in single quotes with '' for a quote.
std::string relationAsSql(const Relation& relation);

}  // namespace minidb
