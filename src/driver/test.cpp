// The scripted program: runs three fixed statement lines through the
// interpreter, saves the command log, and registers a sample table through
// the engine's interface. Exits with status 1 when the save failed, 2 when
// memory ran out.
#include <iostream>
#include <new>

#include "driver/SampleTable.h"
#include "engine/DBEngine.h"
#include "interpreter/Parserv4.h"

namespace {

const char* const kScript[] = {
    "INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;",
    "SHOW Dogs ;",
    "EXIT ; ",
};

int run() {
  minidb::DBEngine engine;
  for (const char* line : kScript) minidb::parse(line, engine);
  bool saved = engine.save();
  minidb::createSampleTable(engine);
  return saved ? 0 : 1;
}

}  // namespace

int main() {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    std::cout << std::flush;
    std::cerr << "minidb: out of memory" << std::endl;
    return 2;
  }
}
