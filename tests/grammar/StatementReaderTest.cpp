// The strict reading of statement lines: what each statement reads into,
// and the refusals, with the token where each goes wrong.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "grammar/Statement.h"
#include "support/ConditionText.h"

namespace minidb {
namespace {

// A token as the summaries show it: quoted ones in their quotes.
std::string shown(const Token& token) {
  // Doubled quotes are already single in token.text and are not doubled again here: the input "say
  // ""hi""" shows as "say "hi"".
  return token.quoted ? "\"" + token.text + "\"" : token.text;
}

std::string joined(const std::vector<Token>& tokens, const char* separator) {
  std::string text;
  // An empty quoted value shows as two quote marks, so `text` is no longer empty after it and the
  // next separator is still written: the values "" and x give ""|x.
  for (const Token& token : tokens) text += (text.empty() ? "" : separator) + shown(token);
  return text;
}

std::string condition(const Condition& condition) {
  // A statement without a WHERE clause holds a condition of kind kAlways; it adds nothing, so
  // "DELETE FROM t ;" is summed up as "DELETE t".
  if (condition.kind == Condition::Kind::kAlways) return "";
  // conditionText renders AND, OR, NOT and grouping, and the lambda renders one comparison in
  // brackets. The brackets mark where a comparison ends, since those joined by AND stand side by
  // side with just a blank between them.
  return " WHERE " + testing::conditionText(condition, [](const Condition& c) {
           const Comparison& x = c.comparison;
           // IS NOT NULL is one comparison with `negated` set, not a NOT around IS NULL, and it
           // has no right operand to show.
           if (c.kind == Condition::Kind::kIsNull) {
             return "[" + shown(x.left) + (c.negated ? " IS NOT NULL]" : " IS NULL]");
           }
           // The NOT of NOT LIKE is kept in `negated`, so it is put back here; without it a LIKE
           // and its negation would have the same summary and a mix-up would pass.
           const std::string op =
               c.kind == Condition::Kind::kLike && c.negated ? "NOT LIKE" : shown(x.op);
           // The operator goes between its operands however it was typed: "a = 1" and "a 1 =" both
           // give [a = 1], which shows that the two notations read into the same fields.
           return "[" + shown(x.left) + " " + op + " " + shown(x.right) + "]";
         });
}

// One line per statement value, every field in it.
struct Summary {
  // std::visit needs an overload for every alternative of Statement, so a new kind of statement
  // does not compile here until it has a summary of its own.
  std::string operator()(const CommentStatement&) const { return "comment"; }
  std::string operator()(const CreateStatement& s) const {
    std::string text = "CREATE " + shown(s.relation) + " (";
    for (const ColumnDefinition& column : s.columns) {
      // The size is written straight after the type, VARCHAR(20) as VARCHAR20, so that the summary
      // shows the parsed number and not the text of the line.
      text += " " + shown(column.name) + ":" +
              (column.type == ColumnType::kInteger ? "INTEGER"
                                                   : "VARCHAR" + std::to_string(column.size));
    }
    text += " )";
    // The flag tells whether the clause was there; the key names are shown in the order in which
    // they were written.
    if (s.hasPrimaryKey) text += " KEY " + joined(s.primaryKey, ",");
    return text;
  }
  std::string operator()(const DropStatement& s) const { return "DROP " + shown(s.relation); }
  std::string operator()(const InsertValuesStatement& s) const {
    // The bar keeps values apart where a comma or blank could not: the values "(", ";" and "," are
    // shown as ("("|";"|",").
    return "INSERT " + shown(s.relation) + " (" + joined(s.values, "|") + ")";
  }
  std::string operator()(const InsertRelationStatement& s) const {
    // The statement holds the expression as a plain list of tokens, not as a tree, so the summary
    // can only join them with blanks. The same goes for SHOW and for assignment.
    return "INSERT " + shown(s.relation) + " RELATION " + joined(s.expression, " ");
  }
  std::string operator()(const UpdateStatement& s) const {
    std::string text = "UPDATE " + shown(s.relation) + " SET";
    for (const Assignment& a : s.assignments) {
      text += " " + shown(a.attribute) + "=" + shown(a.value);
    }
    return text + condition(s.condition);
  }
  std::string operator()(const DeleteStatement& s) const {
    return "DELETE " + shown(s.relation) + condition(s.condition);
  }
  std::string operator()(const ShowStatement& s) const {
    return "SHOW " + joined(s.expression, " ");
  }
  std::string operator()(const AssignStatement& s) const {
    return shown(s.target) + " <- " + joined(s.expression, " ");
  }
  std::string operator()(const FileStatement& s) const {
    // SAVE, OPEN and CLOSE share one statement type and differ in `kind` alone, so a wrong kind
    // shows up as the wrong first word.
    const char* kind = s.kind == FileStatement::Kind::kSave   ? "SAVE "
                       : s.kind == FileStatement::Kind::kOpen ? "OPEN "
                                                              : "CLOSE ";
    return kind + shown(s.relation);
  }
  std::string operator()(const ExitStatement&) const { return "EXIT"; }
};

// The summary of what `line` reads into, or "error: " and the message.
std::string read(const std::string& line) {
  Statement statement;
  std::string error;
  // Accepted and refused lines both come out as one string, the refused ones marked "error: ", so
  // a single table of cases can hold either.
  if (!readStatement(line, statement, error)) return "error: " + error;
  // Success must leave the message empty as well as return true, since a caller may look at
  // either.
  EXPECT_EQ(error, "") << line;
  return std::visit(Summary{}, statement);
}

struct ReadCase {
  std::string line;
  std::string expected;
};

void expectReads(const std::vector<ReadCase>& cases) {
  // EXPECT, so that one failing case does not hide those after it; the line is printed because all
  // cases fail at this same place.
  for (const ReadCase& c : cases) EXPECT_EQ(read(c.line), c.expected) << c.line;
}

TEST(StatementReader, ReadsEachStatement) {
  // Lines without a token, whether blank or all comment, read as a CommentStatement and need no
  // ";". Commas between columns, values and assignments may be left out: "kind VARCHAR(8) years
  // INTEGER" gives two columns. Values keep their quotes in the summary, which proves that the
  // quoted flag survives and that "" counts as a value. 2147483647, the largest 32-bit signed
  // integer, is the largest size accepted.
  expectReads({
      {"", "comment"},
      {"  \t ", "comment"},
      {"-- CREATE TABLE \"unclosed", "comment"},
      {"  --x", "comment"},
      {"CREATE TABLE animals ( name VARCHAR(20) , kind VARCHAR(8) years INTEGER ) "
       "PRIMARY KEY ( name , kind ) ;",
       "CREATE animals ( name:VARCHAR20 kind:VARCHAR8 years:INTEGER ) KEY name,kind"},
      {"CREATE TABLE t ( a VARCHAR(2147483647) ) ;", "CREATE t ( a:VARCHAR2147483647 )"},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( a ) ;", "CREATE t ( a:INTEGER ) KEY a"},
      {"DROP TABLE t ;", "DROP t"},
      {"INSERT INTO t VALUES FROM ( 123 , abc , 456 ) ;", "INSERT t (123|abc|456)"},
      {"INSERT INTO t VALUES FROM ( \"New York\" \"\" \"say \"\"hi\"\"\" O\"Brien ) ;",
       "INSERT t (\"New York\"|\"\"|\"say \"hi\"\"|O\"Brien)"},
      {"INSERT INTO t VALUES FROM ( \"(\" \";\" \",\" ) ;", "INSERT t (\"(\"|\";\"|\",\")"},
      {"INSERT INTO t VALUES FROM ( ) ;", "INSERT t ()"},
      {"INSERT INTO t VALUES FROM RELATION a UNION ( b ) ;", "INSERT t RELATION a UNION ( b )"},
      {"UPDATE t SET ( a = 1 , b = \"x y\" ) ;", "UPDATE t SET a=1 b=\"x y\""},
      {"UPDATE t SET ( a = 1 b = 2 ) WHERE ( a 1 = b \"2\" != ) ;",
       "UPDATE t SET a=1 b=2 WHERE [a = 1] [b != \"2\"]"},
      {"DELETE FROM t ;", "DELETE t"},
      {"DELETE FROM t WHERE ( a 1 == b 2 < c 3 <= d 4 > e 5 >= ) ;",
       "DELETE t WHERE [a == 1] [b < 2] [c <= 3] [d > 4] [e >= 5]"},
      // The whole grammar: NOT before AND before OR, infix and postfix,
      // side by side as AND, parentheses, IS [NOT] NULL, [NOT] LIKE.
      {"DELETE FROM t WHERE ( a = 1 OR NOT b < 2 c LIKE x% ) ;",
       "DELETE t WHERE ([a = 1] OR (NOT [b < 2] [c LIKE x%]))"},
      {"DELETE FROM t WHERE ( NOT ( a <> 1 OR b 2 > ) AND c IS NOT NULL ) ;",
       "DELETE t WHERE NOT ([a <> 1] OR [b > 2]) [c IS NOT NULL]"},
      {"DELETE FROM t WHERE ( ( ( a IS NULL ) ) OR c NOT LIKE \"%\" ) ;",
       "DELETE t WHERE ([a IS NULL] OR [c NOT LIKE \"%\"])"},
      // Quoted, the words of a condition are values.
      {"DELETE FROM t WHERE ( a = \"NULL\" \"AND\" = \"OR\" ) ;",
       "DELETE t WHERE [a = \"NULL\"] [\"AND\" = \"OR\"]"},
      {"SHOW t ;", "SHOW t"},
      {"SHOW PROJECT ( a ) t JOIN u ;", "SHOW PROJECT ( a ) t JOIN u"},
      {"cats <- SELECT ( kind cat = ) animals ;", "cats <- SELECT ( kind cat = ) animals"},
      {"SAVE t ;", "SAVE t"},
      {"OPEN t ;", "OPEN t"},
      {"CLOSE t ;", "CLOSE t"},
      {"EXIT ;", "EXIT"},
      {"\tEXIT\t;\t", "EXIT"},
      // Punctuation touching words and quotes, a statement over lines,
      // comments anywhere.
      {"SHOW t;", "SHOW t"},
      {"EXIT;", "EXIT"},
      {"CREATE TABLE t (a VARCHAR ( 20 ),b INTEGER,c VARCHAR(3)) PRIMARY KEY(a);",
       "CREATE t ( a:VARCHAR20 b:INTEGER c:VARCHAR3 ) KEY a"},
      {"INSERT INTO t VALUES FROM (1,\"a b\",x);", "INSERT t (1|\"a b\"|x)"},
      {"INSERT INTO t VALUES FROM ( a--b , \"--x\" , -1 ) ;", "INSERT t (a--b|\"--x\"|-1)"},
      {"SHOW -- all of it ; \"really\"\n  t\n\n;", "SHOW t"},
      {"SHOW t ; -- and no more", "SHOW t"},
      {"-- only a comment\n\n  -- and another", "comment"},
  });
}

TEST(StatementReader, RefusesWhatIsNotAStatement) {
  // Token numbers start at 1 and count punctuation too: in "INSERT INTO t VALUES FROM ( 1 , 2 ;"
  // the parenthesis is 6, the comma 8 and the ";" 10, which is where the ")" is missed. A quoted
  // token does not stand in for a keyword, an operator or the closing ";", and the message then
  // calls it a quoted value. Words such as AND and NULL are likewise refused as operands when they
  // are not quoted.
  expectReads({
      {"FOO bar ;", "error: unknown statement \"FOO\" at token 1"},
      {"insert INTO t VALUES FROM ( 1 ) ;",
       "error: unknown statement \"insert\": keywords are upper case (INSERT)"},
      {"\"SHOW\" t ;", "error: unknown statement the quoted value \"SHOW\" at token 1"},
      {"SHOW t", "error: expected \";\" at the end of the statement"},
      {"EXIT", "error: expected \";\" at the end of the statement"},
      {"SHOW t \";\"", "error: expected \";\" at the end of the statement"},
      {"SHOW a \"unclosed ;", "error: unclosed quote at token 3"},
      // Tokens left over before the ";".
      {"DROP TABLE t u ;", "error: expected \";\" at token 4, found \"u\""},
      {"SAVE t ; u ;", "error: more than one statement: another begins at token 4 with \"u\""},
      {"INSERT INTO t VALUES FROM ( 1 ) 2 ;", "error: expected \";\" at token 9, found \"2\""},
      {"DELETE FROM t where ( a 1 = ) ;",
       "error: expected \"WHERE\" or \";\" at token 4, found \"where\": keywords are upper case "
       "(WHERE)"},
      {"CREATE TABLE t ( a INTEGER ) KEY ( a ) ;",
       "error: expected \"PRIMARY KEY\" or \";\" at token 8, found \"KEY\""},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY ( a ) ;",
       "error: expected \"KEY\" at token 9, found \"(\""},
      // Keywords and marks.
      {"CREATE t ( a INTEGER ) ;", "error: expected \"TABLE\" at token 2, found \"t\""},
      {"CREATE \"TABLE\" t ( a INTEGER ) ;",
       "error: expected \"TABLE\" at token 2, found the quoted value \"TABLE\""},
      {"INSERT INTO t VALUES ( 1 ) ;", "error: expected \"FROM\" at token 5, found \"(\""},
      {"INSERT INTO t VALUES FROM 1 ;",
       "error: expected \"(\" or \"RELATION\" at token 6, found \"1\""},
      {"INSERT INTO t VALUES FROM ( 1 , 2 ;", "error: expected \")\" at token 10, found \";\""},
      {"INSERT INTO t VALUES FROM ( 1 , ) ;", "error: expected a value at token 9, found \")\""},
      {"INSERT INTO t VALUES FROM ( , 1 ) ;", "error: expected a value at token 7, found \",\""},
      {"INSERT INTO t VALUES FROM RELATION ;",
       "error: expected a relation expression at token 7, found \";\""},
      {"UPDATE t SET a = 1 ;", "error: expected \"(\" at token 4, found \"a\""},
      {"UPDATE t SET WHERE ( a 1 = ) ;", "error: expected \"(\" at token 4, found \"WHERE\""},
      {"UPDATE t SET ( ) ;", "error: expected an attribute name at token 5, found \")\""},
      {"UPDATE t SET ( a = 1 , ) ;", "error: expected an attribute name at token 9, found \")\""},
      {"UPDATE t SET ( a 1 ) ;", "error: expected \"=\" at token 6, found \"1\""},
      {"UPDATE t SET ( a = ) ;", "error: expected a value at token 7, found \")\""},
      {"UPDATE t SET ( a = 1 ;", "error: expected \")\" at token 8, found \";\""},
      {"DELETE FROM t WHERE a 1 = ;", "error: expected \"(\" at token 5, found \"a\""},
      {"DELETE FROM t WHERE ( ) ;", "error: expected a condition at token 6, found \")\""},
      {"DELETE FROM t WHERE ( a 1 ) ;", "error: expected an operator at token 8, found \")\""},
      {"DELETE FROM t WHERE ( a ) ;", "error: expected an operator at token 7, found \")\""},
      {"DELETE FROM t WHERE ( a 1 b ) ;",
       "error: \"b\" is not an operator at token 8: a comparison is a op b or a b op, op one of "
       "= == != <> < <= > >="},
      {"DELETE FROM t WHERE ( a 1 \"=\" ) ;",
       "error: expected an operator at token 8, found the quoted value \"=\""},
      {"DELETE FROM t WHERE ( a 1 => ) ;",
       "error: \"=>\" is not an operator at token 8: a comparison is a op b or a b op, op one of "
       "= == != <> < <= > >="},
      {"DELETE FROM t WHERE ( a 1 = ;", "error: expected \")\" at token 9, found \";\""},
      // NULL is compared only by IS NULL.
      {"DELETE FROM t WHERE ( a = NULL ) ;",
       "error: NULL is not a value to compare at token 8: use \"a IS NULL\""},
      {"DELETE FROM t WHERE ( a <> NULL ) ;",
       "error: NULL is not a value to compare at token 8: use \"a IS NOT NULL\""},
      {"DELETE FROM t WHERE ( a NULL != ) ;",
       "error: NULL is not a value to compare at token 7: use \"a IS NOT NULL\""},
      {"DELETE FROM t WHERE ( NULL = a ) ;",
       "error: NULL is not a value to compare at token 6: use \"a IS NULL\""},
      {"DELETE FROM t WHERE ( a IS 1 ) ;", "error: expected \"NULL\" at token 8, found \"1\""},
      {"DELETE FROM t WHERE ( a NOT = 1 ) ;", "error: expected \"LIKE\" at token 8, found \"=\""},
      {"DELETE FROM t WHERE ( a LIKE ) ;", "error: expected a pattern at token 8, found \")\""},
      {"DELETE FROM t WHERE ( a = 1 OR ) ;",
       "error: expected a condition at token 10, found \")\""},
      {"DELETE FROM t WHERE ( AND a = 1 ) ;",
       "error: expected a condition at token 6, found \"AND\""},
      {"DELETE FROM t WHERE ( ( a = 1 ) ;", "error: expected \")\" at token 11, found \";\""},
      {"DELETE FROM t WHERE ( a = 1 ) ) ;", "error: expected \";\" at token 10, found \")\""},
      {"DELETE FROM t WHERE ( a = = ) ;", "error: expected an operand at token 8, found \"=\""},
      {"SHOW ;", "error: expected a relation or an expression at token 2, found \";\""},
      {"x <- ;", "error: expected a relation expression at token 3, found \";\""},
      {"OPEN ;", "error: expected a relation name at token 2, found \";\""},
      {"DROP t ;", "error: expected \"TABLE\" at token 2, found \"t\""},
      // Tokens are counted from the statement's first, over its lines.
      {"DELETE\nFROM t -- where?\nWHERE ( a ) ;",
       "error: expected an operator at token 7, found \")\""},
      {"SHOW t ;\nSHOW u ;",
       "error: more than one statement: another begins at token 4 with \"SHOW\""},
  });
}

// A keyword typed in another case, and an operator typed without blanks
// around it, are errors that say so (in expressions too: ExpressionReaderTest).
TEST(StatementReader, ErrorsTeachKeywordsAndOperators) {
  // Words split at blanks and punctuation but not at operators, so "years>4" is a single token.
  // The reader takes it as an operand and fails one token later: in "WHERE ( years>4 )" that is
  // the ")" at 7, while the hint quotes token 6. In an UPDATE the same kind of word stands where a
  // name belongs, so the error is at the word itself.
  expectReads({
      {"show t ;", "error: unknown statement \"show\": keywords are upper case (SHOW)"},
      {"Exit ;", "error: unknown statement \"Exit\": keywords are upper case (EXIT)"},
      {"INSERT into t VALUES FROM ( 1 ) ;",
       "error: expected \"INTO\" at token 2, found \"into\": keywords are upper case (INTO)"},
      {"DELETE FROM t WHERE ( years>4 ) ;",
       "error: expected an operator at token 7, found \")\": put blanks around the operator in "
       "\"years>4\" (years > 4)"},
      {"DELETE FROM t WHERE ( years >4 ) ;",
       "error: expected an operator at token 8, found \")\": put blanks around the operator in "
       "\">4\" (> 4)"},
      {"UPDATE t SET ( years=4 ) ;",
       "error: \"years=4\" is not a valid name at token 5: put blanks around the operator in "
       "\"years=4\" (years = 4)"},
      // An operator inside a value that reads is a value.
      {"DELETE FROM t WHERE ( a x=y = ) ;", "DELETE t WHERE [a = x=y]"},
  });
}

TEST(StatementReader, RefusesBadNamesAndTypes) {
  // A long token is cut short in the message, never inside a UTF-8 sequence.
  const std::string longName = std::string(39, 'a') + "\xc3\xa9" + std::string(30, 'b');
  // longName has 39 letters and then a two-byte character: a cut after 40 bytes would fall inside
  // it, so the message stops after 39. A bad size is reported at the number of the word VARCHAR, 6
  // in these lines, not at the size's own token, and the type is repeated in parentheses. Sizes
  // run from 1 to 2147483647, without a sign; 2147483648 is one too many. Names hold no dot or
  // slash, so "../t" and "r.db" are refused while reading.
  expectReads({
      {"DROP TABLE " + longName + " ;",
       "error: \"" + std::string(39, 'a') + "...\" is not a valid name at token 3"},
      {"CREATE TABLE 1x ( a INTEGER ) ;", "error: \"1x\" is not a valid name at token 3"},
      {"CREATE TABLE t ( a-b INTEGER ) ;", "error: \"a-b\" is not a valid name at token 5"},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( TABLE ) ;",
       "error: \"TABLE\" is not a valid name at token 11"},
      {"CREATE TABLE \"t\" ( a INTEGER ) ;",
       "error: expected a relation name at token 3, found the quoted value \"t\""},
      {"INSERT INTO r.db VALUES FROM ( 1 ) ;", "error: \"r.db\" is not a valid name at token 3"},
      {"UPDATE ../t SET ( a = 1 ) ;", "error: \"../t\" is not a valid name at token 2"},
      {"SAVE SHOW ;", "error: \"SHOW\" is not a valid name at token 2"},
      {"SHOW <- t ;", "error: \"SHOW\" is not a valid name at token 1"},
      {"CREATE TABLE t ( ) ;", "error: expected an attribute name at token 5, found \")\""},
      {"CREATE TABLE t ( a INTEGER , ) ;",
       "error: expected an attribute name at token 8, found \")\""},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( ) ;",
       "error: expected a key attribute name at token 11, found \")\""},
      {"CREATE TABLE t ( a FLOAT ) ;",
       "error: unknown type \"FLOAT\" at token 6: the types are INTEGER, REAL and VARCHAR(n)"},
      {"CREATE TABLE t ( a CHAR(5) ) ;",
       "error: unknown type \"CHAR\" at token 6: the types are INTEGER, REAL and VARCHAR(n)"},
      // VARCHAR(5) is a type of its own, x the next attribute's name.
      {"CREATE TABLE t ( a VARCHAR(5)x ) ;", "error: expected a type at token 11, found \")\""},
      {"CREATE TABLE t ( a integer ) ;",
       "error: unknown type \"integer\" at token 6: keywords are upper case (INTEGER)"},
      {"CREATE TABLE t ( a varchar(5) ) ;",
       "error: unknown type \"varchar\" at token 6: keywords are upper case (VARCHAR)"},
      {"CREATE TABLE t ( a \"INTEGER\" ) ;",
       "error: expected a type at token 6, found the quoted value \"INTEGER\""},
      {"CREATE TABLE t ( a VARCHAR(5abc) ) ;",
       "error: \"5abc\" is not a size at token 6 (VARCHAR(5abc))"},
      {"CREATE TABLE t ( a VARCHAR(0) ) ;", "error: \"0\" is not a size at token 6 (VARCHAR(0))"},
      {"CREATE TABLE t ( a VARCHAR(-1) ) ;",
       "error: \"-1\" is not a size at token 6 (VARCHAR(-1))"},
      {"CREATE TABLE t ( a VARCHAR(+5) ) ;",
       "error: \"+5\" is not a size at token 6 (VARCHAR(+5))"},
      {"CREATE TABLE t ( a VARCHAR() ) ;", "error: \"\" is not a size at token 6 (VARCHAR())"},
      {"CREATE TABLE t ( a VARCHAR(2147483648) ) ;",
       "error: \"2147483648\" is not a size at token 6 (VARCHAR(2147483648))"},
      {"CREATE TABLE t ( a VARCHAR ( x ) ) ;",
       "error: \"x\" is not a size at token 6 (VARCHAR(x))"},
      {"CREATE TABLE t ( a VARCHAR ( \"5\" ) ) ;",
       "error: unknown type \"VARCHAR\" at token 6: the types are INTEGER, REAL and VARCHAR(n)"},
  });
}

// A value read before lends its storage; nothing of the earlier statement
// may stay in it.
TEST(StatementReader, ReadingIntoTheSameValueAgainKeepsNothingOfTheLastStatement) {
  Statement statement;
  std::string error;
  // Fills the value with three tokens first, so that leftovers would show once the next statement
  // brings just one.
  ASSERT_TRUE(readStatement("INSERT INTO t VALUES FROM ( 1 , 2 , 3 ) ;", statement, error));
  ASSERT_TRUE(readStatement("INSERT INTO u VALUES FROM ( \"x\" ) ;", statement, error));
  EXPECT_EQ(std::visit(Summary{}, statement), "INSERT u (\"x\")");
  // This refers into `statement`, so it must not be used after the next readStatement, which puts
  // a different alternative there.
  const auto& values = std::get<InsertValuesStatement>(statement).values;
  ASSERT_EQ(values.size(), 1u);
  // Numbering starts afresh with each statement: INSERT is 1, the "(" is 6 and "x" is 7, whatever
  // was read before.
  EXPECT_EQ(values[0].number, 7);
  // Now the kind changes too: the insert's values must give way to a DeleteStatement whose
  // condition is kAlways, as the summary without WHERE shows.
  ASSERT_TRUE(readStatement("DELETE FROM t ;", statement, error));
  EXPECT_EQ(std::visit(Summary{}, statement), "DELETE t");
}

// An EXIT line ends the session even when it is refused.
TEST(StatementReader, ExitWithTokensBetweenIsAnErrorThatStillExits) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"EXIT now ;", "expected \";\" at token 2, found \"now\""},
      {"EXIT \"unclosed ;", "unclosed quote at token 2"},
      {"EXIT ; SHOW t ;", "more than one statement: another begins at token 3 with \"SHOW\""},
  };
  for (const auto& c : cases) {
    Statement statement;
    std::string error;
    // The three lines fail in different ways, by a leftover token, by an unclosed quote and by a
    // second statement, but all begin with EXIT. The result is false with a message, and
    // `statement` still holds an ExitStatement, which is how a caller can tell that the session is
    // to end.
    EXPECT_FALSE(readStatement(c.text, statement, error)) << c.text;
    EXPECT_TRUE(std::holds_alternative<ExitStatement>(statement)) << c.text;
    EXPECT_EQ(error, c.error);
    // A refusal that is no EXIT leaves no ExitStatement behind.
    EXPECT_FALSE(readStatement("SHOW \"unclosed ;", statement, error));
    EXPECT_FALSE(std::holds_alternative<ExitStatement>(statement)) << c.text;
  }
}

TEST(StatementReader, NamesAreLettersDigitsAndUnderscoresButNoKeyword) {
  // 64 characters is the longest name allowed; the same string with one more letter is among the
  // refused names below.
  const std::string longest(64, 'a');
  for (const std::string& name : {std::string("a"), std::string("_"), std::string("a_1B"),
                                  std::string("Table"), std::string("tABLE"), longest}) {
    // Keywords are matched in upper case only, so Table and tABLE are ordinary names while TABLE
    // is refused below.
    EXPECT_TRUE(isValidName(name)) << name;
  }
  for (const std::string& name :
       {std::string(""), std::string("1a"), std::string("a b"), std::string("a.b"),
        std::string("\xc3\xa9"), longest + "a", std::string("TABLE"), std::string("VARCHAR"),
        std::string("JOIN")}) {
    // Letters means ASCII letters: the two bytes of an accented e are refused, as are the empty
    // name, a leading digit, a blank and a dot.
    EXPECT_FALSE(isValidName(name)) << name;
  }
}

TEST(StatementReader, TokensSplitAtWhitespaceAndPunctuationWithQuotedValues) {
  const struct {
    std::string line;
    // An empty list goes with the cases that expect an error, where the tokens are not compared.
    std::vector<std::string> texts;  // quoted ones in their quotes
    std::string error;
  } cases[] = {
      {"a\tb \r\n c", {"a", "b", "c"}, ""},
      {"\"New York\" x", {"\"New York\"", "x"}, ""},
      {"\"  two  blanks \"", {"\"  two  blanks \""}, ""},
      {"\"say \"\"hi\"\"\"", {"\"say \"hi\"\""}, ""},
      {"\"\" \"\"\"\"", {"\"\"", "\"\"\""}, ""},
      {"O\"Brien ab\"", {"O\"Brien", "ab\""}, ""},
      {"f(a,b);g", {"f", "(", "a", ",", "b", ")", ";", "g"}, ""},
      {"(\"a b\",\"\")", {"(", "\"a b\"", ",", "\"\"", ")"}, ""},
      {"a -- b \"c", {"a"}, ""},
      {"a--b (--c\nd", {"a--b", "(", "d"}, ""},
      {"x - -y", {"x", "-", "-y"}, ""},
      {"a \"ab\"cd", {}, "text after the closing quote at token 2"},
      {"a b \"open", {}, "unclosed quote at token 3"},
      {"\"open \"\"", {}, "unclosed quote at token 1"},
      {std::string("a b\0c", 5), {}, "NUL byte at token 2"},
      {std::string("\"a\0\"", 4), {}, "NUL byte at token 1"},
      {"\"a\nb\"", {}, "line break inside quotes at token 1"},
  };
  // What the cases fix: "--" begins a comment only where a token could begin, so a--b is one word
  // but the "--c" after "(" is skipped up to the line's end. A quote opens a value only at the
  // start of a token, so O"Brien is a plain word. Inside a value two quotes stand for one, so """"
  // is a single quote mark. The inputs with a NUL byte are built with an explicit length, as a
  // string made from the bare literal would end at the NUL.
  for (const auto& c : cases) {
    std::vector<Token> tokens;
    std::string error;
    bool read = readTokens(c.line, tokens, error);
    EXPECT_EQ(read, c.error.empty()) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
    // After a refusal only the message counts; whatever `tokens` holds then is not looked at.
    if (!read) continue;
    std::vector<std::string> texts;
    for (const Token& token : tokens) {
      texts.push_back(token.quoted ? "\"" + token.text + "\"" : token.text);
      // The text is already pushed, so size() is this token's position counted from 1, the number
      // that messages cite.
      EXPECT_EQ(token.number, static_cast<int>(texts.size())) << c.line;
    }
    EXPECT_EQ(texts, c.texts) << c.line;
  }
}

// Reading recurses once per NOT or parenthesis, so the depth is bounded;
// the clause's own parentheses count as the first level.
TEST(StatementReader, ConditionsNestAtMostTwoHundredDeep) {
  std::string nots;
  std::string parentheses;
  // 199 levels, which with the clause's own parenthesis make exactly 200, the deepest nesting
  // accepted.
  for (int i = 0; i < 199; ++i) nots += "NOT ";
  for (int i = 0; i < 199; ++i) parentheses += "( ";
  Statement statement;
  std::string error;
  EXPECT_TRUE(readStatement("DELETE FROM t WHERE ( " + nots + "a = 1 ) ;", statement, error))
      << error;
  // One NOT more makes 201 levels. DELETE FROM t WHERE ( are tokens 1 to 5 and the 200 NOTs are 6
  // to 205, so the refusal names 206, the first token after them.
  EXPECT_FALSE(readStatement("DELETE FROM t WHERE ( NOT " + nots + "a = 1 ) ;", statement, error));
  EXPECT_EQ(error, "the condition nests more than 200 deep at token 206");
  // Two parentheses and 199 more are again 201 levels, in tokens 5 to 205, so the position is the
  // same as with NOT. They are left unclosed on purpose of the test's shape: the depth is refused
  // on the way in, before a missing ")" could be noticed.
  EXPECT_FALSE(
      readStatement("DELETE FROM t WHERE ( ( " + parentheses + "a = 1 ) ;", statement, error));
  EXPECT_EQ(error, "the condition nests more than 200 deep at token 206");
}

}  // namespace
}  // namespace minidb
