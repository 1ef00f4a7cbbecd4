// GROUP, ORDER, LIMIT, the outer joins, the semijoins, DIVIDE and the
// SELECT over a PRODUCT that runs as a join, through Database::execute: a
// table of lines per operator, each with the relation it shows (names, then
// tuples in order) or its error.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/Database.h"
#include "engine/Grouping.h"
#include "engine/Matching.h"
#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"
#include "support/NullCell.h"

namespace minidb {
namespace {

using testing::Tuples;

// How a NULL cell reads in the expected tuples below; it is a reference to the shared constant,
// not a second copy of it.
const std::string& kNull = testing::kNullCell;

// A line to execute and what it must give. The first row of result is the heading, the rest are
// tuples in order. A case that expects an error leaves result empty, and check takes an empty
// error to mean that a relation must be shown.
struct Case {
  std::string line;
  Tuples result = {};
  std::string error = {};
};

class QuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are shaped for the edge cases: none and nocourse stay empty, flights has two
    // tuples with 90 seats to make a tie, and numbers holds both ends of the 64-bit range with a 1
    // between them. The origin of airports is a VARCHAR(5) and that of flights a VARCHAR(3), so
    // the joins match across different lengths.
    for (const std::string line : {
             "CREATE TABLE flights ( origin VARCHAR(3) , dest VARCHAR(3) , seats INTEGER ) ;",
             "INSERT INTO flights VALUES FROM ( JFK , LAX , 200 ) ;",
             "INSERT INTO flights VALUES FROM ( LAX , JFK , 180 ) ;",
             "INSERT INTO flights VALUES FROM ( JFK , SFO , 150 ) ;",
             "INSERT INTO flights VALUES FROM ( BOS , JFK , 90 ) ;",
             "INSERT INTO flights VALUES FROM ( JFK , BOS , 90 ) ;",
             "INSERT INTO flights VALUES FROM ( SFO , SEA , -20 ) ;",
             "CREATE TABLE airports ( origin VARCHAR(5) , city VARCHAR(13) ) ;",
             "INSERT INTO airports VALUES FROM ( JFK , \"New York\" ) ;",
             "INSERT INTO airports VALUES FROM ( ORD , Chicago ) ;",
             "INSERT INTO airports VALUES FROM ( SFO , \"San Francisco\" ) ;",
             "CREATE TABLE none ( origin VARCHAR(3) , city VARCHAR(12) ) ;",
             "CREATE TABLE takes ( student VARCHAR(5) , course VARCHAR(5) ) ;",
             "INSERT INTO takes VALUES FROM ( ann , db ) ;",
             "INSERT INTO takes VALUES FROM ( bob , db ) ;",
             "INSERT INTO takes VALUES FROM ( ann , os ) ;",
             "INSERT INTO takes VALUES FROM ( cid , os ) ;",
             "INSERT INTO takes VALUES FROM ( cid , db ) ;",
             "CREATE TABLE courses ( course VARCHAR(9) ) ;",
             "INSERT INTO courses VALUES FROM ( os ) ;",
             "INSERT INTO courses VALUES FROM ( db ) ;",
             "CREATE TABLE nocourse ( course VARCHAR(9) ) ;",
             "CREATE TABLE numbers ( n INTEGER ) ;",
             "INSERT INTO numbers VALUES FROM ( 9223372036854775807 ) ;",
             "INSERT INTO numbers VALUES FROM ( 1 ) ;",
             "INSERT INTO numbers VALUES FROM ( -9223372036854775808 ) ;",
         }) {
      ASSERT_EQ(database.execute(line).error, "") << line;
    }
  }

  // Checked after the test body, so it covers the statements of SetUp as well as those of the
  // test.
  void TearDown() override { EXPECT_EQ(output.text(), "") << "nothing may be printed"; }

  // Runs the lines one after another on the same database; the tables here hold only SHOW lines,
  // so no case depends on the one before it. The ASSERT ends check at the first line that shows a
  // relation when it should fail, or the reverse, and the cases after it do not run; a wrong error
  // text or wrong tuples let the loop go on.
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const ExecuteResult result = database.execute(c.line);
      EXPECT_EQ(result.error, c.error) << c.line;
      ASSERT_EQ(result.shown.has_value(), c.error.empty()) << c.line;
      if (!result.shown) continue;
      // The heading goes in as the first row, so an empty result is still compared by its
      // attribute names. The vectors are compared element by element, which makes the order of
      // tuples part of the expectation.
      Tuples rows{result.shown->getAttributeNames()};
      for (const auto& tuple : testing::tuplesOf(*result.shown)) rows.push_back(tuple);
      EXPECT_EQ(rows, c.result) << c.line;
    }
  }

  // Declared before the database, so it is constructed first and outlives it.
  testing::CapturedOutput output;
  Database database;
};

TEST_F(QuestionsTest, GroupSummarizesEachGroupInTheOrderOfItsFirstTuple) {
  // JFK has three flights, with 200 + 150 + 90 = 440 seats, and BOS is the least of its
  // destinations LAX, SFO and BOS. Tokens in the errors count from 1 with SHOW as the first, which
  // puts GROUP at 2 and the first aggregate after an empty attribute list at 6. The refused SUM
  // adds 1 to 9223372036854775807 and leaves the range there, although the third number would
  // bring the total to 0; with only the negative number selected, the smallest INTEGER is itself a
  // valid sum.
  check({
      {"SHOW GROUP ( origin ) ( COUNT AS n , SUM seats AS s , MIN dest AS lo , MAX seats AS hi , "
       "COUNT dest AS d ) flights ;",
       {{"origin", "n", "s", "lo", "hi", "d"},
        {"JFK", "3", "440", "BOS", "200", "3"},
        {"LAX", "1", "180", "JFK", "180", "1"},
        {"BOS", "1", "90", "JFK", "90", "1"},
        {"SFO", "1", "-20", "SEA", "-20", "1"}}},
      // Two grouping attributes, listed in another order than they stand.
      {"SHOW GROUP ( seats , origin ) ( COUNT AS n ) SELECT ( seats 90 = ) flights ;",
       {{"seats", "origin", "n"}, {"90", "BOS", "1"}, {"90", "JFK", "1"}}},
      // MIN and MAX of INTEGER compare as numbers, not as text.
      {"SHOW GROUP ( ) ( MIN seats AS lo , MAX seats AS hi ) flights ;",
       {{"lo", "hi"}, {"-20", "200"}}},
      // No grouping attribute: one tuple, even from nothing.
      {"SHOW GROUP ( ) ( COUNT AS n ) none ;", {{"n"}, {"0"}}},
      {"SHOW GROUP ( origin ) ( COUNT AS n ) none ;", {{"origin", "n"}}},
      // The input is a set: over a projection, distinct tuples are counted.
      {"SHOW GROUP ( ) ( COUNT AS n ) PROJECT ( origin ) flights ;", {{"n"}, {"4"}}},
      // An INTEGER sum that leaves 64 bits on the way is refused, even when
      // it would come back.
      {"SHOW GROUP ( ) ( SUM n AS s ) numbers ;",
       {},
       "SUM at token 6 of n goes beyond the range of INTEGER"},
      {"SHOW GROUP ( ) ( SUM n AS s ) SELECT ( n 0 < ) numbers ;",
       {{"s"}, {"-9223372036854775808"}}},
      {"SHOW GROUP ( ) ( COUNT AS origin ) flights ;", {{"origin"}, {"6"}}},
      {"SHOW GROUP ( origin ) ( COUNT AS origin ) flights ;",
       {},
       "GROUP at token 2 gives the name origin twice"},
      {"SHOW GROUP ( ) ( COUNT AS n , MAX seats AS n ) flights ;",
       {},
       "GROUP at token 2 gives the name n twice"},
      {"SHOW GROUP ( origin origin ) ( COUNT AS n ) flights ;",
       {},
       "GROUP at token 2 names origin twice"},
      {"SHOW GROUP ( place ) ( COUNT AS n ) flights ;",
       {},
       "GROUP at token 2 names place, which is not an attribute of flights"},
      {"SHOW GROUP ( ) ( MAX place AS n ) flights ;",
       {},
       "MAX at token 6 names place, which is not an attribute of flights"},
      {"SHOW GROUP ( ) ( SUM dest AS n ) flights ;",
       {},
       "SUM at token 6 needs a number attribute: dest is VARCHAR(3)"},
      {"SHOW GROUP ( ) ( AVG dest AS n ) flights ;",
       {},
       "AVG at token 6 needs a number attribute: dest is VARCHAR(3)"},
      {"SHOW GROUP ( ) ( ) flights ;",
       {},
       "expected an aggregate (COUNT, SUM, AVG, MIN or MAX) at token 6, found \")\""},
      {"SHOW GROUP ( ) ( COUNT seats n ) flights ;", {}, "expected \"AS\" at token 8, found \"n\""},
      {"SHOW GROUP ( ) ( COUNT AS COUNT ) flights ;",
       {},
       "\"COUNT\" is not a valid name at token 8"},
  });
}

TEST_F(QuestionsTest, OrderSortsStablyAndLimitKeepsTheFirstTuples) {
  // The tie is at 90 seats: BOS to JFK was inserted before JFK to BOS, so it comes first, and a
  // limit of 2 keeps it and cuts the other. The operators apply from right to left, so LIMIT takes
  // its tuples from the sorted relation. The largest 64-bit integer is accepted as a count even
  // over an empty relation, and one more than that is refused while the line is parsed, as -1 is.
  check({
      // Numbers as numbers (-20 first), ties in their order.
      {"SHOW ORDER ( seats ) flights ;",
       {{"origin", "dest", "seats"},
        {"SFO", "SEA", "-20"},
        {"BOS", "JFK", "90"},
        {"JFK", "BOS", "90"},
        {"JFK", "SFO", "150"},
        {"LAX", "JFK", "180"},
        {"JFK", "LAX", "200"}}},
      {"SHOW LIMIT ( 3 ) ORDER ( seats DESC ) flights ;",
       {{"origin", "dest", "seats"},
        {"JFK", "LAX", "200"},
        {"LAX", "JFK", "180"},
        {"JFK", "SFO", "150"}}},
      // The second key breaks the first's ties; text by bytes.
      {"SHOW PROJECT ( origin , dest ) ORDER ( origin DESC , dest ASC ) flights ;",
       {{"origin", "dest"},
        {"SFO", "SEA"},
        {"LAX", "JFK"},
        {"JFK", "BOS"},
        {"JFK", "LAX"},
        {"JFK", "SFO"},
        {"BOS", "JFK"}}},
      {"SHOW ORDER ( city ) airports ;",
       {{"origin", "city"}, {"ORD", "Chicago"}, {"JFK", "New York"}, {"SFO", "San Francisco"}}},
      // A tie cut by the limit keeps the first of the tied.
      {"SHOW LIMIT ( 2 ) ORDER ( seats ) flights ;",
       {{"origin", "dest", "seats"}, {"SFO", "SEA", "-20"}, {"BOS", "JFK", "90"}}},
      {"SHOW LIMIT ( 2 ) flights ;",
       {{"origin", "dest", "seats"}, {"JFK", "LAX", "200"}, {"LAX", "JFK", "180"}}},
      {"SHOW LIMIT ( 0 ) ORDER ( seats ) flights ;", {{"origin", "dest", "seats"}}},
      {"SHOW LIMIT ( 9223372036854775807 ) ORDER ( city ) none ;", {{"origin", "city"}}},
      {"SHOW LIMIT ( 1 ) LIMIT ( 9 ) ORDER ( seats ) flights ;",
       {{"origin", "dest", "seats"}, {"SFO", "SEA", "-20"}}},
      {"SHOW ORDER ( place ) flights ;",
       {},
       "ORDER at token 2 names place, which is not an attribute of flights"},
      {"SHOW LIMIT ( -1 ) flights ;",
       {},
       "expected a count of tuples (an integer, 0 or more) at token 4, found \"-1\""},
      {"SHOW LIMIT ( 9223372036854775808 ) flights ;",
       {},
       "expected a count of tuples (an integer, 0 or more) at token 4, found "
       "\"9223372036854775808\""},
      {"SHOW ORDER ( ) flights ;", {}, "expected an attribute name at token 4, found \")\""},
  });
}

TEST_F(QuestionsTest, OuterJoinsKeepWhatMatchesNothing) {
  // Matched tuples follow the order of the left side, and for one left tuple the order of the
  // right: JFK gives LAX, SFO, BOS. In the RIGHT and FULL joins the unmatched LAX and BOS come
  // last, their origin filled from flights and their city NULL. The projection to origin and city
  // then merges the three JFK tuples into one. Both attributes of none are shared with airports,
  // so those joins add no column and there is nothing to pad.
  check({
      {"SHOW airports LEFT JOIN flights ;",
       {{"origin", "city", "dest", "seats"},
        {"JFK", "New York", "LAX", "200"},
        {"JFK", "New York", "SFO", "150"},
        {"JFK", "New York", "BOS", "90"},
        {"ORD", "Chicago", kNull, kNull},
        {"SFO", "San Francisco", "SEA", "-20"}}},
      // The unmatched right tuples follow, their shared cells in place.
      {"SHOW PROJECT ( origin , city ) ( airports RIGHT JOIN flights ) ;",
       {{"origin", "city"},
        {"JFK", "New York"},
        {"SFO", "San Francisco"},
        {"LAX", kNull},
        {"BOS", kNull}}},
      {"SHOW PROJECT ( origin , city ) ( airports FULL JOIN flights ) ;",
       {{"origin", "city"},
        {"JFK", "New York"},
        {"ORD", "Chicago"},
        {"SFO", "San Francisco"},
        {"LAX", kNull},
        {"BOS", kNull}}},
      {"SHOW none LEFT JOIN flights ;", {{"origin", "city", "dest", "seats"}}},
      {"SHOW airports FULL JOIN none ;",
       {{"origin", "city"}, {"JFK", "New York"}, {"ORD", "Chicago"}, {"SFO", "San Francisco"}}},
      {"SHOW none RIGHT JOIN airports ;",
       {{"origin", "city"}, {"JFK", "New York"}, {"ORD", "Chicago"}, {"SFO", "San Francisco"}}},
      {"SHOW flights LEFT JOIN RENAME ( origin , seats ) airports ;",
       {},
       "LEFT JOIN at token 3 cannot match seats: INTEGER in flights, VARCHAR(13) in airports"},
      {"SHOW flights LEFT airports ;", {}, "expected \"JOIN\" at token 4, found \"airports\""},
  });
}

TEST_F(QuestionsTest, SemijoinsKeepTheLeftTuplesThatMatchOrNot) {
  // The reversed flights have origin and dest exchanged by the RENAME, and seats is a shared
  // attribute too. Only BOS to JFK and JFK to BOS, both with 90 seats, find each other and drop
  // out; JFK to LAX with 200 and LAX to JFK with 180 stay because their seats differ. With no
  // shared attribute a left tuple matches as soon as the right side has any tuple, so courses is
  // kept whole against numbers and emptied once the selection n = 5 leaves none.
  check({
      {"SHOW airports SEMIJOIN flights ;",
       {{"origin", "city"}, {"JFK", "New York"}, {"SFO", "San Francisco"}}},
      {"SHOW airports ANTIJOIN flights ;", {{"origin", "city"}, {"ORD", "Chicago"}}},
      // Routes served only one way.
      {"SHOW flights ANTIJOIN RENAME ( dest , origin , seats ) PROJECT ( origin , dest , seats ) "
       "flights ;",
       {{"origin", "dest", "seats"},
        {"JFK", "LAX", "200"},
        {"LAX", "JFK", "180"},
        {"JFK", "SFO", "150"},
        {"SFO", "SEA", "-20"}}},
      {"SHOW airports SEMIJOIN none ;", {{"origin", "city"}}},
      {"SHOW airports ANTIJOIN none ;",
       {{"origin", "city"}, {"JFK", "New York"}, {"ORD", "Chicago"}, {"SFO", "San Francisco"}}},
      {"SHOW none SEMIJOIN airports ;", {{"origin", "city"}}},
      // Nothing in common: all or none, as the right has tuples.
      {"SHOW courses SEMIJOIN numbers ;", {{"course"}, {"os"}, {"db"}}},
      {"SHOW courses ANTIJOIN numbers ;", {{"course"}}},
      {"SHOW courses SEMIJOIN PROJECT ( n ) SELECT ( n 5 = ) numbers ;", {{"course"}}},
      {"SHOW flights SEMIJOIN RENAME ( seats ) courses ;",
       {},
       "SEMIJOIN at token 3 cannot match seats: INTEGER in flights, VARCHAR(9) in courses"},
  });
}

TEST_F(QuestionsTest, DivideFindsWhatComesWithEveryTupleOfTheDivisor) {
  // ann and cid take both db and os, bob only db, so bob is missing until the divisor is cut down
  // to db. Candidates come in the order of their first tuple in takes: ann, bob, cid. An empty
  // divisor demands nothing and keeps all three, while an empty dividend has no candidates at all.
  // Dividing takes by itself is an error because no attribute would be left for the result.
  check({
      {"SHOW takes DIVIDE courses ;", {{"student"}, {"ann"}, {"cid"}}},
      {"SHOW takes DIVIDE SELECT ( course db = ) courses ;",
       {{"student"}, {"ann"}, {"bob"}, {"cid"}}},
      // An empty divisor: every candidate of the dividend.
      {"SHOW takes DIVIDE nocourse ;", {{"student"}, {"ann"}, {"bob"}, {"cid"}}},
      {"SHOW SELECT ( course xx = ) takes DIVIDE courses ;", {{"student"}}},
      {"SHOW takes DIVIDE RENAME ( subject ) courses ;",
       {},
       "DIVIDE at token 3 needs every attribute of courses in takes: takes has no subject"},
      {"SHOW takes DIVIDE takes ;",
       {},
       "DIVIDE at token 3 needs an attribute of takes that takes lacks"},
      {"SHOW RENAME ( student , seats ) PROJECT ( origin , seats ) flights DIVIDE RENAME ( seats ) "
       "courses ;",
       {},
       "DIVIDE at token 15 cannot match seats: INTEGER in flights, VARCHAR(9) in courses"},
  });
}

TEST_F(QuestionsTest, SelectOverProductOrJoinGivesWhatItsWrittenOrderGives) {
  // Conditions are written after their operands, and two in one list must both hold: origin = o
  // keeps the flights from JFK and SFO, and seats > 100 then leaves those with 200 and 150. The
  // selection on Chicago matches one airport, so the product pairs it with the six flights in
  // their own order. The results must not show which condition ran first, and the error messages
  // must name tokens and headings as the line was written.
  check({
      // An equality across the sides runs as a join; the rest filters.
      {"SHOW PROJECT ( city , dest ) SELECT ( origin o = seats 100 > ) ( flights PRODUCT RENAME "
       "( o , city ) airports ) ;",
       {{"city", "dest"}, {"New York", "LAX"}, {"New York", "SFO"}}},
      {"SHOW SELECT ( o origin = ) ( flights PRODUCT RENAME ( o , city ) airports ) ;",
       {{"origin", "dest", "seats", "o", "city"},
        {"JFK", "LAX", "200", "JFK", "New York"},
        {"JFK", "SFO", "150", "JFK", "New York"},
        {"JFK", "BOS", "90", "JFK", "New York"},
        {"SFO", "SEA", "-20", "SFO", "San Francisco"}}},
      // A condition on one side runs there first, with the same result.
      {"SHOW SELECT ( city Chicago = ) ( flights PRODUCT RENAME ( o , city ) airports ) ;",
       {{"origin", "dest", "seats", "o", "city"},
        {"JFK", "LAX", "200", "ORD", "Chicago"},
        {"LAX", "JFK", "180", "ORD", "Chicago"},
        {"JFK", "SFO", "150", "ORD", "Chicago"},
        {"BOS", "JFK", "90", "ORD", "Chicago"},
        {"JFK", "BOS", "90", "ORD", "Chicago"},
        {"SFO", "SEA", "-20", "ORD", "Chicago"}}},
      {"SHOW SELECT ( seats 100 < ) ( airports JOIN flights ) ;",
       {{"origin", "city", "dest", "seats"},
        {"JFK", "New York", "BOS", "90"},
        {"SFO", "San Francisco", "SEA", "-20"}}},
      // Errors are those of the written order: the heading of the product.
      {"SHOW SELECT ( city seats = ) ( flights PRODUCT RENAME ( o , city ) airports ) ;",
       {},
       "cannot compare city (VARCHAR(13)) with seats (INTEGER) at token 4"},
      {"SHOW SELECT ( city x = ) ( flights PRODUCT airports ) ;",
       {},
       "PRODUCT at token 10 finds origin in both flights and airports: rename one side first"},
  });
}

// The equijoin of two 10^5-tuple relations reads each input once and makes
// its result, and never the product, which would hold 10^10 tuples.
TEST_F(QuestionsTest, SelectOverALargeProductExaminesItsInputsAndItsOutputOnly) {
  constexpr int kRows = 100'000;
  std::vector<Attribute> left = {Attribute("k", "INTEGER", false),
                                 Attribute("x", "INTEGER", false)};
  std::vector<Attribute> right = {Attribute("j", "INTEGER", false),
                                  Attribute("y", "INTEGER", false)};
  for (int row = 0; row < kRows; ++row) {
    // k runs through 0 to 49,999 twice. Since 7 and 100,000 have no common factor, j takes each
    // value from 0 to 99,999 exactly once. So a left tuple meets exactly one right tuple, and the
    // join has 100,000 tuples; the j values from 50,000 up match nothing.
    left[0].addCell(std::to_string(row % 50'000));
    left[1].addCell(std::to_string(row));
    right[0].addCell(std::to_string((row * 7) % 100'000));
    right[1].addCell(std::to_string(row));
  }
  ASSERT_EQ(database.addRelation(Relation("a", std::move(left))).error, "");
  ASSERT_EQ(database.addRelation(Relation("b", std::move(right))).error, "");
  // The counter is not reset here, so the work of the statement is the difference between two
  // readings. The second is taken right after the SELECT, before the JOIN further down can add to
  // it.
  const std::uint64_t before = tuplesExaminedByJoins();
  const ExecuteResult selected = database.execute("SHOW SELECT ( k j = ) ( a PRODUCT b ) ;");
  const std::uint64_t examined = tuplesExaminedByJoins() - before;
  ASSERT_TRUE(selected.shown) << selected.error;
  const auto produced = static_cast<std::uint64_t>(selected.shown->getTupleCount());
  EXPECT_EQ(produced, 100'000U);
  // The bound is 2 * 100,000 read plus 100,000 produced, 300,000 in all, so a plan that walked the
  // pairs of the product would miss it by far.
  EXPECT_LE(examined, 2 * kRows + produced);
  const ExecuteResult joined = database.execute("SHOW a JOIN RENAME ( k , y ) b ;");
  ASSERT_TRUE(joined.shown) << joined.error;
  // The same tuples in the same order, but for j, which equals k.
  Tuples withoutJ = testing::tuplesOf(*selected.shown);
  // The selection over the product has the heading k, x, j, y, so position 2 is j. The natural
  // join holds the shared k once and has k, x, y.
  for (testing::Tuple& tuple : withoutJ) tuple.erase(tuple.begin() + 2);
  EXPECT_EQ(withoutJ, testing::tuplesOf(*joined.shown));
}

// NULL is a group of its own and last in an ascending order; aggregates
// skip it; it matches nothing in a join, and pads the outer joins.
TEST_F(QuestionsTest, NullGroupsSortsLastAndMatchesNothing) {
  // The two tables are made within the test and live only in its own database, as each test gets a
  // new fixture. In m, the v of b is NULL in its only tuple, which leaves the aggregates over v
  // nothing to work on.
  for (const std::string line : {
           "CREATE TABLE m ( k VARCHAR(2) , v INTEGER , r REAL ) ;",
           "INSERT INTO m VALUES FROM ( a , 1 , 0.5 ) ;",
           "INSERT INTO m VALUES FROM ( NULL , 2 , NULL ) ;",
           "INSERT INTO m VALUES FROM ( a , NULL , 2 ) ;",
           "INSERT INTO m VALUES FROM ( NULL , 4 , 1e308 ) ;",
           "INSERT INTO m VALUES FROM ( b , NULL , 1.7e308 ) ;",
           "CREATE TABLE n ( k VARCHAR(2) , w REAL ) ;",
           "INSERT INTO n VALUES FROM ( a , 3.0 ) ;",
           "INSERT INTO n VALUES FROM ( NULL , 1 ) ;",
       }) {
    ASSERT_EQ(database.execute(line).error, "") << line;
  }
  // Group a holds the v values 1 and NULL, so COUNT is 2, COUNT v is 1 and the average is 1, not
  // 0.5. The NULL group gives 2 + 4 = 6 and an average of 3; b has no number, so COUNT v is 0 and
  // the other aggregates are NULL. The refused REAL sum reaches about 2.7e308, beyond the largest
  // double of about 1.8e308. In the LEFT JOIN the two NULL keys do not meet, so w is padded there
  // too.
  check({
      {"SHOW GROUP ( k ) ( COUNT AS n , COUNT v AS c , SUM v AS s , AVG v AS m , MIN v AS lo ) "
       "m ;",
       {{"k", "n", "c", "s", "m", "lo"},
        {"a", "2", "1", "1", "1", "1"},
        {kNull, "2", "2", "6", "3", "2"},
        {"b", "1", "0", kNull, kNull, kNull}}},
      {"SHOW GROUP ( k ) ( SUM r AS s , AVG r AS m ) SELECT ( k = a ) m ;",
       {{"k", "s", "m"}, {"a", "2.5", "1.25"}}},
      // REAL sums are added in tuple order, and one beyond the double range
      // is refused.
      {"SHOW GROUP ( ) ( SUM r AS s ) m ;",
       {},
       "SUM at token 6 of r goes beyond the range of REAL"},
      {"SHOW ORDER ( k ) m ;",
       {{"k", "v", "r"},
        {"a", "1", "0.5"},
        {"a", kNull, "2"},
        {"b", kNull, "1.7e+308"},
        {kNull, "2", kNull},
        {kNull, "4", "1e+308"}}},
      {"SHOW PROJECT ( v ) ORDER ( v DESC ) m ;", {{"v"}, {kNull}, {"4"}, {"2"}, {"1"}}},
      {"SHOW LIMIT ( 1 ) ORDER ( r ) m ;", {{"k", "v", "r"}, {"a", "1", "0.5"}}},
      {"SHOW PROJECT ( k , w ) ( m LEFT JOIN n ) ;",
       {{"k", "w"}, {"a", "3"}, {kNull, kNull}, {"b", kNull}}},
      {"SHOW m SEMIJOIN n ;", {{"k", "v", "r"}, {"a", "1", "0.5"}, {"a", kNull, "2"}}},
      {"SHOW PROJECT ( k ) ( m ANTIJOIN n ) ;", {{"k"}, {kNull}, {"b"}}},
      // INTEGER = REAL across the sides compares as numbers: 1 matches 1.
      {"SHOW PROJECT ( v , w ) SELECT ( v = w ) ( m PRODUCT RENAME ( j , w ) n ) ;",
       {{"v", "w"}, {"1", "1"}}},
      // Whole tuples: NULL equals NULL in DIVIDE.
      {"SHOW PROJECT ( v , k ) m DIVIDE PROJECT ( k ) SELECT ( k IS NULL ) m ;",
       {{"v"}, {"2"}, {"4"}}},
  });
}

// Columns long enough to be held as dictionary codes or as numbers take the
// paths that read codes and numbers: each result matches a plain reference.
TEST_F(QuestionsTest, LongColumnsGroupAndSortAsShortOnesDo) {
  constexpr int kRows = 5000;
  std::vector<Attribute> columns = {Attribute("k", "VARCHAR(4)", false),
                                    Attribute("v", "INTEGER", false)};
  std::vector<std::pair<std::string, std::optional<long>>> rows;
  // A fixed seed gives the same tuples on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps at 64 bits by definition, and the values are drawn from the upper bits
  // because the low bits of such a generator repeat after short periods.
  std::uint64_t state = 12345;
  std::set<std::string> nullFor;
  for (int row = 0; row < kRows; ++row) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::string k = "w" + std::to_string((state >> 33) % 40);
    // Distinct values; NULL now and then, once per k, so tuples stay distinct.
    const bool null = row % 7 == 3 && nullFor.insert(k).second;
    // A drawn number times 5000 plus the row keeps the values distinct, since the row is below
    // 5000: a draw of 2 in row 3 gives 10003. The test before it inserts k into nullFor only when
    // row % 7 is 3, so a k is marked as used just when its NULL is made.
    const std::optional<long> v =
        null ? std::nullopt
             : std::optional<long>(static_cast<long>((state >> 40) % 1000) * kRows + row);
    // rows is the plain reference and must stay in step with the columns: one entry here for one
    // cell in each column, NULL included.
    rows.emplace_back(k, v);
    columns[0].addCell(k);
    if (v) {
      columns[1].addCell(std::to_string(*v));
    } else {
      columns[1].addNull();
    }
  }
  ASSERT_EQ(database.addRelation(Relation("big", std::move(columns))).error, "");

  // GROUP ( k ): the groups in order of first appearance.
  std::vector<std::string> keys;
  std::map<std::string, std::vector<long>> values;
  std::map<std::string, long> tuples;
  for (const auto& [k, v] : rows) {
    // operator[] starts a new count at 0, so the test is true only for the first tuple of a k,
    // which puts keys in order of first appearance. NULL tuples are counted here but add nothing
    // to values.
    if (tuples[k]++ == 0) keys.push_back(k);
    if (v) values[k].push_back(*v);
  }
  Tuples grouped{{"k", "n", "s", "lo"}};
  for (const std::string& k : keys) {
    // Must not be empty, as min_element is dereferenced below. A k has at most one NULL, so one
    // with two tuples or more has a number here.
    const std::vector<long>& vs = values[k];
    grouped.push_back({k, std::to_string(tuples[k]),
                       std::to_string(std::accumulate(vs.begin(), vs.end(), 0L)),
                       std::to_string(*std::min_element(vs.begin(), vs.end()))});
  }
  // ORDER ( k DESC , v ): stable, NULL last among equal k.
  std::vector<int> order(kRows);
  std::iota(order.begin(), order.end(), 0);
  // Compares k downwards, then puts a tuple with a number before one without, then compares the
  // numbers upwards. Two NULLs compare as equal, which keeps this a valid strict ordering.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (rows[a].first != rows[b].first) return rows[a].first > rows[b].first;
    if (rows[a].second.has_value() != rows[b].second.has_value()) return rows[a].second.has_value();
    return rows[a].second && *rows[a].second < *rows[b].second;
  });
  const auto tupleAt = [&](int row) {
    return testing::Tuple{rows[row].first,
                          rows[row].second ? std::to_string(*rows[row].second) : kNull};
  };
  Tuples sorted{{"k", "v"}};
  for (int row : order) sorted.push_back(tupleAt(row));
  // Eleven rows are the heading and ten tuples, the shape that check compares with.
  Tuples firstTen(sorted.begin(), sorted.begin() + 11);
  // ORDER ( v DESC ): NULL first, then the numbers down.
  std::vector<int> byValue(kRows);
  std::iota(byValue.begin(), byValue.end(), 0);
  // With at least one NULL the result is true only when a is NULL and b is not. NULLs therefore
  // tie and stay in tuple order, so any that fall within the first five must come out as they were
  // added.
  std::stable_sort(byValue.begin(), byValue.end(), [&](int a, int b) {
    if (!rows[a].second || !rows[b].second) return !rows[a].second && rows[b].second;
    return *rows[a].second > *rows[b].second;
  });
  Tuples topFive{{"k", "v"}};
  for (int i = 0; i < 5; ++i) topFive.push_back(tupleAt(byValue[i]));

  check({
      {"SHOW GROUP ( k ) ( COUNT AS n , SUM v AS s , MIN v AS lo ) big ;", grouped},
      {"SHOW ORDER ( k DESC , v ) big ;", sorted},
      {"SHOW LIMIT ( 10 ) ORDER ( k DESC , v ) big ;", firstTen},
      {"SHOW LIMIT ( 5 ) ORDER ( v DESC ) big ;", topFive},
  });
}

// Quotients are compared with EXPECT_EQ, not with a tolerance, because the claim is the nearest
// double itself: a result off by one unit in the last place has to fail. The small cases show that
// the division does not truncate, for positive and negative sums alike.
TEST(ExactQuotientTest, RoundsTheExactQuotientOnce) {
  struct Division {
    WideSum sum;
    std::int64_t count;
    double expected;
  };
  // The cast comes before the multiplication, so the product is formed in WideSum; in 64 bits it
  // would overflow. Divided by 3 it is INT64_MAX again, whose nearest double is 2^63, and the
  // literal in the table rounds to the same value.
  const WideSum big = static_cast<WideSum>(INT64_MAX) * 3;
  for (const Division& d : std::vector<Division>{
           {10, 4, 2.5},
           {-7, 2, -3.5},
           {1, 3, 1.0 / 3},
           {0, 5, 0},
           // 2^53 + 1 over 1 is not a double: it rounds to even, 2^53.
           {(WideSum{1} << 53) + 1, 1, 9007199254740992.0},
           // Three times INT64_MAX over 3, beyond 64 bits on the way.
           {big, 3, 9223372036854775807.0},
           // (3 * 2^54 + 5) / 3 = 2^54 + 1.67, nearer 2^54 than 2^54 + 4;
           // rounding the sum first (to 3 * 2^54 + 8) would give 2^54 + 4.
           {3 * (WideSum{1} << 54) + 5, 3, 18014398509481984.0},
       }) {
    // The conversion to double is for the message only and may round the sum; the comparison uses
    // the exact one.
    EXPECT_EQ(exactQuotient(d.sum, d.count), d.expected)
        << static_cast<double>(d.sum) << " / " << d.count;
  }
}

}  // namespace
}  // namespace minidb
