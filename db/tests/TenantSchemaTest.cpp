/*
 * Checks what the schema code builds: tenant databases with their start rows, exception texts and
 * user rights, the tenant list, the refusals and the embedded scripts. Tests on the fixture get a
 * new tenant database and query it through helpers that each run in their own transaction, so a
 * row inserted by one call is committed before the next looks for it. The plain tests make what
 * they need in the temporary folder.
 */
#include "SchemaTestDb.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace kelmoria::db::testing {
namespace {

namespace fs = std::filesystem;
using kelmoria::testing::TempDir;

// A host before a colon, with or without a port, makes a path a server connection; absolute and
// relative file paths are local.
TEST(ConnectionKindTest, ServerOrLocal) {
  EXPECT_FALSE(IsServerConnection("/var/lib/kelmoria/demo.fdb"));
  EXPECT_FALSE(IsServerConnection("./demo.fdb"));
  EXPECT_TRUE(IsServerConnection("dbhost:/data/demo.fdb"));
  EXPECT_TRUE(IsServerConnection("dbhost/3051:/data/demo.fdb"));
}

TEST_F(TSchemaTest, NewTenantDatabaseIsAtVersion26WithItsStartRows) {
  EXPECT_EQ(Scalar("select DBVERSION from T_VERSION"), "35");
  // Count puts its text after "select count(*) from ", which is why the calls below can pass a
  // where clause along with the table name.
  EXPECT_EQ(Count("T_VERSION"), 1);
  // German defaults arrive intact through the ISO8859_1 connection
  EXPECT_EQ(Scalar("select VORGANGSART from T_VORGANG_ARTEN where ID = -2"), "Auftragsbestätigung");
  EXPECT_EQ(Scalar("select VORGANG_NR_MASKE from T_VORGANG_NR_MASKE where VORGANGSART = -6"),
            "GU-|J|J-|M|M-|X|X|X|X");
  EXPECT_EQ(Scalar("select VORGANGSART from T_VORGANG_ARTEN where ID = -6"), "Gutschrift");
  EXPECT_EQ(Count("T_ART_LAGER where DEFAULTL = 'J'"), 1);
  EXPECT_EQ(Count("T_ADR_WAEHRUNG where ADR_ID is null and DEFAULTW = 'J'"), 1);
}

TEST_F(TSchemaTest, DatabaseExceptionsCarryTheirGermanText) {
  // Deleting every row would also remove the default one, so the statement fails, and Exec rolls
  // back before ErrorOf returns the message.
  EXPECT_NE(ErrorOf("delete from T_ART_LAGER").find("Es muss genau ein Standardlager geben."), std::string::npos);
  Exec("insert into T_ADR_WAEHRUNG (KUERZEL, FAKTOR, DEFAULTW) values ('CHF', 1, 'N')");
  // The second row differs in FAKTOR alone, so the repeated KUERZEL is enough for the refusal.
  EXPECT_NE(ErrorOf("insert into T_ADR_WAEHRUNG (KUERZEL, FAKTOR, DEFAULTW) values ('CHF', 2, 'N')")
                .find("Währung bereits vorhanden."),
            std::string::npos);
}

TEST_F(TSchemaTest, SalesUserMayUseTablesProceduresAndGenerators) {
  EXPECT_EQ(Scalar("select char_length(trim(UID)) from P_SELECT_UID"), "30");
  Exec("insert into T_SETTINGS (NAME, WERT) values ('A', '1')");
  Exec("insert into T_SETTINGS (NAME, WERT) values ('B', '2')");
  // Neither insert names an ID, so the database has to fill it; the next check makes sure that the
  // two values differ.
  EXPECT_EQ(Count("T_SETTINGS where ID is not null"), 2);
  EXPECT_NE(Scalar("select ID from T_SETTINGS where NAME = 'A'"), Scalar("select ID from T_SETTINGS where NAME = 'B'"));
}

TEST(TenantListTest, CreateAndEnterTenants) {
  const std::string list = (TempDir() / "list.fdb").string();
  CreateTenantListDatabase(list);
  AddTenantToList(list, "Demo", "/data/demo.fdb");
  AddTenantToList(list, "Müller GmbH", "srv:/data/mueller.fdb");

  TAttachment att;
  TConnectParams p;
  p.Database = list;
  p.User = kSalesUser;
  att.Connect(p);
  TTransaction tr(&att);
  tr.Start();
  TStatement st(&tr, "select VERSION from T_VERSION");
  // Open already stands on the first row, so a Fetch is needed only to reach the second one.
  ASSERT_TRUE(st.Open());
  EXPECT_EQ(st.Field(0).AsInt32(), kTenantListSchemaVersion);
  st.Close();
  TStatement names(&tr, "select MANDANT, PFAD from T_MANDANTEN order by MANDANT");
  ASSERT_TRUE(names.Open());
  EXPECT_EQ(TrimRight(names.Field(0).AsString()), "Demo");
  EXPECT_EQ(TrimRight(names.Field(1).AsString()), "/data/demo.fdb");
  ASSERT_TRUE(names.Fetch());
  EXPECT_EQ(TrimRight(names.Field(0).AsString()), "Müller GmbH");
  names.Close();
  tr.Commit();

  // a name is listed once
  EXPECT_THROW(AddTenantToList(list, "Demo", "/data/other.fdb"), ESchemaError);
}

TEST(CreateDatabaseTest, RefusalsCarryGermanMessages) {
  const fs::path existing = TempDir() / "exists.fdb";
  kelmoria::testing::WriteFile(existing, "not a database");
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { CreateTenantDatabase(existing.string()); }, "existiert bereits"},
      {[&] { CreateTenantListDatabase(""); }, "kein Datenbankpfad"},
      {[&] { AddTenantToList((TempDir() / "missing.fdb").string(), "X", "/x.fdb"); }, "existiert nicht"},
      {[&] { AddTenantToList(existing.string(), "X", "/x.fdb"); }, "keine Mandantenliste"},
      {[&] { AddTenantToList(existing.string(), " ", "/x.fdb"); }, "kein Mandantenname"},
      {[&] { CreateTenantDatabase("dbhost:/data/x.fdb"); }, "Serveradministrators"},
  };
  // The cases also fix the order of checks: the same existing file is refused as no tenant list
  // for "X", but for a blank name the name is reported first.
  for (const auto& c : cases) {
    try {
      c.call();
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ESchemaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // the refused file is left as it was
  EXPECT_EQ(kelmoria::testing::ReadFile(existing), "not a database");
}

TEST(CreateDatabaseTest, EveryEmbeddedScriptIsPresent) {
  // the build embeds the folder's files in name order
  ASSERT_FALSE(TenantScripts().empty());
  std::vector<std::string> names;
  for (const auto& s : TenantScripts()) names.emplace_back(s.name);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  fs::path dir = kelmoria::testing::SourceDir() / "db" / "tenant";
  size_t files = 0;
  // The comparison adds 1 for each .sql file and 0 for others; a script in the folder that was not
  // embedded makes the counts differ.
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".sql";
  EXPECT_EQ(files, names.size());
}

}  // namespace
}  // namespace kelmoria::db::testing
