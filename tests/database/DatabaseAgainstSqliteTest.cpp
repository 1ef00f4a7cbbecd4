// The database checked against SQLite: seeded streams of CREATE, DROP,
// INSERT, UPDATE and DELETE statements, carried out by minidb and, as the
// equivalent SQL, by SQLite. A key is a PRIMARY KEY in SQLite, a keyless
// relation has UNIQUE over all its attributes, and CHECK constraints hold
// the columns to minidb's types. After every statement both must agree on
// whether it succeeded, and at the end on every table, as a set of tuples.
//
// Conditions are random trees of AND, OR, NOT and parentheses over
// comparisons written in either order, LIKE (SQLite's made case-sensitive)
// and IS NULL. REAL values are exactly representable, so that both sides
// hold the same doubles; SQLite's REAL cells are read back in minidb's
// canonical text. The keyed tables' other attributes take NULL now and then,
// which comparisons meet as unknown on both sides.
//
// Values come from small alphabets, so that key clashes are common. A
// statement holding a value that is not of its attribute's type is refused
// by minidb before any tuple is looked at, which SQLite's row checks cannot
// mirror (an UPDATE that matches nothing): there the stream only asks minidb
// to refuse it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "database/Database.h"
#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"
#include "support/Sqlite.h"
#include "types/Real.h"
#include "types/Values.h"

namespace minidb {
namespace {

using testing::sorted;
using testing::Sqlite;
using testing::Tuple;
using testing::Tuples;

enum class Type { kInteger, kReal, kText };

struct Column {
  std::string name;
  Type type = Type::kText;
  bool key = false;
  bool number() const { return type != Type::kText; }
};

struct Table {
  std::string name;
  std::vector<Column> columns;
  bool keyed() const {
    return std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.key; });
  }
};

constexpr int kTextSize = 3;

const std::vector<Table> kTables = {
    {"keyed", {{"num", Type::kInteger, true}, {"txt", Type::kText, false}}},
    {"pairs", {{"num", Type::kInteger, false}, {"txt", Type::kText, false}}},
    {"wide",
     {{"num", Type::kInteger, true}, {"code", Type::kText, true}, {"qty", Type::kInteger, false}}},
    {"words", {{"txt", Type::kText, false}, {"code", Type::kText, false}}},
    {"points", {{"val", Type::kReal, true}, {"num", Type::kInteger, false}}},
    {"samples", {{"val", Type::kReal, false}, {"txt", Type::kText, false}}},
};

// Integers in several spellings, and a few that are not integers.
const std::vector<std::string> kIntegers = {"0", "1", "2", "3", "-1", "007", "+2", "-0"};
const std::vector<std::string> kNotIntegers = {"x", "1.5", "", "99999999999999999999"};
// REALs that doubles hold exactly, some equal to integers, in several
// spellings; and some that are no REAL.
const std::vector<std::string> kReals = {"0.5", "-1.25", "2", "2.0", "1e3", "1000", ".5", "-0.0"};
const std::vector<std::string> kNotReals = {"x", "", "1e999", "nan", "1.2.3"};
// Numbers that a condition compares with either number type.
const std::vector<std::string> kNumberLiterals = {"1", "1.5", "-1", "0.5", "2.0", "1e3", "-0"};
const std::vector<std::string> kTexts = {"", "a", "b", "ab", "A", "a b", "1"};
const std::vector<std::string> kTooLong = {"abcd", "a b c"};
const std::vector<std::string> kOperators = {"=", "==", "!=", "<>", "<", "<=", ">", ">="};
const std::vector<std::string> kPatterns = {"a%", "%b", "_", "a_", "%", "A%", "%a%", ""};

// One statement in both languages. An empty `sql` means SQLite is not
// asked; `mustFail` that minidb refuses it for a value of the wrong type.
struct Pair {
  std::string minidb;
  std::string sql;
  bool mustFail = false;
};

class Stream {
 public:
  explicit Stream(std::uint32_t seed) : random(seed) {}

  Pair next() {
    const Table& table = kTables[pick(kTables.size())];
    const std::size_t kind = pick(100);
    if (kind < 3) return create(table);
    if (kind < 4) return {"DROP TABLE " + table.name + " ;", "DROP TABLE " + table.name};
    if (kind < 60) return insert(table);
    if (kind < 90) return update(table);
    return remove(table);
  }

  static Pair create(const Table& table) {
    std::string minidb = "CREATE TABLE " + table.name + " (";
    std::string sql = "CREATE TABLE " + table.name + " (";
    std::string key;
    std::string all;
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
      const Column& column = table.columns[k];
      const std::string type = column.type == Type::kInteger ? "INTEGER"
                               : column.type == Type::kReal
                                   ? "REAL"
                                   : "VARCHAR(" + std::to_string(kTextSize) + ")";
      minidb += (k == 0 ? " " : " , ") + column.name + " " + type;
      const std::string check =
          column.type == Type::kInteger ? "typeof(" + column.name + ") = 'integer'"
          : column.type == Type::kReal
              ? "typeof(" + column.name + ") = 'real' AND abs(" + column.name +
                    ") <= 1.7976931348623157e308"
              : "length(CAST(" + column.name + " AS BLOB)) <= " + std::to_string(kTextSize);
      // NULL only outside the key.
      const std::string allowed =
          column.name + (column.key ? " IS NOT NULL AND " : " IS NULL OR ") + "(" + check + ")";
      sql += (k == 0 ? "" : ", ") + column.name + " " + type + " CHECK (" + allowed + ")";
      if (column.key) key += (key.empty() ? "" : ", ") + column.name;
      all += (all.empty() ? "" : ", ") + column.name;
    }
    minidb += " )";
    if (!key.empty()) {
      std::string keyList = key;
      std::replace(keyList.begin(), keyList.end(), ',', ' ');
      minidb += " PRIMARY KEY ( " + keyList + " )";
      sql += ", PRIMARY KEY (" + key + ")";
    } else {
      sql += ", UNIQUE (" + all + ")";
    }
    return {minidb + " ;", sql + ")"};
  }

 private:
  std::size_t pick(std::size_t count) { return random() % count; }
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }

  // A value for `column`, with its minidb token and SQL literal; sometimes
  // one that is not of the column's type.
  struct Value {
    std::string token;
    std::string sql;
    bool valid = true;
  };

  // The token for a value: quoted when it must be, and now and then when
  // it need not.
  std::string token(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_of(" \"") == std::string::npos;
    return plain && chance(70) ? text : minidb::quoted(text);
  }

  static std::string sqlText(const std::string& text) {
    std::string literal = "'";
    for (char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
  }

  // A value for `column` of `table`, now and then NULL outside the key of a
  // keyed table: SQLite would not hold a keyless table's UNIQUE constraint
  // to NULL as minidb's key holds it, and it turns a NULL into an INTEGER
  // PRIMARY KEY. (A NULL in a key attribute is refused in the tests of the
  // statements.)
  Value storedValue(const Table& table, const Column& column, int invalidPercent) {
    if (table.keyed() && !column.key && chance(8)) return {"NULL", "NULL", true};
    return value(column, invalidPercent);
  }

  Value value(const Column& column, int invalidPercent) {
    if (column.type == Type::kReal) {
      if (chance(invalidPercent)) {
        const std::string& text = kNotReals[pick(kNotReals.size())];
        return {token(text), sqlText(text), false};
      }
      std::string canonical = kReals[pick(kReals.size())];
      const std::string text = canonical;
      std::string error;
      checkValue({ColumnType::kReal, 0}, canonical, column.name, error);
      return {token(text), canonical, true};
    }
    if (column.type == Type::kInteger) {
      if (chance(invalidPercent)) {
        const std::string& text = kNotIntegers[pick(kNotIntegers.size())];
        return {token(text), sqlText(text), false};
      }
      std::string text = kIntegers[pick(kIntegers.size())];
      std::string canonical = text;
      std::string error;
      checkValue({ColumnType::kInteger, 0}, canonical, column.name, error);
      return {token(text), canonical, true};
    }
    if (chance(invalidPercent)) {
      const std::string& text = kTooLong[pick(kTooLong.size())];
      return {token(text), sqlText(text), false};
    }
    const std::string& text = kTexts[pick(kTexts.size())];
    return {token(text), sqlText(text), true};
  }

  Pair insert(const Table& table) {
    std::string minidb = "INSERT INTO " + table.name + " VALUES FROM (";
    std::string sql = "INSERT INTO " + table.name + " VALUES (";
    bool valid = true;
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
      const Value v = storedValue(table, table.columns[k], 4);
      minidb += (k == 0 ? " " : " , ") + v.token;
      sql += (k == 0 ? "" : ", ") + v.sql;
      valid = valid && v.valid;
    }
    // SQLite's CHECK constraints refuse the wrong types of an INSERT too.
    return {minidb + " ) ;", sql + ")", !valid};
  }

  // WHERE ( ... ) and its SQL, or nothing at all. `valid` turns false for a
  // literal that a number attribute cannot be compared with.
  void condition(const Table& table, std::string& minidb, std::string& sql, bool& valid) {
    if (chance(15)) return;
    std::string tree;
    std::string treeSql;
    conditionTree(table, 2, tree, treeSql, valid);
    minidb += " WHERE ( " + tree + " )";
    sql += " WHERE " + treeSql;
  }

  // A condition of at most `depth` levels of AND, OR and NOT; the SQL in
  // parentheses throughout, since the two languages' precedences differ
  // around NOT.
  // True when the condition is one comparison, which NOT takes without
  // parentheses.
  bool conditionTree(const Table& table, int depth, std::string& minidb, std::string& sql,
                     bool& valid) {
    const std::size_t kind = depth > 0 ? pick(10) : 0;
    if (kind < 5) {
      comparison(table, minidb, sql, valid);
      return true;
    }
    if (kind < 6) {
      std::string inner;
      std::string innerSql;
      const bool single = conditionTree(table, depth - 1, inner, innerSql, valid);
      const bool grouped = !single || chance(50);
      minidb = "NOT " + (grouped ? "( " + inner + " )" : inner);
      sql = "(NOT " + innerSql + ")";
      return false;
    }
    const bool any = kind >= 8;
    std::string left;
    std::string leftSql;
    std::string right;
    std::string rightSql;
    conditionTree(table, depth - 1, left, leftSql, valid);
    conditionTree(table, depth - 1, right, rightSql, valid);
    // Side by side is AND too.
    const std::string word = any ? " OR " : (chance(30) ? " " : " AND ");
    minidb = "( " + left + " )" + word + "( " + right + " )";
    sql = "(" + leftSql + (any ? " OR " : " AND ") + rightSql + ")";
    return false;
  }

  void comparison(const Table& table, std::string& minidb, std::string& sql, bool& valid) {
    const Column& left = table.columns[pick(table.columns.size())];
    if (chance(10)) {
      const bool negated = chance(50);
      minidb = left.name + (negated ? " IS NOT NULL" : " IS NULL");
      sql = "(" + left.name + (negated ? " IS NOT NULL)" : " IS NULL)");
      return;
    }
    if (!left.number() && chance(20)) {
      const std::string& pattern = kPatterns[pick(kPatterns.size())];
      const bool negated = chance(30);
      minidb = left.name + (negated ? " NOT LIKE " : " LIKE ") + minidb::quoted(pattern);
      sql = "(" + left.name + (negated ? " NOT LIKE " : " LIKE ") + sqlText(pattern) + ")";
      return;
    }
    const std::string& op = kOperators[pick(kOperators.size())];
    const std::string sqlOp = op == "==" ? "=" : op;
    std::string right;
    std::string rightSql;
    const Column* other = &table.columns[pick(table.columns.size())];
    if (other->number() == left.number() && chance(25)) {
      right = other->name;
      rightSql = other->name;
    } else {
      Value v = literalFor(left);
      right = v.token;
      rightSql = v.sql;
      valid = valid && v.valid;
    }
    const int order = static_cast<int>(pick(4));  // the two operands either way, infix or postfix
    if (order == 0) {
      minidb = right + " " + left.name + " " + op;
      sql = "(" + rightSql + " " + sqlOp + " " + left.name + ")";
    } else if (order == 1) {
      minidb = right + " " + op + " " + left.name;
      sql = "(" + rightSql + " " + sqlOp + " " + left.name + ")";
    } else if (order == 2) {
      minidb = left.name + " " + right + " " + op;
      sql = "(" + left.name + " " + sqlOp + " " + rightSql + ")";
    } else {
      minidb = left.name + " " + op + " " + right;
      sql = "(" + left.name + " " + sqlOp + " " + rightSql + ")";
    }
  }

  // A literal to compare `column` with: any text for a VARCHAR attribute,
  // even one too long to be stored; for a number attribute a number of
  // either type, now and then none.
  Value literalFor(const Column& column) {
    if (column.number()) {
      if (chance(3)) return {token("x"), sqlText("x"), false};
      const std::string& text = kNumberLiterals[pick(kNumberLiterals.size())];
      return {token(text), text, true};
    }
    if (chance(10)) {
      const std::string& text = kTooLong[pick(kTooLong.size())];
      return {token(text), sqlText(text), true};
    }
    return value(column, 0);
  }

  Pair update(const Table& table) {
    std::string minidb = "UPDATE " + table.name + " SET (";
    std::string sql = "UPDATE " + table.name + " SET ";
    bool valid = true;
    std::vector<std::size_t> columns;
    for (std::size_t k = 0; k < table.columns.size(); ++k) columns.push_back(k);
    std::shuffle(columns.begin(), columns.end(), random);
    columns.resize(1 + pick(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Column& column = table.columns[columns[i]];
      const Value v = storedValue(table, column, 4);
      minidb += (i == 0 ? " " : " , ") + column.name + " = " + v.token;
      sql += (i == 0 ? "" : ", ") + column.name + " = " + v.sql;
      valid = valid && v.valid;
    }
    minidb += " )";
    condition(table, minidb, sql, valid);
    return {minidb + " ;", valid ? sql : "", !valid};
  }

  Pair remove(const Table& table) {
    std::string minidb = "DELETE FROM " + table.name;
    std::string sql = "DELETE FROM " + table.name;
    bool valid = true;
    condition(table, minidb, sql, valid);
    return {minidb + " ;", valid ? sql : "", !valid};
  }

  std::mt19937 random;
};

// The tuples of SQLite's table `table`, or the one tuple "no such table"
// once it is dropped, as minidb's side is read.
Tuples tableRows(Sqlite& sqlite, const std::string& table) {
  const std::string exists = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?";
  if (sqlite.query(exists, {table}).empty()) return {{"no such table"}};
  Tuples rows = sqlite.query("SELECT * FROM " + table);
  // A REAL cell as minidb writes the same double.
  const std::vector<Column>& columns =
      std::find_if(kTables.begin(), kTables.end(), [&](const Table& t) {
        return t.name == table;
      })->columns;
  for (Tuple& row : rows) {
    for (std::size_t k = 0; k < row.size() && k < columns.size(); ++k) {
      double value = 0;
      if (columns[k].type == Type::kReal && readReal(row[k], value) == RealReading::kRead) {
        row[k] = realText(value);
      }
    }
  }
  return rows;
}

class DatabaseAgainstSqliteTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(DatabaseAgainstSqliteTest, SameOutcomesAndTables) {
  testing::CapturedOutput output;
  Database database;
  Sqlite sqlite;
  sqlite.run("PRAGMA case_sensitive_like = ON");
  for (const Table& table : kTables) {
    const Pair create = Stream::create(table);
    ASSERT_TRUE(database.execute(create.minidb).succeeded) << create.minidb;
    ASSERT_TRUE(sqlite.tryRun(create.sql)) << create.sql;
  }
  Stream stream(GetParam());
  int succeeded = 0;
  int refused = 0;
  for (int step = 0; step < 400; ++step) {
    const Pair pair = stream.next();
    const ExecuteResult result = database.execute(pair.minidb);
    if (pair.mustFail) {
      EXPECT_FALSE(result.succeeded) << "step " << step << ": " << pair.minidb;
      if (!pair.sql.empty()) {
        EXPECT_FALSE(sqlite.tryRun(pair.sql)) << pair.sql;
      }
    } else {
      const bool sqliteSucceeded = sqlite.tryRun(pair.sql);
      ASSERT_EQ(result.succeeded, sqliteSucceeded) << "step " << step << ": " << pair.minidb << "\n"
                                                   << pair.sql << "\n"
                                                   << result.error;
    }
    (result.succeeded ? succeeded : refused) += 1;
  }
  for (const Table& table : kTables) {
    const Relation* relation = database.findRelation(table.name);
    const Tuples ours =
        relation == nullptr ? Tuples{{"no such table"}} : testing::tuplesOf(*relation);
    EXPECT_EQ(sorted(ours), sorted(tableRows(sqlite, table.name))) << table.name;
  }
  // The stream is worth its name: both kinds of outcome are common.
  EXPECT_GT(succeeded, 100);
  EXPECT_GT(refused, 40);
  EXPECT_EQ(output.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, DatabaseAgainstSqliteTest, ::testing::Range<std::uint32_t>(1, 9));

}  // namespace
}  // namespace minidb
