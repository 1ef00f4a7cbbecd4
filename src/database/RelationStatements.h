// Carrying out the statements that make, remove and show whole relations:
// CREATE TABLE, DROP TABLE and SHOW r, and entering a relation built
// elsewhere (a file that OPEN reads, the shell's .import). Each checks
// everything before it changes the catalog.
//
// Internal to the database layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/Catalog.h"
#include "grammar/Statement.h"
#include "storage/Relation.h"

namespace minidb {

// Each returns false, with `error` set, when the statement is refused.

// CREATE TABLE r ( a T , ... ) [PRIMARY KEY ( a , ... )] ;
bool createTable(Catalog& catalog, const CreateStatement& statement, std::string& error);

// DROP TABLE r ;
bool dropTable(Catalog& catalog, const DropStatement& statement, std::string& error);

// SHOW r ; - a copy of r, sharing its columns, into `shown`. The statement's
// expression is one relation name.
bool showRelation(const Catalog& catalog, const ShowStatement& statement,
                  std::optional<Relation>& shown, std::string& error);

// Enters `relation`, under its own name, as a new relation. Its attributes'
// types must be "INTEGER", "REAL" or "VARCHAR(n)" and its cells values of them,
// number cells being made canonical; refused when the name is invalid or
// taken, it has no attribute, two attributes share a name, the attributes
// hold different numbers of cells, or two tuples are equal on the key.
// `keyColumns`, the key attributes' positions in the order the key was
// given, are those of the flagged attributes (keyColumnsOf) when empty.
bool enterRelation(Catalog& catalog, Relation relation, std::string& error,
                   std::vector<int> keyColumns = {});

}  // namespace minidb
