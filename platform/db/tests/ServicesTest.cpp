/*
 * Takes a database through backup and restore with TServices: a table with non-ASCII text is
 * written, backed up, restored and read back, and calls that have to fail are checked on the way.
 */
#include "Services.h"

#include <gtest/gtest.h>

#include "TestEnvironment.h"

using namespace kelmoria::db;

TEST(Services, BackupAndRestoreWithTheEmbeddedEngine) {
  auto dir = kelmoria::testing::TempDir();
  std::string src = (dir / "quelle.fdb").string(), fbk = (dir / "sicherung.fbk").string(),
              dst = (dir / "ziel.fdb").string();
  {
    // db lives only in this block, so it is destroyed before the backup starts.
    TAttachment db;
    db.CreateDatabase({src, "SYSDBA", "", "", "ISO8859_1"});
    db.ExecuteImmediate("create table T (S varchar(10))");
    db.ExecuteImmediate("insert into T values ('Büro €')");
  }
  TServices svc;
  svc.Attach({"", "SYSDBA", ""});
  ASSERT_TRUE(svc.Attached());
  std::vector<std::string> lines;
  svc.Backup(src, fbk, {}, [&](const std::string& l) { lines.push_back(l); });
  EXPECT_FALSE(lines.empty());
  EXPECT_TRUE(std::filesystem::exists(fbk));
  svc.Restore(fbk, dst);
  // restoring onto an existing database needs Replace
  EXPECT_THROW(svc.Restore(fbk, dst), EDatabaseError);
  TRestoreOptions replace;
  replace.Replace = true;
  svc.Restore(fbk, dst, replace);

  // Reads the restored copy, not the source, so the text has passed through backup and restore.
  TAttachment db;
  db.Connect({dst, "SYSDBA", "", "", "ISO8859_1"});
  TTransaction tr(&db);
  tr.Start();
  TStatement s(&tr, "select S from T");
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Field(0).AsString(), "Büro €");
  tr.Commit();

  EXPECT_THROW(svc.Backup((dir / "fehlt.fdb").string(), (dir / "x.fbk").string()), EDatabaseError);
  svc.Detach();
  // These files worked above, so the throw comes from the Detach.
  EXPECT_THROW(svc.Backup(src, fbk), EDatabaseError);
}
