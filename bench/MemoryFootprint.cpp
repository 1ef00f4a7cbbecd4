// The memory a keyed relation takes when it is built by INSERT statements
// through Database (its key index included; the Database keeps no command
// log), beside the same relation built with the engine's createTable. Bytes
// are counted as the allocator's usable sizes of the blocks alive after each
// build (LiveHeap.h).
//
//   minidb_memory_footprint [TUPLES]   (default 1000000)
//
// Prints both figures and their ratio; exits with status 1 when the
// database's relation takes more than 1.9 times the engine's: cells take
// a few bytes each (8 for an integer), so the key index's slots, 16 to 32
// bytes a tuple, weigh as much as a column or two.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "LiveHeap.h"
#include "database/Database.h"
#include "engine/DBEngine.h"

namespace {

constexpr double kAllowedRatio = 1.9;

// Tuple `row`: a distinct id in a scattered order, an 8-letter name and one
// of 100 groups.
std::string idOf(long row, long rows) { return std::to_string((row * 7919) % rows); }
std::string nameOf(long row) {
  std::string name(8, 'a');
  unsigned long bits = static_cast<unsigned long>(row) * 2654435761UL;
  for (char& c : name) {
    c = static_cast<char>('a' + bits % 26);
    bits /= 26;
  }
  return name;
}
std::string groupOf(long row) { return std::to_string(row % 100); }

std::size_t engineBytes(long rows) {
  const std::size_t before = minidb::bench::liveHeapBytes();
  std::size_t after = 0;
  {
    minidb::DBEngine engine;
    std::vector<minidb::Attribute> columns = {minidb::Attribute("id", "INTEGER", true),
                                              minidb::Attribute("name", "VARCHAR(16)", false),
                                              minidb::Attribute("grp", "INTEGER", false)};
    for (long row = 0; row < rows; ++row) {
      columns[0].addCell(idOf(row, rows));
      columns[1].addCell(nameOf(row));
      columns[2].addCell(groupOf(row));
    }
    engine.createTable("t", std::move(columns));
    after = minidb::bench::liveHeapBytes();
  }
  return after - before;
}

std::size_t databaseBytes(long rows) {
  const std::size_t before = minidb::bench::liveHeapBytes();
  std::size_t after = 0;
  {
    minidb::Database database;
    database.execute(
        "CREATE TABLE t ( id INTEGER , name VARCHAR(16) , grp INTEGER ) PRIMARY KEY ( id ) ;");
    for (long row = 0; row < rows; ++row) {
      const minidb::ExecuteResult result =
          database.execute("INSERT INTO t VALUES FROM ( " + idOf(row, rows) + " , " + nameOf(row) +
                           " , " + groupOf(row) + " ) ;");
      if (!result.succeeded) {
        std::fprintf(stderr, "refused: %s\n", result.error.c_str());
        std::exit(2);
      }
    }
    const minidb::Relation* relation = database.findRelation("t");
    if (relation == nullptr || relation->getTupleCount() != rows) std::exit(2);
    after = minidb::bench::liveHeapBytes();
  }
  return after - before;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  if (rows < 1) {
    std::fprintf(stderr, "usage: minidb_memory_footprint [TUPLES]\n");
    return 2;
  }
  const std::size_t engine = engineBytes(rows);
  const std::size_t database = databaseBytes(rows);
  const double ratio = static_cast<double>(database) / static_cast<double>(engine);
  std::printf("%ld tuples: createTable %zu bytes, INSERT through Database %zu bytes, ratio %.3f\n",
              rows, engine, database, ratio);
  return ratio <= kAllowedRatio ? 0 : 1;
}
