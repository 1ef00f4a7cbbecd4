// Carrying out the statements that change a table's tuples: INSERT ...
// VALUES, UPDATE and DELETE. Each checks everything it can before it
// changes anything, then makes the room its change needs, and only then
// changes the table and its key index, in steps that allocate nothing: a
// statement that fails, for want of memory too, has changed nothing.
//
// Internal to the database layer.
#pragma once

#include <string>

#include "database/Catalog.h"
#include "grammar/Statement.h"

namespace minidb {

// Each returns false, with `error` set, when the statement is refused.
bool insertValues(Catalog& catalog, InsertValuesStatement& statement, std::string& error);
bool update(Catalog& catalog, const UpdateStatement& statement, std::string& error);
bool deleteFrom(Catalog& catalog, const DeleteStatement& statement, std::string& error);

}  // namespace minidb
