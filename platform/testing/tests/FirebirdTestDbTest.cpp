/*
 * Runs a script in a fresh database and checks the result through scalar queries returned as text.
 */
#include <gtest/gtest.h>

#include "FirebirdTestDb.h"
#include "TestEnvironment.h"

using namespace kelmoria::testing;

TEST(FirebirdTestDb, CreatesEmbeddedDatabaseFromScript) {
  TFirebirdTestDb db(TempDir() / "test.fdb");
  db.RunScript(
      "create table T_VERSION (VERSION integer);\n"
      "insert into T_VERSION values (26);\n");
  EXPECT_EQ(db.QueryScalar("select max(VERSION) from T_VERSION"), "26");
  // The system column is blank-padded, hence the trim.
  EXPECT_EQ(db.QueryScalar("select trim(rdb$character_set_name) from rdb$database"), "ISO8859_1");
}
