// The scripted program: runs three fixed statement lines through the
// interpreter, saves the command log, and registers a sample table through
// the engine's interface. Exits with status 1 when the save failed.
#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "interpreter/Parserv4.h"
#include "storage/Attribute.h"

namespace {

const char* const kScript[] = {
    "INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;",
    "SHOW Dogs ;",
    "EXIT ; ",
};

void createSampleTable(minidb::DBEngine& engine) {
  minidb::Attribute breakfast("Breakfast", "VARCHAR(20)", true);
  minidb::Attribute lunch("Lunch", "VARCHAR(20)", false);
  minidb::Attribute dinner("Dinner", "VARCHAR(20)", false);
  for (const char* cell : {"Pancakes", "Bacon", "Eggs"}) breakfast.addCell(cell);
  for (const char* cell : {"Turkey Sandwich", "Pasta Salad", "Taco"}) lunch.addCell(cell);
  for (const char* cell : {"Steak", "Fajitas", "Spaghetti"}) dinner.addCell(cell);
  engine.createTable("MoarFood", {breakfast, lunch, dinner});
}

}  // namespace

int main() {
  minidb::DBEngine engine;
  for (const char* line : kScript) minidb::parse(line, engine);
  bool saved = engine.save();
  createSampleTable(engine);
  return saved ? 0 : 1;
}
