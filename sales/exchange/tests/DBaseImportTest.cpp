// dBase tables written in the test through shapelib's writer and imported
// with the legacy DOS address maps: kept or new numbers, the maps'
// defaults, deleted records passed over, a column the table lacks.

#include <gtest/gtest.h>

#include <shapefil.h>

#include <filesystem>

#include "DMMainTestSupport.h"
#include "StammdatenTestSupport.h"
#include "TestEnvironment.h"
#include "UnitDBaseImport.h"
#include "UnitImportExportMaps.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// One record of the test table. Text goes to the file byte for byte, so umlauts must be given as
// single Windows-1252 bytes.
struct TZeile {
  std::string Nr, Match, Name, Plz, Ort;
  bool Geloescht = false;
};

// A table of the DOS address layout: 28 text fields, the used ones filled.
std::string Tabelle(const std::filesystem::path& dir, const std::vector<TZeile>& zeilen) {
  const auto file = (dir / "adressen.dbf").string();
  DBFHandle h = DBFCreateEx(file.c_str(), "LDID/87");  // Windows-1252
  // The field names are mere placeholders: the maps address a column by its number, so only the
  // order and the count of 28 matter.
  for (int i = 0; i < 28; ++i) DBFAddField(h, ("F" + std::to_string(i)).c_str(), FTString, 40, 0);
  for (int r = 0; r < static_cast<int>(zeilen.size()); ++r) {
    const TZeile& z = zeilen[r];
    // Blanks the whole record before the used columns 0, 1, 2, 8 and 10 are written over it, so
    // each unused column is an empty text.
    for (int i = 0; i < 28; ++i) DBFWriteStringAttribute(h, r, i, "");
    DBFWriteStringAttribute(h, r, 0, z.Nr.c_str());
    DBFWriteStringAttribute(h, r, 1, z.Match.c_str());
    DBFWriteStringAttribute(h, r, 2, z.Name.c_str());
    DBFWriteStringAttribute(h, r, 8, z.Plz.c_str());
    DBFWriteStringAttribute(h, r, 10, z.Ort.c_str());
    // This only sets the record's deletion flag; its data stay in the file, so a reader has to
    // look at the flag to pass it over.
    if (z.Geloescht) DBFMarkRecordDeleted(h, r, 1);
  }
  // Closing writes out what shapelib still holds back, so it has to come before the path is handed
  // to an import.
  DBFClose(h);
  return file;
}

class DBaseImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    dir_ = kelmoria::testing::TempDir();
    tenant_ = NewTenant();
  }
  std::string Q(const std::string& sql) { return Scalar(tenant_, sql); }
  std::filesystem::path dir_;
  std::string tenant_;
};

TEST_F(DBaseImportTest, KeptNumbersDefaultsAndDeletedRecords) {
  TDBaseImport import;
  import.FileName = Tabelle(dir_, {{"D-1", "", "M\xFCller", "", ""}, {"D-2", "X", "Alt", "1", "Ulm", true},
                                   {"D-3", "SCHMIDT", "Schmidt", "80331", "M\xFCnchen"}});
  import.Map = MapAdresseDOS();
  import.UpdateIfExists = false;
  RunImport(tenant_, "P_IMPORT_ADRESSE", import);
  // D-3 stands behind the deleted D-2, so its presence shows that reading goes on after a deleted
  // record.
  EXPECT_EQ(Q("select list(ADRESSNUMMER, ',') from (select ADRESSNUMMER from T_ADR order by 1)"), "D-1,D-3");
  // D-1 leaves match code, postcode and town blank, and all three come from the map's defaults,
  // while the name is the file's own.
  EXPECT_EQ(Q("select r.MATCHCODE || '|' || a.NAME1 || '|' || o.PLZ || '|' || o.ORT from T_ADR r join "
              "T_ADR_ANSCHRIFTEN a on a.ADR_ID = r.ID join T_ADR_ORT o on o.ID = a.LAND_PLZ_ORT where r.ADRESSNUMMER = 'D-1'"),
            "Brennvold|Müller|00000|Musterhausen");
  EXPECT_EQ(Q("select o.ORT from T_ADR r join T_ADR_ANSCHRIFTEN a on a.ADR_ID = r.ID join T_ADR_ORT o on o.ID = "
              "a.LAND_PLZ_ORT where r.ADRESSNUMMER = 'D-3'"),
            "München");
}

TEST_F(DBaseImportTest, FailuresNameTheRecordAndImportNothing) {
  struct TCase {
    const char* Why;
    TMapRecordArray Map;
    std::string Message;
  } cases[] = {
      {"kept numbers: a record without one", MapAdresseDOS(), "Zeile 2 : ADRESSNUMMER ist ein Pflichtfeld"},
      {"a map reading a column the table lacks",
       {{"ADRESSNUMMER", 30, std::nullopt, 0, true, {}, TMapDataType::String, 50}},
       "Zeile 1 : die Tabelle hat kein Feld Nummer 30"},
  };
  // One file serves both cases. With the full map, D-1 is good and the second record lacks its
  // number, so the count of 0 shows that D-1 was taken back. The one-column map fails on the first
  // record already, since 30 lies beyond the table's 28 fields.
  const std::string file = Tabelle(dir_, {{"D-1", "A", "Eins", "1", "Ulm"}, {"", "B", "Zwei", "1", "Ulm"}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TDBaseImport import;
    import.FileName = file;
    import.Map = c.Map;
    import.UpdateIfExists = false;
    try {
      RunImport(tenant_, "P_IMPORT_ADRESSE", import);
      ADD_FAILURE() << "imported";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.Message);
    }
    EXPECT_EQ(Q("select count(*) from T_ADR"), "0");
  }
}

TEST_F(DBaseImportTest, NewNumbersForEveryAddress) {
  TDMMain dm;
  // This test runs the import by hand on its own data module and lends it to the global DMMain,
  // which must be cleared before dm goes out of scope.
  dm.ConnectMandant(tenant_);
  DMMain = &dm;
  TDBaseImport import;
  import.FileName = Tabelle(dir_, {{"", "A", "Eins", "1", "Ulm"}, {"D-7", "B", "Zwei", "1", "Ulm"}});
  import.Map = MapAdresseDOSNeu();
  import.UpdateIfExists = false;
  db::TTransaction t(&dm.IBDatabase1);
  t.Start();
  // The import gets only a plain pointer to this statement, so proc has to live until Execute has
  // returned.
  auto proc = db::TStatement::StoredProc(&t, "P_IMPORT_ADRESSE");
  import.DataSet = proc.get();
  import.Execute();
  // The query below doesn't run in this transaction, so it sees the new addresses only once they
  // are committed.
  t.Commit();
  DMMain = nullptr;
  // Of the two records one has no number and one has D-7. A count of 2 means that both got a
  // number, that the numbers differ, and that D-7 wasn't kept.
  EXPECT_EQ(Q("select count(distinct ADRESSNUMMER) from T_ADR where ADRESSNUMMER <> 'D-7'"), "2");
}

}  // namespace
