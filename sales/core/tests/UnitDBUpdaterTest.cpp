// The schema updater on real tenant databases of older versions.

#include <gtest/gtest.h>

#include <tuple>

#include "DMMainTestSupport.h"
#include "FirebirdTestServer.h"
#include "LegacyTenant.h"
#include "UnitBmpToJpeg.h"
#include "UnitDBUpdater.h"
#include "UnitBenutzerkonto.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Removes blanks at the end only. The picture test uses it on the IDs it reads back, so that a
// blank-padded ID still matches a map key such as "bmp".
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Creates a tenant database with the schema of the given version and returns its path. The name
// becomes a directory of its own, so the versions of one test do not collide on the common file
// name tenant.fdb.
std::string Legacy(const std::string& name, int version) {
  auto file = kelmoria::testing::TempDir() / name / "tenant.fdb";
  CreateLegacyTenant(file, version);
  return file.string();
}

// Asks Firebird's system tables which domain a column is based on. Table and column are compared
// as literals, so they must be given in upper case, the way Firebird stores unquoted names.
std::string ColumnDomain(const std::string& db, const std::string& table, const std::string& column) {
  return Scalar(db, "select trim(RDB$FIELD_SOURCE) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '" + table +
                        "' and RDB$FIELD_NAME = '" + column + "'");
}

// A bitmap of w x h pixels, 24 bits, bottom-up.
TImageBytes Bitmap24(int w, int h) {
  // Each bitmap row is padded to a multiple of four bytes. With w = 3 the 9 pixel bytes become (9
  // + 3) / 4 * 4 = 12, and a picture of 3 x 2 pixels takes 54 + 2 * 12 = 78 bytes.
  const int stride = (w * 3 + 3) / 4 * 4;
  const int size = 54 + stride * h;
  TImageBytes b(static_cast<std::size_t>(size), 0);
  // Writes the value with its lowest byte first, as the bitmap format demands, whatever the byte
  // order of the machine.
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(size));
  // The pixels start after the file header of 14 bytes and the info header of 40 bytes. Fields
  // that are not set here keep the zeros from the vector's construction.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  // One colour plane and 24 bits per pixel. Both are 16-bit fields whose upper byte is already
  // zero.
  b[26] = 1, b[28] = 24;
  // A pixel is stored as blue, green, red, so the offset 2 within its three bytes is the red part.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[static_cast<std::size_t>(54 + y * stride + x * 3 + 2)] = 255;  // red
  return b;
}

// Each test starts with a fresh configuration. The StandardLayout slot outlives a single test, so
// it is emptied afterwards; otherwise the layouts of one test would be written by the steps of the
// next.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override { InitConfig(); }
  void TearDown() override { SalesCoreSlots().StandardLayout = nullptr; }
};

TEST_F(UpdaterTest, OlderTenantsReachTheCurrentVersion) {
  // Each starting version gets its own database and runs through the steps still ahead of it. The
  // checks below are the same for all of them, so an object created in an early step must also be
  // right when the upgrade starts later.
  for (int version : {34, 32, 31, 30, 29, 27, 26, 25, 24, 22}) {
    SCOPED_TRACE(version);
    const std::string db = Legacy("v" + std::to_string(version), version);
    // The account is stored in the old form before the upgrade, so that the password check further
    // down can tell whether the migration step touched it.
    Exec(db, {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KONTO_PW) values ('m1', 'anna', 'geheim')"});
    TDBUpdater updater;
    ASSERT_TRUE(updater.UpdateDatabase(db)) << updater.LastError();
    EXPECT_EQ(Scalar(db, "select DBVERSION || '/' || DBVERSION1 || '/' || PROGRAMMVERSION1 from T_VERSION"),
              std::to_string(TDBUpdater::FinalVersion) + "/5.8.3/5.8.3");
    // the document lines' triggers and procedures with their bodies (and the day sums' trigger)
    EXPECT_EQ(Scalar(db, "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'TR_VORGANGSZEILEN_'"),
              "9");
    // No document has the id 'x', yet the procedure must return a row with 0.00. This runs the
    // procedure body instead of only looking for its name.
    EXPECT_EQ(Scalar(db, "select GESAMTPREIS_NETTO from P_SELECT_GESAMTWERTE('x')"), "0.00");
    // the address list's sort orders read from indexes, each way round
    EXPECT_EQ(Scalar(db, "select count(*) from RDB$INDICES where RDB$INDEX_NAME in ('T_ADR_IDX6', 'T_ADR_IDX7', "
                         "'T_ADR_IDX8', 'T_ADR_IDX9', 'T_ADR_ORT_IDX2', 'T_ADR_ORT_IDX3') or RDB$INDEX_NAME starting with 'T_ADR_ANSCHRIFTEN_IDX'"),
              "20");
    // In Firebird an index type of 1 marks a descending index; a plain ascending one holds 0 or
    // null.
    EXPECT_EQ(Scalar(db, "select RDB$INDEX_TYPE from RDB$INDICES where RDB$INDEX_NAME = 'T_ADR_IDX7'"), "1");
    // the whole-document copy with its body
    EXPECT_EQ(Scalar(db, "select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'P_COPY_VORGANG_KOMPLETT' "
                         "and RDB$PROCEDURE_SOURCE containing 'P_COPY_VORGANGSZEILE'"),
              "1");
    EXPECT_EQ(Scalar(db, "select RDB$INDEX_TYPE from RDB$INDICES where RDB$INDEX_NAME = 'T_VORGANG_IDX5'"), "1");
    // the booked documents of a period read from an index
    EXPECT_EQ(Scalar(db, "select count(*) from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = 'T_RE_JOURNAL_IDX2' and "
                         "RDB$FIELD_NAME = 'RE_DATUM'"),
              "1");
    // the address export in one pass
    EXPECT_EQ(Scalar(db, "select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'P_EXPORT_ADRESSE' "
                         "and RDB$PROCEDURE_SOURCE containing 'LEFT JOIN T_ADR_WAEHRUNG'"),
              "1");
    // an article typed into a document becomes its line
    EXPECT_EQ(Scalar(db, "select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'P_SELECT_VZ_INSERT_MAN_ARTIKEL' "
                         "and RDB$PROCEDURE_SOURCE containing 'P_INSERT_PV_KONDITIONEN'"),
              "1");
    // an address stores no index entries a new tenant lacks, and its number
    // is checked by the unique index alone
    EXPECT_EQ(Scalar(db, "select count(*) from RDB$INDICES where RDB$INDEX_NAME in ('T_ADR_ZAHLBED_IDX1', "
                         "'T_ADR_WAEHRUNG_IDX1')"),
              "0");
    // The trigger itself may exist; what must be gone is a call of P_ADR_CHECK in its source,
    // hence the condition on the text.
    EXPECT_EQ(Scalar(db, "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TR_ADR_AIU5' and "
                         "RDB$TRIGGER_SOURCE containing 'P_ADR_CHECK'"),
              "0");
    // the postcode of 20 characters fits
    Exec(db, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345678901234567890', 'Ort', 'Land')"});
    EXPECT_EQ(ColumnDomain(db, "T_ADR_KONTAKT", "SPERRBEMERKUNG"), "D_TEXT_BLOB");
    // the purchasing status reads the stock record's counters
    EXPECT_EQ(Scalar(db, "select position('BESTELL_LAGER' in RDB$PROCEDURE_SOURCE) > 0 from RDB$PROCEDURES "
                         "where RDB$PROCEDURE_NAME = 'P_GET_VORGANGSZEILEN_STATUS'"),
              "true");
    // Walks from the foreign key to the unique or primary key it refers to, and from there to the
    // table that owns that key. The result is the table the editor column points at, which must be
    // the contacts.
    EXPECT_EQ(Scalar(db, "select trim(i.RDB$RELATION_NAME) from RDB$RELATION_CONSTRAINTS c join "
                         "RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME join "
                         "RDB$RELATION_CONSTRAINTS i on i.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ where "
                         "c.RDB$CONSTRAINT_NAME = 'FK_T_PROJ_BEARBEITER'"),
              "T_ADR_KONTAKT");
    const std::string pw = Scalar(db, "select KONTO_PW from T_ADR_MITARBEITER where ID = 'm1'");
    // Of the versions in the list only 22 takes this branch; from 24 on the upgrade starts behind
    // the step that hashes the passwords, so the text stays as inserted.
    if (version <= 22) {
      // migrated: only the hash is stored, and it takes the old password
      EXPECT_EQ(pw.substr(0, 4), "$2a$");
      // A hash cannot be compared with an expected string, since bcrypt salts each one. The check
      // therefore tries the old password, and then the same word with a capital letter, which must
      // fail.
      EXPECT_TRUE(BCryptCheck("geheim", pw));
      EXPECT_FALSE(BCryptCheck("Geheim", pw));
    } else {
      EXPECT_EQ(pw, "geheim");  // no migration step from there
    }
    // a second run finds the current version and changes nothing
    TDBUpdater again;
    EXPECT_TRUE(again.UpdateDatabase(db));
    // Hashing once more would store a different string, so equality with the value read before
    // shows that no step ran a second time.
    EXPECT_EQ(Scalar(db, "select KONTO_PW from T_ADR_MITARBEITER where ID = 'm1'"), pw);
  }
}

TEST_F(UpdaterTest, WhatWasBookedBeforeTheUpgradeEntersTheDaySums) {
  // The documents are inserted while the database is still at version 31. Whatever T_UMSATZ_TAG
  // holds after UpdateDatabase is therefore the upgrade's own work on existing rows.
  const std::string db = Legacy("umsatz", 31);
  std::vector<std::string> sql = {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')"};
  // an invoice, a credit note, a quote in the journal and an invoice not booked
  for (auto [id, art, datum] : {std::tuple{"r1", -5, "'2025-12-31'"}, std::tuple{"g1", -6, "'2026-01-01'"},
                                std::tuple{"q1", -1, "'2026-01-01'"}, std::tuple{"r2", -5, ""}}) {
    sql.push_back(std::string("insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('") +
                  id + "', 'p1', " + std::to_string(art) + ", '" + id + "', 'N')");
    // An empty date stands for a document without a journal row. That makes r2 an invoice that was
    // never booked, and it must not show up in the sums.
    if (*datum)
      sql.push_back(std::string("insert into T_RE_JOURNAL (ID, VORGANG_ID, RE_DATUM) values ('j") + id + "', '" + id +
                    "', " + datum + ")");
    // Each document gets two lines, for the articles A-1 and A-2, with the quantities 2 and 3.
    for (int n = 1; n <= 2; ++n) {
      const std::string z = std::string(id) + "-" + std::to_string(n);
      sql.push_back("insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE) values ('" + z + "', '" + id + "', 0, " +
                    std::to_string(n + 1) + ")");
      // The first article has no gross price and the second one 24.10. This separates the number
      // of lines (ZEILEN) from the number of lines with a gross price (N_BRUTTO).
      sql.push_back("insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, WARENGRUPPE, PREIS_EK1, "
                    "PREIS_VK, PREIS_BRUTTO, PREIS_ERLOES) values ('" + z + "', '" + z + "', 'A-" + std::to_string(n) +
                    "', 1, 'g" + std::to_string(n) + "', 10.5, 20.25, " + (n == 1 ? "null" : "24.10") + ", 9.75)");
    }
  }
  Exec(db, sql);
  TDBUpdater updater;
  ASSERT_TRUE(updater.UpdateDatabase(db)) << updater.LastError();
  // Grouping by article and day adds up however many rows the table keeps for one pair, so the
  // expectation does not depend on how the sums are stored. The ordering inside the derived table
  // fixes the order of the joined text.
  const std::string tage = "select list(x, ' ') from (select trim(ARTIKELNUMMER_E) || ':' || RE_DATUM || ':' || "
                           "sum(ZEILEN) || ':' || sum(MENGE) || ':' || sum(EK) || ':' || sum(N_BRUTTO) || ':' || "
                           "sum(BRUTTO) as x from T_UMSATZ_TAG group by ARTIKELNUMMER_E, RE_DATUM "
                           "order by ARTIKELNUMMER_E, RE_DATUM)";
  // For A-2 the invoice gives a cost of 3 * 10.5 = 31.50 and a gross of 3 * 24.10 = 72.30. The
  // credit note carries the same amounts with a minus sign, while its line counts stay positive.
  // The quote has the credit note's date, so if it were counted, ZEILEN would be 2 on 2026-01-01.
  EXPECT_EQ(Scalar(db, tage), "A-1:2025-12-31:1:2:21.00:0:0.00 A-1:2026-01-01:1:-2:-21.00:0:0.00 "
                              "A-2:2025-12-31:1:3:31.50:1:72.30 A-2:2026-01-01:1:-3:-31.50:1:-72.30");
  // from here on the triggers keep them: the credit note's second line leaves
  Exec(db, {"delete from T_VORGANGSZEILEN where ID = 'g1-2'"});
  // Taking out the line brings every figure of A-2 on that day back to zero, but the day stays in
  // the result. The invoice's sums for the same article and the credit note's other line must not
  // move.
  EXPECT_EQ(Scalar(db, tage), "A-1:2025-12-31:1:2:21.00:0:0.00 A-1:2026-01-01:1:-2:-21.00:0:0.00 "
                              "A-2:2025-12-31:1:3:31.50:1:72.30 A-2:2026-01-01:0:0:0.00:0:0.00");
}

TEST_F(UpdaterTest, EveryStepRunsAgainOnADatabaseWhereItRan) {
  // a current database already holds what every step creates
  const std::string db = NewTenant("alle");
  // The password is stored as a hash from the start, so that the hashing step meets a value it has
  // to leave alone.
  Exec(db, {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KONTO_PW) values ('m1', 'anna', '" +
            BCryptHash("geheim") + "')"});
  TDBUpdater updater;
  ASSERT_TRUE(updater.ConnectAdmin(db));
  // RunStep works inside a transaction that the caller opens, commits and ends. UpdateDatabase is
  // not used here because it would find the current version and run no step.
  updater.IBT.Start();
  // A step is named after the version it starts from, so the last one is FinalVersion - 1 and
  // FinalVersion itself is left out.
  for (int from = TDBUpdater::FirstVersion; from < TDBUpdater::FinalVersion; ++from) {
    SCOPED_TRACE(from);
    ASSERT_NO_THROW(updater.RunStep(from));
    // Firebird carries out schema changes at commit, so each step is committed before the next one
    // builds on it. The retaining form keeps the transaction usable for the following RunStep.
    updater.CommitRetaining();
  }
  // The work has to be committed here, since the checks below open the database by its path and do
  // not read through this transaction.
  updater.EndTransaction(true);
  // a hash is not hashed again
  EXPECT_TRUE(BCryptCheck("geheim", Scalar(db, "select KONTO_PW from T_ADR_MITARBEITER where ID = 'm1'")));
  // A step that inserted its row blindly on the second run would either fail on the key or leave
  // two rows; exactly one must remain.
  EXPECT_EQ(Scalar(db, "select count(*) from T_VORGANG_ARTEN where ID = -6"), "1");
}

TEST_F(UpdaterTest, InterruptedUpgradeResumesWhereItStopped) {
  // 1: a project whose editor key names an account, not a contact: the
  //    editor key of step 24 to 25 cannot be made; after the data are put
  //    right the rerun finds the contact columns that step had added.
  // 2: a step failing half way after step 24 to 25 was done.
  struct Case {
    const char* name;
    bool badEditor;
    int failStep;  // 0 = none
    // The stored version names the last step that was completed. If step 24 fails, the database
    // stays at 24; if step 25 fails, step 24 has already counted and the version is 25.
    int versionAfterFailure;
  } cases[] = {{"editor", true, 0, 24}, {"step25", false, 25, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string db = Legacy(c.name, 24);
    // The id 'm1' exists among the accounts only. A project that names it as its editor therefore
    // has no matching contact, and the new foreign key cannot be created.
    Exec(db, {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KONTO_PW) values ('m1', 'anna', 'x')"});
    if (c.badEditor) Exec(db, {"insert into T_PROJ (ID, PROJ_IDENT, BEARBEITER_ID, ARCHIV) values ('p1', 'P', 'm1', 'N')"});
    {
      // The failing updater lives in its own block, so it is destroyed before the database is
      // inspected and before the second updater connects.
      TDBUpdater updater;
      // The hook runs after each item of a step and gets the step and the item's index. An
      // exception from it acts like an error within the step. Items count from 0, so the second
      // item has been carried out when it throws. A failStep of 0 matches nothing here, because
      // the first step is 24.
      updater.AfterItem = [&](int step, std::size_t item) {
        if (step == c.failStep && item == 1) throw std::runtime_error("Abbruch");
      };
      EXPECT_FALSE(updater.UpdateDatabase(db));
    }
    EXPECT_EQ(Scalar(db, "select DBVERSION from T_VERSION"), std::to_string(c.versionAfterFailure));
    // This holds in the editor case too, where step 24 itself failed: its column changes were
    // committed earlier than the key that could not be made. The rerun must therefore cope with
    // columns that already exist.
    EXPECT_EQ(ColumnDomain(db, "T_ADR_KONTAKT", "GESPERRT"), "D_BOOLEAN");  // committed before the failure
    // Only the data are corrected; the half-finished schema is left for the rerun to complete.
    if (c.badEditor) Exec(db, {"update T_PROJ set BEARBEITER_ID = null"});
    TDBUpdater rerun;
    ASSERT_TRUE(rerun.UpdateDatabase(db)) << rerun.LastError();
    EXPECT_EQ(Scalar(db, "select DBVERSION from T_VERSION"), std::to_string(TDBUpdater::FinalVersion));
  }
}

TEST_F(UpdaterTest, TriggersSwitchedOffByAFailingStepAreOnAgain) {
  const std::string db = NewTenant("trigger");
  // The trigger has an empty body and exists only to be switched off and on. Setting the version
  // back to 9 makes the updater begin with step 9 on a database that is otherwise current.
  Exec(db, {"CREATE TRIGGER TR_REP_BU3 FOR T_REP ACTIVE BEFORE UPDATE POSITION 3 AS BEGIN END",
            "update T_VERSION set DBVERSION = 9"});
  TDBUpdater updater;
  updater.AfterItem = [](int step, std::size_t item) {
    // The failure comes right after the first item of step 9, before the step could reach its
    // regular end. Switching the triggers back on must therefore happen on the error path as well.
    if (step == 9 && item == 0) throw std::runtime_error("Abbruch");
  };
  EXPECT_FALSE(updater.UpdateDatabase(db));
  // An active trigger may have 0 or null in this column, so null is read as 0; a trigger left
  // switched off would give 1.
  EXPECT_EQ(Scalar(db, "select coalesce(RDB$TRIGGER_INACTIVE, 0) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TR_REP_BU3'"),
            "0");
  EXPECT_EQ(Scalar(db, "select DBVERSION from T_VERSION"), "9");
}

TEST_F(UpdaterTest, WhatCannotBeUpgradedStaysAsItWas) {
  const std::string old = NewTenant("alt");
  // Version 6 is too old for the updater. The text 'alt' serves as a marker: the joined result
  // "6alt" shows that neither the number nor the version text was rewritten.
  Exec(old, {"update T_VERSION set DBVERSION = 6, DBVERSION1 = 'alt'"});
  TDBUpdater updater;
  EXPECT_FALSE(updater.UpdateDatabase(old));
  EXPECT_EQ(Scalar(old, "select DBVERSION || DBVERSION1 from T_VERSION"), "6alt");
  TDBUpdater missing;
  // A missing file is reported through the return value; no exception may leave UpdateDatabase.
  EXPECT_FALSE(missing.UpdateDatabase((kelmoria::testing::TempDir() / "fehlt.fdb").string()));
}

TEST_F(UpdaterTest, RefusedAdministratorLoginChangesNothing) {
  // The test needs a real server, because name and password are checked only there; the embedded
  // engine opens a file without testing the password.
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& server = kelmoria::testing::TFirebirdTestServer::Get();
  const std::string db = Legacy("server", 25);
  // the server's security database has no such administrator
  TDBUpdater updater(nullptr, {"QVO_ADMIN", "falsch"});
  EXPECT_FALSE(updater.UpdateDatabase(server.Connection(db)));
  EXPECT_FALSE(updater.LastError().empty());
  // The database is read through its file path, not with the refused login, and must still be at
  // the version it was created with.
  EXPECT_EQ(Scalar(db, "select DBVERSION from T_VERSION"), "25");
}

TEST_F(UpdaterTest, BitmapsBecomeJpegOthersStay) {
  const std::string db = NewTenant("bilder");
  // Only the first bytes are those of a JPEG; the rest is no picture. Any attempt to decode and
  // re-encode it would fail or alter it, so identical bytes afterwards prove that it was passed
  // over.
  const TImageBytes jpegBefore = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
  TDBUpdater updater;
  ASSERT_TRUE(updater.ConnectAdmin(db));
  updater.IBT.Start();
  {
    // The parameter :ID occurs twice and is set once, so the article number equals the ID. The
    // block ends the statement's life before the conversion works on the same table.
    db::TStatement ins(&updater.IBT,
                       "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KURZTEXT, BILD) values (:ID, :ID, 1, 'T', :B)");
    for (auto& [id, bytes] : std::vector<std::pair<std::string, TImageBytes>>{{"bmp", Bitmap24(3, 2)},
                                                                              {"jpg", jpegBefore}}) {
      ins.Param("ID").SetString(id);
      ins.Param("B").SetBytes(bytes);
      ins.Execute();
    }
    ins.Param("ID").SetString("leer");
    // The third article has no picture at all; the conversion must get past the null and leave the
    // field empty.
    ins.Param("B").SetNull();
    ins.Execute();
  }
  updater.ConvertPictures();
  // The rows are read in the same transaction that inserted and converted them, so no commit is
  // needed in between.
  db::TStatement sel(&updater.IBT, "select ID, BILD from T_ART order by ID");
  sel.Execute();
  std::map<std::string, TImageBytes> got;
  while (sel.Fetch()) got[Trim(sel.Field(0).AsString())] = sel.Field(1).AsBytes();
  sel.Close();
  // The size is asserted before the bytes are indexed; a conversion that returned nothing ends the
  // test here instead of reading past the end.
  ASSERT_GE(got["bmp"].size(), 4u);
  EXPECT_EQ(got["bmp"][0], 0xFF);
  EXPECT_EQ(got["bmp"][1], 0xD8);
  EXPECT_EQ(got["jpg"], jpegBefore);
  EXPECT_TRUE(got["leer"].empty());
  updater.EndTransaction(false);

  // a bitmap that cannot be read ends the upgrade with a German message
  TImageBytes broken = Bitmap24(3, 2);
  // Forty bytes keep the letters "BM" at the start but end inside the headers of 54 bytes. The
  // data thus look like a bitmap at first and prove unreadable later.
  broken.resize(40);
  try {
    BitmapToJpeg(broken);
    // Reached only if the conversion did not throw. The try block is used because the exact
    // message is checked, not just the type of the exception.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Das Bild ist keine lesbare Bitmap-Datei.");
  }
}

TEST_F(UpdaterTest, ManufacturerCodesBecomeUpperCaseAndStayUnique) {
  const std::string db = NewTenant("fos");
  // While this trigger is active it would upper-case the codes on insert, and the mixed spellings
  // could not be stored. It is switched off in a call of its own, ahead of the inserts.
  Exec(db, {"alter trigger T_ADR_FOS_BIU10 inactive"});  // older data were not upper-cased
  Exec(db, {"insert into T_ADR_FOS (ID, FOS) values ('1', 'abc')", "insert into T_ADR_FOS (ID, FOS) values ('2', 'ABC')",
            "insert into T_ADR_FOS (ID, FOS) values ('3', 'def')", "insert into T_ADR_FOS (ID, FOS) values ('4', 'DEF')",
            "insert into T_ADR_FOS (ID, FOS) values ('5', 'ghä')", "insert into T_ADR_FOS (ID, FOS) values ('6', 'XYZ')"});
  TDBUpdater updater;
  ASSERT_TRUE(updater.ConnectAdmin(db));
  updater.IBT.Start();
  // Called directly instead of through its step, so that nothing else changes the rows between the
  // inserts and the check.
  updater.NormalizeManufacturerCodes();
  updater.EndTransaction(true);
  struct {
    const char* id;
    const char* fos;
  } expected[] = {{"1", "10"}, {"2", "ABC"}, {"3", "11"}, {"4", "DEF"}, {"5", "GHÄ"}, {"6", "XYZ"}};
  for (const auto& e : expected)
    EXPECT_EQ(Scalar(db, std::string("select FOS from T_ADR_FOS where ID = '") + e.id + "'"), e.fos) << e.id;
}

// every layout is its component's name, found through its key
std::optional<std::string> ComponentAsLayout(const std::string& key) {
  // Returning the component's name as the layout makes each stored layout recognisable, so a
  // layout written under the wrong key shows up in the comparison.
  for (const auto& r : StandardReports())
    if (key == r.Key) return std::string(r.Component);
  // A key that belongs to no standard report gives nullopt, which is the slot's answer for "no
  // such layout".
  return std::nullopt;
}

TEST_F(UpdaterTest, StandardLayoutsAreWrittenUnderTheirFixedKeys) {
  // The slot must be filled before the steps run, because they fetch the layouts through it.
  SalesCoreSlots().StandardLayout = ComponentAsLayout;
  const std::string db = NewTenant("berichte");
  // the layouts the initial database holds
  std::vector<std::string> rows;
  for (const auto& r : StandardReports()) {
    const std::string key = r.Key;
    if (key == "1" || key == "2" || key == "3") continue;  // inserted by their steps
    // The rows are created without a layout blob. A layout found in them later can only have been
    // written by the steps.
    rows.push_back("insert into T_REP_BIN (ID, REP_BIN_NAME, REP_BIN_TARVIK) values ('" + key + "', 'alt', 'J')");
  }
  Exec(db, rows);
  TDBUpdater updater;
  ASSERT_TRUE(updater.ConnectAdmin(db));
  updater.IBT.Start();
  // These steps run in ascending order within one transaction that is committed once at the end.
  for (int step : {8, 9, 14, 16}) ASSERT_NO_THROW(updater.RunStep(step)) << step;
  updater.EndTransaction(true);
  for (const auto& r : StandardReports()) {
    SCOPED_TRACE(r.Component);
    EXPECT_EQ(Scalar(db, std::string("select cast(REP_BIN_BLOB as varchar(100)) from T_REP_BIN where ID = '") +
                             r.Key + "'"),
              r.Component);
  }
  // Each expected row joins the report's fields with bars and ends with 'x' if the report does not
  // point at the layout of the same ID. Since no expectation ends that way, the link between T_REP
  // and T_REP_BIN is tested too. The report with key 1 has no document kind, so its text stops at
  // the last bar.
  struct {
    const char* key;
    const char* row;
  } entries[] = {{"1", "53|Bestellung (qvo)|J|J|J|"},
                 {"3", "6|Angebot ohne Rabatt (qvo)|N|J|J|-1"},
                 {"2", "6|Gutschrift (qvo)|N|J|J|-6"}};
  for (const auto& e : entries)
    EXPECT_EQ(Scalar(db, std::string("select trim(REP_FORM_ID) || '|' || REP_NAME || '|' || REP_LISTENDRUCK || '|' || "
                                     "REP_DEFAULT || '|' || REP_TARVIK || '|' || coalesce(REP_VORGANGSART, '') || "
                                     "trim(iif(REP_BIN_ID = ID, '', 'x')) from T_REP where ID = '") +
                             e.key + "'"),
              e.row)
        << e.key;
}

TEST_F(UpdaterTest, OnlyShippedLayoutsBecomeReports) {
  // the program ships "Bestellung (qvo)" alone; an empty template counts as none
  SalesCoreSlots().StandardLayout = [](const std::string& key) -> std::optional<std::string> {
    // The three answers differ on purpose: a real layout for key 1, an existing but empty one for
    // key 3, and none for any other key, including 2.
    if (key == "1") return std::string("<kelmoria-report/>");
    if (key == "3") return std::string();
    return std::nullopt;
  };
  const std::string db = NewTenant("ohne_vorlagen");
  // This row holds a layout the program does not ship. It must keep its content and must not gain
  // a report.
  Exec(db, {"insert into T_REP_BIN (ID, REP_BIN_NAME, REP_BIN_BLOB, REP_BIN_TARVIK) values ('9', 'alt', 'bisher', 'J')"});
  TDBUpdater updater;
  ASSERT_TRUE(updater.ConnectAdmin(db));
  updater.IBT.Start();
  for (int step : {8, 9, 14, 16}) ASSERT_NO_THROW(updater.RunStep(step)) << step;
  updater.EndTransaction(true);
  struct {
    const char* key;
    const char* layout;  // of T_REP_BIN; empty: no row
    // Key 1 yields both a layout and a report, keys 3 and 2 yield neither, and key 9 keeps its old
    // layout without a report.
    const char* report;  // T_REP count
  } cases[] = {{"1", "<kelmoria-report/>", "1"}, {"3", "", "0"}, {"2", "", "0"}, {"9", "bisher", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Scalar(db, std::string("select cast(REP_BIN_BLOB as varchar(100)) from T_REP_BIN where ID = '") +
                             c.key + "'"),
              c.layout);
    EXPECT_EQ(Scalar(db, std::string("select count(*) from T_REP where ID = '") + c.key + "'"), c.report);
  }
}

}  // namespace
