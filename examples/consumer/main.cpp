// Uses the installed library: builds a table of pets and prints the ones a
// selection on their species finds.
#include <minidb/engine/DBEngine.h>
#include <minidb/storage/Attribute.h>
#include <minidb/storage/Relation.h>

int main() {
  minidb::Relation pets("Pets", {minidb::Attribute("Name", "VARCHAR(20)", true),
                                 minidb::Attribute("Species", "VARCHAR(10)", false)});
  pets.insertTuple({"Joe", "cat"});
  pets.insertTuple({"Rex", "dog"});
  pets.insertTuple({"Tom", "cat"});

  minidb::DBEngine engine;
  engine.selection("Species", "cat", pets).display();
  return 0;
}
