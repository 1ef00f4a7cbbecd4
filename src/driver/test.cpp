// The scripted program: runs three fixed statement lines through the
// interpreter, saves the command log, and registers a sample table through
// the engine's interface. Exits with status 1 when the save failed.
#include "driver/SampleTable.h"
#include "engine/DBEngine.h"
#include "interpreter/Parserv4.h"

namespace {

const char* const kScript[] = {
    "INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;",
    "SHOW Dogs ;",
    "EXIT ; ",
};

}  // namespace

int main() {
  minidb::DBEngine engine;
  for (const char* line : kScript) minidb::parse(line, engine);
  bool saved = engine.save();
  minidb::createSampleTable(engine);
  return saved ? 0 : 1;
}
