// Heap bytes a cell of a relation, beside SQLite's for the same table in
// memory. minidb's bytes are counted as the allocator's usable sizes of the
// blocks alive after each build (LiveHeap.h);
// SQLite's are sqlite3_memory_used() after the table is filled.
//
//   minidb_memory_per_cell [TUPLES]   (default 1000000)
//
// The relations:
// - words: a key `k` and 8 digits, distinct, in a scattered order; one of
//   100 fixed words of 4 to 15 bytes; one of 10 words. Built as createTable
//   builds one (SQLite: no key), and by INSERT statements through Database
//   with PRIMARY KEY ( k ) (SQLite: a TEXT PRIMARY KEY).
// - long_text: an INTEGER key, an 82-byte distinct text and an INTEGER,
//   through Database (SQLite: INTEGER PRIMARY KEY).
#include <sqlite3.h>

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

constexpr const char* kWords[100] = {
    "oak",           "pine",         "birch",        "maple",      "cedar",      "willow",
    "aspen",         "alder",        "beech",        "cherry",     "elm",        "fir",
    "hazel",         "holly",        "juniper",      "larch",      "linden",     "magnolia",
    "mulberry",      "olive",        "poplar",       "rowan",      "sequoia",    "spruce",
    "sycamore",      "walnut",       "yew",          "hawthorn",   "hornbeam",   "chestnut",
    "acacia",        "baobab",       "cypress",      "eucalyptus", "ginkgo",     "hemlock",
    "hickory",       "jacaranda",    "laburnum",     "mahogany",   "myrtle",     "palmetto",
    "redwood",       "sassafras",    "tamarind",     "tupelo",     "wisteria",   "blackthorn",
    "buckthorn",     "dogwood",      "elderberry",   "firethorn",  "gooseberry", "honeysuckle",
    "ironwood",      "jujube",       "kumquat",      "lilac",      "mimosa",     "nutmeg",
    "orangewood",    "persimmon",    "quince",       "rosewood",   "sandalwood", "teak",
    "umbrella_pine", "viburnum",     "whitebeam",    "yellowwood", "zelkova",    "almond",
    "apricot",       "avocado",      "banyan",       "boxwood",    "buttonwood", "camphor",
    "catalpa",       "coconut_palm", "cottonwood",   "crabapple",  "date_palm",  "ebony",
    "fig",           "guava",        "hackberry",    "lemon",      "lime",       "mango",
    "medlar",        "nectarine",    "orange",       "papaya",     "peach",      "pear",
    "plum",          "pomegranate",  "silver_birch", "sweetgum",
};
constexpr const char* kColours[10] = {"red",  "green", "blue",  "white",  "black",
                                      "grey", "brown", "amber", "violet", "cyan"};

// A distinct number below 10^8 for each row, in a scattered order.
long scattered(long row) { return (row * 7919 + 13) % 100'000'000; }

std::string keyOf(long row) {
  char text[16];
  std::snprintf(text, sizeof text, "k%08ld", scattered(row));
  return text;
}
std::string wordOf(long row) { return kWords[(row * 37) % 100]; }
std::string colourOf(long row) { return kColours[(row * 7) % 10]; }
std::string longTextOf(long row) {
  std::string text = "text_" + std::to_string(row) + "_";
  text.resize(82, 'x');
  return text;
}

double perCell(std::size_t bytes, long rows) {
  return static_cast<double>(bytes) / static_cast<double>(rows * 3);
}

void insertOrExit(minidb::Database& database, const std::string& line) {
  const minidb::ExecuteResult result = database.execute(line);
  if (!result.succeeded) {
    std::fprintf(stderr, "refused: %s\n", result.error.c_str());
    std::exit(2);
  }
}

std::size_t wordsByCreateTable(long rows) {
  const std::size_t before = minidb::bench::liveHeapBytes();
  std::size_t after = 0;
  {
    minidb::DBEngine engine;
    std::vector<minidb::Attribute> columns = {minidb::Attribute("k", "VARCHAR(9)", true),
                                              minidb::Attribute("name", "VARCHAR(15)", false),
                                              minidb::Attribute("colour", "VARCHAR(8)", false)};
    for (long row = 0; row < rows; ++row) {
      columns[0].addCell(keyOf(row));
      columns[1].addCell(wordOf(row));
      columns[2].addCell(colourOf(row));
    }
    engine.createTable("t", std::move(columns));
    after = minidb::bench::liveHeapBytes();
  }
  return after - before;
}

// Heap bytes of the relation that `create` makes in a Database, filled by
// one INSERT per row of the values "v1 , v2 , ..." that `valuesOf(row)` gives.
template <typename Values>
std::size_t bytesThroughDatabase(const std::string& create, long rows, Values valuesOf) {
  const std::size_t before = minidb::bench::liveHeapBytes();
  std::size_t after = 0;
  {
    minidb::Database database;
    insertOrExit(database, create);
    for (long row = 0; row < rows; ++row) {
      insertOrExit(database, "INSERT INTO t VALUES FROM ( " + valuesOf(row) + " ) ;");
    }
    after = minidb::bench::liveHeapBytes();
  }
  return after - before;
}

std::size_t wordsThroughDatabase(long rows) {
  return bytesThroughDatabase(
      "CREATE TABLE t ( k VARCHAR(9) , name VARCHAR(15) , colour VARCHAR(8) ) PRIMARY KEY ( k ) ;",
      rows, [](long row) { return keyOf(row) + " , " + wordOf(row) + " , " + colourOf(row); });
}

std::size_t longTextThroughDatabase(long rows) {
  return bytesThroughDatabase(
      "CREATE TABLE t ( id INTEGER , body VARCHAR(82) , n INTEGER ) PRIMARY KEY ( id ) ;", rows,
      [](long row) {
        return std::to_string(scattered(row)) + " , " + longTextOf(row) + " , " +
               std::to_string(row % 1000);
      });
}

// SQLite's bytes for `rows` rows of the table `create` makes, filled by
// `insert` with the cells `cells` gives for each row, in one transaction.
template <typename Cells>
std::size_t sqliteBytes(long rows, const char* create, const char* insert, Cells cells) {
  const sqlite3_int64 before = sqlite3_memory_used();
  sqlite3* database = nullptr;
  sqlite3_open(":memory:", &database);
  sqlite3_exec(database, create, nullptr, nullptr, nullptr);
  sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(database, insert, -1, &statement, nullptr);
  for (long row = 0; row < rows; ++row) {
    cells(statement, row);
    sqlite3_step(statement);
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
  const sqlite3_int64 after = sqlite3_memory_used();
  sqlite3_close(database);
  return static_cast<std::size_t>(after - before);
}

void bindText(sqlite3_stmt* statement, int column, const std::string& text) {
  sqlite3_bind_text(statement, column, text.c_str(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void bindWords(sqlite3_stmt* statement, long row) {
  bindText(statement, 1, keyOf(row));
  bindText(statement, 2, wordOf(row));
  bindText(statement, 3, colourOf(row));
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  if (rows < 1 || rows > 100'000'000) {
    std::fprintf(stderr, "usage: minidb_memory_per_cell [TUPLES]\n");
    return 2;
  }
  const double words = perCell(wordsByCreateTable(rows), rows);
  const double wordsKeyed = perCell(wordsThroughDatabase(rows), rows);
  const double longText = perCell(longTextThroughDatabase(rows), rows);
  const double sqliteWords =
      perCell(sqliteBytes(rows, "CREATE TABLE t (k TEXT, name TEXT, colour TEXT)",
                          "INSERT INTO t VALUES (?, ?, ?)", bindWords),
              rows);
  const double sqliteWordsKeyed =
      perCell(sqliteBytes(rows, "CREATE TABLE t (k TEXT PRIMARY KEY, name TEXT, colour TEXT)",
                          "INSERT INTO t VALUES (?, ?, ?)", bindWords),
              rows);
  const double sqliteLongText =
      perCell(sqliteBytes(rows, "CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT, n INTEGER)",
                          "INSERT INTO t VALUES (?, ?, ?)",
                          [](sqlite3_stmt* statement, long row) {
                            sqlite3_bind_int64(statement, 1, scattered(row));
                            bindText(statement, 2, longTextOf(row));
                            sqlite3_bind_int64(statement, 3, row % 1000);
                          }),
              rows);
  std::printf("| relation (%ld tuples) | minidb bytes a cell | SQLite bytes a cell |\n", rows);
  std::printf("|---|---:|---:|\n");
  std::printf("| words, createTable / no key | %.1f | %.1f |\n", words, sqliteWords);
  std::printf("| words, Database, PRIMARY KEY ( k ) | %.1f | %.1f |\n", wordsKeyed,
              sqliteWordsKeyed);
  std::printf("| long_text, Database, INTEGER key | %.1f | %.1f |\n", longText, sqliteLongText);
  return 0;
}
