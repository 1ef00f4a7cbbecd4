// The SQL of a relation, loaded into SQLite and compared tuple for tuple.
#include "formats/SqlDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "support/Relations.h"
#include "types/Real.h"

namespace minidb {
namespace {

using testing::relationOf;
using testing::tuplesOf;

// An in-memory SQLite database that runs SQL text and reads tables back.
class Sqlite {
 public:
  // Each object opens a private in-memory database that is gone once closed, so tables made in one
  // case do not exist in the next.
  Sqlite() { sqlite3_open(":memory:", &db); }
  ~Sqlite() { sqlite3_close(db); }
  // The object owns its handle: a copy's destructor would close the same database a second time.
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;

  // SQLite's error message, or "" when all of `sql` ran.
  std::string run(const std::string& sql) {
    // sqlite3_exec runs the statements in order and stops at the first that fails; those before it
    // stay in effect. The message is SQLite's own allocation, so it is copied into `text` before
    // sqlite3_free releases it.
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string text = message ? message : "error";
    sqlite3_free(message);
    return text;
  }

  // The rows of `query`, each value as its text followed by ":" and its
  // storage class (i, r or t); a REAL as the shortest text that reads back
  // as its double.
  std::vector<std::vector<std::string>> rows(const std::string& query) {
    std::vector<std::vector<std::string>> result;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) return result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string>& row = result.emplace_back();
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const unsigned char* text = sqlite3_column_text(statement, i);
        // The length comes from sqlite3_column_bytes, asked after the text so that it counts that
        // UTF-8 text; a value with a NUL byte inside is not cut there.
        std::string value(text ? reinterpret_cast<const char*>(text) : "NULL",
                          static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
        const int type = sqlite3_column_type(statement, i);
        // SQLite's own text for a double differs from the relation's, such as 3.0 for 3, so the
        // double is written again by realText to compare with the tuple's text.
        if (type == SQLITE_FLOAT) value = realText(sqlite3_column_double(statement, i));
        row.push_back(value + ":" +
                      (type == SQLITE_INTEGER ? "i"
                       : type == SQLITE_FLOAT ? "r"
                                              : "t"));
      }
    }
    // sqlite3_close refuses to close a database with an open statement. A failed prepare leaves
    // `statement` null, so the early return above has nothing to finalize.
    sqlite3_finalize(statement);
    return result;
  }

 private:
  sqlite3* db = nullptr;
};

// The key decides the constraint: name is marked as key and becomes PRIMARY KEY, while p has no
// key attribute, so UNIQUE spans all its attributes and no tuple can occur twice. INTEGER is
// written as BIGINT, numbers stand bare, and a quote inside text is doubled: O'Brien gives
// 'O''Brien'.
TEST(SqlDumpTest, WritesStandardCreateTableAndOneInsertPerTuple) {
  Relation keyed = relationOf(
      "pets", {Attribute("name", "VARCHAR(8)", true), Attribute("years", "INTEGER", false)},
      {{"Joe", "4"}, {"O'Brien", "-11"}, {"", "0"}});
  EXPECT_EQ(
      relationAsSql(keyed),
      "CREATE TABLE \"pets\" (\"name\" VARCHAR(8), \"years\" BIGINT, PRIMARY KEY (\"name\"));\n"
      "INSERT INTO \"pets\" VALUES ('Joe', 4);\n"
      "INSERT INTO \"pets\" VALUES ('O''Brien', -11);\n"
      "INSERT INTO \"pets\" VALUES ('', 0);\n");
  Relation unkeyed =
      relationOf("p", {Attribute("a", "INTEGER", false), Attribute("b", "VARCHAR(1)", false)}, {});
  EXPECT_EQ(relationAsSql(unkeyed),
            "CREATE TABLE \"p\" (\"a\" BIGINT, \"b\" VARCHAR(1), UNIQUE (\"a\", \"b\"));\n");
}

TEST(SqlDumpTest, SqliteLoadsItAndHoldsTheSameTuplesAndKey) {
  Relation people = testing::awkwardValues();
  Relation unkeyed =
      relationOf("pairs", {Attribute("x", "INTEGER", false), Attribute("y", "VARCHAR(3)", false)},
                 {{"1", "a"}, {"1", "b"}, {"-2", "a"}});
  // REALs in both notations, one equal to an integer.
  Relation measures = relationOf(
      "measures", {Attribute("x", "REAL", true)},
      {{"1.5"}, {"-0.25"}, {"1e+21"}, {"5e-7"}, {"3"}, {"0.1"}, {"1.7976931348623157e+308"}});
  // DOUBLE PRECISION gives the column REAL affinity in SQLite, so the bare 3 in measures is stored
  // as a double and is expected back as 3:r, not 3:i.
  EXPECT_TRUE(relationAsSql(measures).starts_with(
      "CREATE TABLE \"measures\" (\"x\" DOUBLE PRECISION, PRIMARY KEY (\"x\"));\n"
      "INSERT INTO \"measures\" VALUES (1.5);\n"));
  Sqlite sqlite;
  ASSERT_EQ(sqlite.run(relationAsSql(people) + relationAsSql(unkeyed) + relationAsSql(measures)),
            "");

  for (const Relation* relation : {&people, &unkeyed, &measures}) {
    std::vector<std::vector<std::string>> expected = tuplesOf(*relation);
    for (std::vector<std::string>& tuple : expected) {
      for (std::size_t i = 0; i < tuple.size(); ++i) {
        const std::string type = relation->attributeList()[i].getType();
        tuple[i] += type == "INTEGER" ? ":i" : type == "REAL" ? ":r" : ":t";
      }
    }
    // rowid follows the order of insertion, so tuples are compared in the relation's order. A
    // BIGINT PRIMARY KEY does not become the rowid, as an INTEGER PRIMARY KEY would in SQLite.
    EXPECT_EQ(sqlite.rows("SELECT * FROM \"" + relation->getTableName() + "\" ORDER BY rowid"),
              expected)
        << relation->getTableName();
  }
  // The key came along: PRIMARY KEY on people's id, UNIQUE over all of pairs.
  EXPECT_NE(sqlite.run("INSERT INTO people VALUES (1, 'other', 'other');"), "");
  // The constraint covers the pair, not x alone: (1, a) and (1, b) are loaded, so (1, c) is new
  // and goes in, while a second (1, a) is refused.
  EXPECT_EQ(sqlite.run("INSERT INTO pairs VALUES (1, 'c');"), "");
  EXPECT_NE(sqlite.run("INSERT INTO pairs VALUES (1, 'a');"), "");
}

// Each catalog's warnings, and SQLite agreeing: the SQL of a catalog
// without warnings loads whole, and each warned-of catalog's does not.
TEST(SqlDumpTest, WarnsOfTheNamesSqliteRefusesOrConfuses) {
  const std::string kReserved =
      " will not load into SQLite: names beginning \"sqlite_\", in any case, are reserved there";
  const std::string kNotToldApart = ", which SQLite does not tell apart";
  struct Case {
    std::vector<std::string> relations;
    std::vector<std::string> attributes;  // of the last relation; the others have "a"
    std::vector<std::string> warnings;
  };
  // Warnings come in the order of the first name of each clash, and a later name is paired with
  // the first one it clashes with: in t, T, t the last t is reported against the first t and not
  // also against T.
  const std::vector<Case> cases = {
      {{"sqlite_x"}, {"a"}, {"the relation sqlite_x" + kReserved}},
      {{"SQLite_Master"}, {"a"}, {"the relation SQLite_Master" + kReserved}},
      {{"sqlitex", "my_sqlite_x"}, {"sqlite_a"}, {}},
      {{"t", "u", "T", "U", "v"},
       {"a"},
       {"the relations t and T differ only in case" + kNotToldApart,
        "the relations u and U differ only in case" + kNotToldApart}},
      {{"t", "T", "t"},
       {"a"},
       {"the relations t and T differ only in case" + kNotToldApart,
        "two relations are named t" + kNotToldApart}},
      {{"p"},
       {"a", "b", "A", "name", "Name", "B_1", "b_1"},
       {"the attributes a and A of the relation p differ only in case" + kNotToldApart,
        "the attributes name and Name of the relation p differ only in case" + kNotToldApart,
        "the attributes B_1 and b_1 of the relation p differ only in case" + kNotToldApart}},
      {{"p"}, {"a", "a"}, {"two attributes of the relation p are named a" + kNotToldApart}},
      // SQLite folds the case of ASCII letters only.
      {{"\xc3\x89t", "\xc3\xa9t"}, {"\xc3\x89", "\xc3\xa9"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Relation> relations;
    for (std::size_t i = 0; i < c.relations.size(); ++i) {
      std::vector<Attribute> attributes;
      const bool last = i + 1 == c.relations.size();
      for (const std::string& name : last ? c.attributes : std::vector<std::string>{"a"}) {
        attributes.emplace_back(name, "INTEGER", false);
      }
      // One tuple of 1s per relation, so a table that loaded as its own holds exactly one row and
      // the count below reads 1:i.
      relations.push_back(relationOf(c.relations[i], attributes,
                                     {std::vector<std::string>(attributes.size(), "1")}));
    }
    std::vector<const Relation*> pointers;
    std::string sql;
    // Addresses are taken only after `relations` is complete: growing the vector could move its
    // elements and leave the pointers dangling.
    for (const Relation& relation : relations) {
      pointers.push_back(&relation);
      sql += relationAsSql(relation);
    }
    const std::string label = c.relations.front() + " ...";
    EXPECT_EQ(sqliteNameWarnings(pointers), c.warnings) << label;

    Sqlite sqlite;
    bool loaded = sqlite.run(sql).empty();
    for (const Relation& relation : relations) {
      loaded = loaded && sqlite.rows("SELECT count(*) FROM \"" + relation.getTableName() + "\"") ==
                             std::vector<std::vector<std::string>>{{"1:i"}};
    }
    EXPECT_EQ(loaded, c.warnings.empty()) << label;
  }
}

}  // namespace
}  // namespace minidb
