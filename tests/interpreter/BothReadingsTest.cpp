// A line that execute mode reads is one that report mode reports without
// "Syntax error!", for report mode's nine statements; OPEN r ; and a SHOW of
// an expression, which report mode never had, are the exceptions.
#include <gtest/gtest.h>

#include <string>

#include "grammar/Statement.h"
#include "interpreter/InterpreterFixture.h"

namespace minidb {
namespace {

using BothReadingsTest = InterpreterTest;

bool readsStrictly(const std::string& line) {
  Statement statement;
  std::string error;
  return readStatement(line, statement, error);
}

TEST_F(BothReadingsTest, WhatExecuteModeReadsReportModeReportsWithoutASyntaxError) {
  const char* const lines[] = {
      "CREATE TABLE t ( a INTEGER , b VARCHAR(20) ) PRIMARY KEY ( a ) ;",
      "CREATE TABLE t ( a INTEGER b VARCHAR(1) ) ;",
      "INSERT INTO t VALUES FROM ( 1 , \"x\" ) ;",
      "INSERT INTO t VALUES FROM ( ) ;",
      "INSERT INTO t VALUES FROM RELATION SELECT ( a 1 = ) t UNION u ;",
      "UPDATE t SET ( a = 2 , b = \";\" ) WHERE ( a 1 == b \"x\" != ) ;",
      "DELETE FROM t WHERE ( a 1 >= ) ;",
      "DELETE FROM t ;",
      "\tSHOW t ; ",
      "SAVE t ;",
      "CLOSE t ;",
      "EXIT ;",
  };
  for (const char* line : lines) {
    EXPECT_TRUE(readsStrictly(line)) << line;
    EXPECT_EQ(run(line).find("Syntax error!"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace minidb
