// The statement interpreter's one way into the engine: appending a line to
// its command log. Declared apart from DBEngine.h, so that the interpreter
// sees neither the catalog and the algebra nor the storage classes.
#pragma once

#include <string>

namespace minidb {

class DBEngine;

// DBEngine::storeCommands on `engine`: appends `line`, unchanged, to the
// command log.
void storeCommands(DBEngine& engine, std::string line);

}  // namespace minidb
