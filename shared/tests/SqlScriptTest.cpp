/*
 * Checks how a script is cut into statements: terminators inside quotes and comments do not split,
 * SET TERM switches the terminator, and the pieces come back without terminator or comments.
 */
#include <gtest/gtest.h>

#include "SqlScript.h"

using kelmoria::SplitSqlScript;

// COMMIT, SET TERM and SET SQL DIALECT yield no statement, but SET GENERATOR does, so dropping
// everything that starts with SET would be wrong.
TEST(SqlScript, SplitsAsIsqlDoes) {
  struct Case {
    const char* script;
    std::vector<std::string> expected;
  } cases[] = {
      {"A; B;", {"A", "B"}},
      {"INSERT INTO T VALUES ('a;b'); -- x; y\nC;", {"INSERT INTO T VALUES ('a;b')", "C"}},
      {"/* ; */ D;", {"D"}},
      {"SET TERM ^ ;\nCREATE P AS BEGIN X; Y; END^\nSET TERM ; ^\nE;", {"CREATE P AS BEGIN X; Y; END", "E"}},
      {"COMMIT; SET SQL DIALECT 3; SET GENERATOR G TO 3;", {"SET GENERATOR G TO 3"}},
      {"SELECT 'it''s' FROM X;", {"SELECT 'it''s' FROM X"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitSqlScript(c.script), c.expected) << c.script;
}

TEST(SqlScript, HonoursTerminatorQuotesAndComments) {
  const std::string script =
      "create table T (A varchar(10)); -- one; comment\n"
      "insert into T values ('x;y'); /* block; */ commit;\n"
      "set term ^ ;\n"
      "create procedure P as begin insert into T values ('a'); end^\n"
      "set term ; ^\n"
      "insert into T values ('it''s');";
  auto s = SplitSqlScript(script);
  // Stops the test on a wrong count, since the lines below index the result. The commit is not
  // among the four.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[1], "insert into T values ('x;y')");
  EXPECT_EQ(s[2], "create procedure P as begin insert into T values ('a'); end");
  EXPECT_EQ(s[3], "insert into T values ('it''s')");
}

