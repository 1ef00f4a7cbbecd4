// The strict reading of statement lines: what each statement reads into,
// and the refusals, with the token where each goes wrong.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "grammar/Statement.h"

namespace minidb {
namespace {

// A token as the summaries show it: quoted ones in their quotes.
std::string shown(const Token& token) {
  return token.quoted ? "\"" + token.text + "\"" : token.text;
}

std::string joined(const std::vector<Token>& tokens, const char* separator) {
  std::string text;
  for (const Token& token : tokens) text += (text.empty() ? "" : separator) + shown(token);
  return text;
}

std::string condition(const std::vector<Comparison>& comparisons) {
  if (comparisons.empty()) return "";
  std::string text = " WHERE";
  for (const Comparison& c : comparisons) {
    text += " [" + shown(c.left) + " " + shown(c.op) + " " + shown(c.right) + "]";
  }
  return text;
}

// One line per statement value, every field in it.
struct Summary {
  std::string operator()(const CommentStatement&) const { return "comment"; }
  std::string operator()(const CreateStatement& s) const {
    std::string text = "CREATE " + shown(s.relation) + " (";
    for (const ColumnDefinition& column : s.columns) {
      text += " " + shown(column.name) + ":" +
              (column.type == ColumnType::kInteger ? "INTEGER"
                                                   : "VARCHAR" + std::to_string(column.size));
    }
    text += " )";
    if (s.hasPrimaryKey) text += " KEY " + joined(s.primaryKey, ",");
    return text;
  }
  std::string operator()(const DropStatement& s) const { return "DROP " + shown(s.relation); }
  std::string operator()(const InsertValuesStatement& s) const {
    return "INSERT " + shown(s.relation) + " (" + joined(s.values, "|") + ")";
  }
  std::string operator()(const InsertRelationStatement& s) const {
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
  if (!readStatement(line, statement, error)) return "error: " + error;
  EXPECT_EQ(error, "") << line;
  return std::visit(Summary{}, statement);
}

struct ReadCase {
  std::string line;
  std::string expected;
};

void expectReads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) EXPECT_EQ(read(c.line), c.expected) << c.line;
}

TEST(StatementReader, ReadsEachStatement) {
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
      {"SHOW t ;", "SHOW t"},
      {"SHOW PROJECT ( a ) t JOIN u ;", "SHOW PROJECT ( a ) t JOIN u"},
      {"cats <- SELECT ( kind cat = ) animals ;", "cats <- SELECT ( kind cat = ) animals"},
      {"SAVE t ;", "SAVE t"},
      {"OPEN t ;", "OPEN t"},
      {"CLOSE t ;", "CLOSE t"},
      {"EXIT ;", "EXIT"},
      {"\tEXIT\t;\t", "EXIT"},
  });
}

TEST(StatementReader, RefusesWhatIsNotAStatement) {
  expectReads({
      {"FOO bar ;", "error: unknown statement \"FOO\" at token 1"},
      {"insert INTO t VALUES FROM ( 1 ) ;", "error: unknown statement \"insert\" at token 1"},
      {"\"SHOW\" t ;", "error: unknown statement the quoted value \"SHOW\" at token 1"},
      {"SHOW t", "error: expected \";\" at the end of the line"},
      {"EXIT", "error: expected \";\" at the end of the line"},
      {"SHOW t \";\"", "error: expected \";\" at the end of the line"},
      {"SHOW a \"unclosed ;", "error: unclosed quote at token 3"},
      // Tokens left over before the ";".
      {"DROP TABLE t u ;", "error: expected \";\" at token 4, found \"u\""},
      {"SAVE t ; u ;", "error: expected the end of the line at token 4, found \"u\""},
      {"INSERT INTO t VALUES FROM ( 1 ) 2 ;", "error: expected \";\" at token 9, found \"2\""},
      {"DELETE FROM t where ( a 1 = ) ;",
       "error: expected \"WHERE\" or \";\" at token 4, found \"where\""},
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
      {"DELETE FROM t WHERE ( ) ;", "error: expected a comparison at token 6, found \")\""},
      {"DELETE FROM t WHERE ( a 1 ) ;", "error: expected an operator at token 8, found \")\""},
      {"DELETE FROM t WHERE ( a ) ;", "error: expected an operand at token 7, found \")\""},
      {"DELETE FROM t WHERE ( a = 1 ) ;",
       "error: \"1\" is not an operator at token 8: a comparison is two operands, then one of "
       "= == != < <= > >="},
      {"DELETE FROM t WHERE ( a 1 \"=\" ) ;",
       "error: expected an operator at token 8, found the quoted value \"=\""},
      {"DELETE FROM t WHERE ( a 1 <> ) ;",
       "error: \"<>\" is not an operator at token 8: a comparison is two operands, then one of "
       "= == != < <= > >="},
      {"DELETE FROM t WHERE ( a 1 = ;", "error: expected \")\" at token 9, found \";\""},
      {"SHOW ;", "error: expected a relation or an expression at token 2, found \";\""},
      {"x <- ;", "error: expected a relation expression at token 3, found \";\""},
      {"OPEN ;", "error: expected a relation name at token 2, found \";\""},
      {"DROP t ;", "error: expected \"TABLE\" at token 2, found \"t\""},
  });
}

TEST(StatementReader, RefusesBadNamesAndTypes) {
  // A long token is cut short in the message, never inside a UTF-8 sequence.
  const std::string longName = std::string(39, 'a') + "\xc3\xa9" + std::string(30, 'b');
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
       "error: unknown type \"FLOAT\" at token 6: the types are INTEGER and VARCHAR(n)"},
      {"CREATE TABLE t ( a CHAR(5) ) ;",
       "error: unknown type \"CHAR(5)\" at token 6: the types are INTEGER and VARCHAR(n)"},
      {"CREATE TABLE t ( a VARCHAR(5)x ) ;",
       "error: unknown type \"VARCHAR(5)x\" at token 6: the types are INTEGER and VARCHAR(n)"},
      {"CREATE TABLE t ( a integer ) ;",
       "error: unknown type \"integer\" at token 6: the types are INTEGER and VARCHAR(n)"},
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
      {"CREATE TABLE t ( a VARCHAR ( 5 ) ) ;",
       "error: unknown type \"VARCHAR\" at token 6: the types are INTEGER and VARCHAR(n)"},
  });
}

// A value read before lends its storage; nothing of the earlier statement
// may stay in it.
TEST(StatementReader, ReadingIntoTheSameValueAgainKeepsNothingOfTheLastStatement) {
  Statement statement;
  std::string error;
  ASSERT_TRUE(readStatement("INSERT INTO t VALUES FROM ( 1 , 2 , 3 ) ;", statement, error));
  ASSERT_TRUE(readStatement("INSERT INTO u VALUES FROM ( \"x\" ) ;", statement, error));
  EXPECT_EQ(std::visit(Summary{}, statement), "INSERT u (\"x\")");
  const auto& values = std::get<InsertValuesStatement>(statement).values;
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].number, 7);
  ASSERT_TRUE(readStatement("DELETE FROM t ;", statement, error));
  EXPECT_EQ(std::visit(Summary{}, statement), "DELETE t");
}

// An EXIT line ends the session even when it is refused.
TEST(StatementReader, ExitWithTokensBetweenIsAnErrorThatStillExits) {
  for (const char* line : {"EXIT now ;", "EXIT \"unclosed ;"}) {
    Statement statement;
    std::string error;
    EXPECT_FALSE(readStatement(line, statement, error)) << line;
    EXPECT_TRUE(std::holds_alternative<ExitStatement>(statement)) << line;
    EXPECT_NE(error.find("expected \";\" at token 2"), std::string::npos) << error;
  }
}

TEST(StatementReader, NamesAreLettersDigitsAndUnderscoresButNoKeyword) {
  const std::string longest(64, 'a');
  for (const std::string& name : {std::string("a"), std::string("_"), std::string("a_1B"),
                                  std::string("Table"), std::string("tABLE"), longest}) {
    EXPECT_TRUE(isValidName(name)) << name;
  }
  for (const std::string& name :
       {std::string(""), std::string("1a"), std::string("a b"), std::string("a.b"),
        std::string("\xc3\xa9"), longest + "a", std::string("TABLE"), std::string("VARCHAR"),
        std::string("JOIN")}) {
    EXPECT_FALSE(isValidName(name)) << name;
  }
}

TEST(StatementReader, TokensSplitAtWhitespaceWithQuotedValues) {
  const struct {
    std::string line;
    std::vector<std::string> texts;  // quoted ones in their quotes
    std::string error;
  } cases[] = {
      {"a\tb \r\n c", {"a", "b", "c"}, ""},
      {"\"New York\" x", {"\"New York\"", "x"}, ""},
      {"\"  two  blanks \"", {"\"  two  blanks \""}, ""},
      {"\"say \"\"hi\"\"\"", {"\"say \"hi\"\""}, ""},
      {"\"\" \"\"\"\"", {"\"\"", "\"\"\""}, ""},
      {"O\"Brien ab\"", {"O\"Brien", "ab\""}, ""},
      {"a \"ab\"cd", {}, "text after the closing quote at token 2"},
      {"a b \"open", {}, "unclosed quote at token 3"},
      {"\"open \"\"", {}, "unclosed quote at token 1"},
      {std::string("a b\0c", 5), {}, "NUL byte at token 2"},
      {std::string("\"a\0\"", 4), {}, "NUL byte at token 1"},
      {"\"a\nb\"", {}, "line break inside quotes at token 1"},
  };
  for (const auto& c : cases) {
    std::vector<Token> tokens;
    std::string error;
    bool read = readTokens(c.line, tokens, error);
    EXPECT_EQ(read, c.error.empty()) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
    if (!read) continue;
    std::vector<std::string> texts;
    for (const Token& token : tokens) {
      texts.push_back(token.quoted ? "\"" + token.text + "\"" : token.text);
      EXPECT_EQ(token.number, static_cast<int>(texts.size())) << c.line;
    }
    EXPECT_EQ(texts, c.texts) << c.line;
  }
}

}  // namespace
}  // namespace minidb
