#include <gtest/gtest.h>

#include "FirebirdTestDb.h"
#include "TestEnvironment.h"

using namespace kelmoria::testing;

TEST(SplitSqlScript, HonoursTerminatorQuotesAndComments) {
  const std::string script =
      "create table T (A varchar(10)); -- one; comment\n"
      "insert into T values ('x;y'); /* block; */ commit;\n"
      "set term ^ ;\n"
      "create procedure P as begin insert into T values ('a'); end^\n"
      "set term ; ^\n"
      "insert into T values ('it''s');";
  auto s = SplitSqlScript(script);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[1], "insert into T values ('x;y')");
  EXPECT_EQ(s[2], "create procedure P as begin insert into T values ('a'); end");
  EXPECT_EQ(s[3], "insert into T values ('it''s')");
}

TEST(FirebirdTestDb, CreatesEmbeddedDatabaseFromScript) {
  TFirebirdTestDb db(TempDir() / "test.fdb");
  db.RunScript(
      "create table T_VERSION (VERSION integer);\n"
      "insert into T_VERSION values (26);\n");
  EXPECT_EQ(db.QueryScalar("select max(VERSION) from T_VERSION"), "26");
  EXPECT_EQ(db.QueryScalar("select trim(rdb$character_set_name) from rdb$database"), "ISO8859_1");
}
