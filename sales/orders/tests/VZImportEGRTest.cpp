// The line grid's import of an OBX basket and an OEX order into a quote on
// a real tenant: the lines and article copies made, field by field, the
// suppliers created, one undo step, and bad files that leave the document
// exactly as it was.
#include <gtest/gtest.h>

#include "OrdersTestSupport.h"
#include "TestEnvironment.h"
#include "Undo.h"
#include "UnitDMVZ.h"
#include "UnitVZImportEGR.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
namespace kt = kelmoria::testing;

namespace {

// Imports exchange files into the document v1 and reads back the lines and article copies as
// stored. The fixture connects a line module, an undo stack and a hook that notes which suppliers
// the import wants to create. ImportOBX or ImportOEX then fills the document, and Zeilen turns
// each line into one string of its filled columns, so a test can compare whole lines. The failure
// tests compare a Snapshot taken before the import with one taken after it, and check that the
// undo stack holds neither an open nor a finished step.
std::string Data(const char* name) { return (kt::SourceDir() / "sales/exchange/tests/data" / name).string(); }

class VZImportEGRTest : public OrdersDbTest {
 protected:
  // The base set-up comes first, since the module is built on dm_. Init names the document and the
  // undo stack and has to precede Open.
  void SetUp() override {
    OrdersDbTest::SetUp();
    // NB is known already
    Exec(tenant_, {"insert into T_ADR_FOS (ID, FOS) values ('f-nb', 'NB')",
                   "update T_ADR set ADR_FOS_ID='f-nb' where ID='lief'"});
    vz_ = std::make_unique<TDMVZ>(*dm_, &dialogs_);
    vz_->Init("v1", &undo_);
    vz_->Open();
    // Notes each request as "code=name" and returns an empty ID, so no supplier is created and the
    // tests can check how often and with which name the import asked.
    hooks_.LieferantAnlegen = [this](const std::string& fos, const std::string& name) {
      angelegt_.push_back(fos + "=" + name);
      return TUID();
    };
  }
  // The module is released before the base fixture is taken down, because it works on dm_.
  void TearDown() override {
    vz_.reset();
    OrdersDbTest::TearDown();
  }
  // the lines as the grid has them, with their article copies
  std::vector<std::string> Zeilen() {
    std::vector<std::string> out;
    // Reads through the module's own transaction, so lines that are not yet committed are seen.
    // The left joins keep title lines, which have no article, and article lines, which have no
    // text row.
    db::TStatement q(&vz_->Transaction(),
                     "select vz.TYP, vz.MENGE, vz.PLANUNG_ID, vz.GRAFIK_ID, t.KURZTEXT as TITEL, a.ARTIKELNUMMER_H, "
                     "a.MATCHCODE, a.ARTIKELTYP, a.KALK_ART, a.KURZTEXT, a.TEXT_STAMM, a.TEXT_VARI, a.TEXT_USER, "
                     "a.PREIS_LISTE, a.WAEHRUNGSKUERZEL, a.PROZ_EK, a.PROZ_VK, a.SONDERANFERTIGUNG, a.COMQVO_HERST_ID, "
                     "a.COMQVO_SERIE_ID, a.COMQVO_SERIE_TEXT, a.COMQVO_BASIS_ART_NR, a.COMQVO_GRAFIK_ART_NR, "
                     "a.COMQVO_REINIT from T_VORGANGSZEILEN vz left join T_ART a on a.ID = vz.ART_ID left join T_TXT "
                     "t on t.ID = vz.TXT_NR where vz.VORGANG_ID = 'v1' order by vz.P_POS_ORDER");
    // Open delivers the first row and Fetch the next ones; with no lines at all the loop does not
    // run and the result is empty.
    for (bool row = q.Open(); row; row = q.Fetch()) {
      std::string r;
      for (std::size_t i = 0; i < q.FieldCount(); ++i) {
        // Null columns are left out, so an expected string also states which columns must be
        // empty: the title line has no PLANUNG_ID, for instance.
        if (q.Field(i).IsNull()) continue;
        // Trailing blanks are cut off, since fixed-length columns come back padded.
        std::string v = q.Field(i).AsString();
        while (!v.empty() && v.back() == ' ') v.pop_back();
        // The alias is used and not the column name, which keeps the two KURZTEXT columns apart:
        // the one from the text table appears as TITEL.
        r += q.Field(i).Alias() + "=" + v + ";";
      }
      out.push_back(r);
    }
    return out;
  }
  TRecordingDialogs dialogs_;
  TUndo undo_;
  std::unique_ptr<TDMVZ> vz_;
  TImportEGRHooks hooks_;
  std::vector<std::string> angelegt_;
};

TEST_F(VZImportEGRTest, BasketBecomesTitleAndArticleLinesFieldByField) {
  // The return value counts inserted lines, here one title and three articles.
  EXPECT_EQ(ImportOBX(*vz_, Data("basket.obx"), hooks_), 4);
  const auto z = Zeilen();
  ASSERT_EQ(z.size(), 4u);
  EXPECT_EQ(z[0], "TYP=3;MENGE=0;TITEL=Büro Geschäftsführung;");
  // calculation kind L, article type 3, planning "1"; the user text makes it a special make
  EXPECT_EQ(z[1],
            "TYP=0;MENGE=2;PLANUNG_ID=1;ARTIKELNUMMER_H=T160-AH;MATCHCODE=T160;ARTIKELTYP=3;KALK_ART=L;"
            "KURZTEXT=Schreibtisch 160 × 80;TEXT_STAMM=Tischplatte Ahorn, 25 mm;TEXT_VARI=Farbe Ahorn, Höhe 72;"
            "TEXT_USER=Montage vor Ort\r\nKabelkanal links;PREIS_LISTE=412.50;WAEHRUNGSKUERZEL=EUR;PROZ_EK=30.0000;"
            "PROZ_VK=12.5000;SONDERANFERTIGUNG=J;COMQVO_HERST_ID=VX;COMQVO_SERIE_ID=ALTO;COMQVO_SERIE_TEXT=Alto "
            "Tische;COMQVO_BASIS_ART_NR=T160;COMQVO_GRAFIK_ART_NR=T160;COMQVO_REINIT=ROOT;LOC;OCD;VX;PL.FARBE=AH;"
            "PL.HOEHE=\"72\";");
  // Compares the columns in front of MATCHCODE; the rest of this article is checked by single
  // values.
  EXPECT_EQ(z[2].substr(0, z[2].find("MATCHCODE")), "TYP=0;MENGE=1;PLANUNG_ID=1;ARTIKELNUMMER_H=KK-1;");
  EXPECT_NE(z[2].find("SONDERANFERTIGUNG=N;"), std::string::npos);
  EXPECT_NE(z[3].find("PREIS_LISTE=89.90;"), std::string::npos);
  EXPECT_NE(z[3].find("PROZ_VK=5.0000;"), std::string::npos);
  // VX is asked for (the stand-in stores nothing, so the sub-article asks again); NB exists
  EXPECT_EQ(angelegt_, (std::vector<std::string>{"VX=Vexa Möbelwerke", "VX=Vexa Möbelwerke"}));
  // one undo step that takes every line out again
  ASSERT_EQ(undo_.Transactions.size(), 1u);
  EXPECT_EQ(undo_.Transactions.back()->Name, "Aus pCon importieren ...");
  // The document was empty before the import, so after one undo no line may be left.
  undo_.Undo();
  EXPECT_TRUE(Zeilen().empty());
}

TEST_F(VZImportEGRTest, OrderItemsBecomeArticleLines) {
  // The order is copied to a name ending in .XML, so the upper-case extension and the second
  // extension for orders are covered by a real import.
  const auto file = kt::TempDir() / "bestellung.XML";
  kt::WriteFile(file, kt::ReadFile(Data("order.oex")));
  ASSERT_EQ(ImportEGRArt(file.string()), "oex");
  EXPECT_EQ(ImportOEX(*vz_, file.string(), hooks_), 2);
  const auto z = Zeilen();
  ASSERT_EQ(z.size(), 2u);
  // The string ends in two semicolons because the stored COMQVO_REINIT ends in one itself and
  // Zeilen adds its separator.
  EXPECT_EQ(z[0],
            "TYP=0;MENGE=3;PLANUNG_ID=1;ARTIKELNUMMER_H=T160;MATCHCODE=T160;ARTIKELTYP=3;KALK_ART=L;KURZTEXT=Tisch;"
            "TEXT_STAMM=Zeile 1\r\nZeile 2;PREIS_LISTE=412.50;WAEHRUNGSKUERZEL=EUR;PROZ_EK=0.0000;PROZ_VK=10.0000;"
            "SONDERANFERTIGUNG=N;COMQVO_HERST_ID=VX;COMQVO_SERIE_ID=ALTO;COMQVO_BASIS_ART_NR=T160;"
            "COMQVO_GRAFIK_ART_NR=T160;COMQVO_REINIT=ROOT;LOC;OCD;VX;PL.FARBE=AH;;");
  // the new supplier is named by its code
  EXPECT_EQ(angelegt_, std::vector<std::string>{"VX=VX"});
  // Both lines belong to one undo step, not to one step each.
  ASSERT_EQ(undo_.Transactions.size(), 1u);
}

TEST_F(VZImportEGRTest, FileKindsByExtension) {
  // The last two names show that the extension decides and nothing else: "obx" has no dot, and in
  // "/x.obx/datei" the dot belongs to the directory.
  for (auto [name, kind] : std::initializer_list<std::pair<const char*, const char*>>{
           {"a.obx", "obx"}, {"a.OBX", "obx"}, {"a.oex", "oex"}, {"/x/a.XML", "oex"}, {"a.txt", ""}, {"obx", ""},
           {"/x.obx/datei", ""}})
    EXPECT_EQ(ImportEGRArt(name), kind) << name;
}

TEST_F(VZImportEGRTest, BadFilesAreRefusedInGermanAndLeaveTheDocumentAsItWas) {
  // A line that exists beforehand makes the comparison meaningful: an import that emptied the
  // document would be noticed.
  vz_->InsertTitel("vorher");
  // Removes the step of the title just inserted, so the undo stack must be empty after each
  // refused file.
  undo_.Clear();
  const std::string before = Snapshot(vz_->Transaction(), "v1");
  const std::string order = kt::ReadFile(Data("order.oex"));
  // Replaces the first occurrence. If the text is not in the order file, find returns npos and
  // std::string::replace throws, so a changed data file cannot turn a case into an unmodified
  // order.
  auto replace = [](std::string s, const std::string& a, const std::string& b) { return s.replace(s.find(a), a.size(), b); };
  struct Case {
    const char* why;
    const char* name;
    std::string content;
    const char* message;
    const char* sql;  // run first, when set
  };
  // The statements of the manufacturer case stay in force for the rows behind it; a case that
  // needs VX to be unknown has to stand before it.
  const Case cases[] = {
      {"a basket position with 0 pieces", "null.obx",
       "<oBasket><items><bskArticle><artNr type=\"final\">T1</artNr><quantity count=\"0\"/></bskArticle>"
       "<bskArticle><artNr type=\"final\">T2</artNr></bskArticle></items></oBasket>",
       "Die Position „T1“ hat keine gültige Menge (0 Stück)", nullptr},
      {"an empty basket", "leer.obx", "<oBasket><items/></oBasket>", "Der Warenkorb enthält keine Positionen.", nullptr},
      {"another document type", "ab.xml", replace(order, ">ORDERS<", ">ORDRSP<"),
       "keine OEX-Bestellung (Dokumenttyp „ORDRSP“)", nullptr},
      {"an unknown unit", "m.oex", replace(order, ">C62<", ">MTR<"), "Bestelleinheit „MTR“", nullptr},
      {"a manufacturer code of two suppliers", "zwei.oex", order, "Das Herstellerkürzel „VX“ gehört zu 2",
       "insert into T_ADR_FOS (ID, FOS) values ('f-vx', 'VX')"},
      {"a file that is not there", "", "", "kann nicht geöffnet werden", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.sql) {
      // Links two suppliers to the same code VX, for which own must be of address type 1 like a
      // supplier.
      Exec(tenant_, {c.sql, "update T_ADR set ADR_FOS_ID='f-vx' where ID in ('lief', 'own')",
                     "update T_ADR set ADR_TYP=1 where ID='own'"});
    }
    // The case without a name gets a path to which no file is written.
    const auto file = kt::TempDir() / (*c.name ? c.name : "fehlt.obx");
    if (*c.name) kt::WriteFile(file, c.content);
    try {
      if (ImportEGRArt(file.string()) == "obx")
        ImportOBX(*vz_, file.string(), hooks_);
      else
        ImportOEX(*vz_, file.string(), hooks_);
      // Reached only when the import accepted the bad file.
      ADD_FAILURE();
    } catch (const std::exception& e) {
      // A part of the message is enough, since the full text may contain more, such as the file
      // name.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snapshot(vz_->Transaction(), "v1"), before);
    EXPECT_FALSE(undo_.InTransaction());
    EXPECT_TRUE(undo_.Transactions.empty());
  }
  // None of the refused files asked for a new supplier, not even the orders with the wrong type or
  // unit.
  EXPECT_TRUE(angelegt_.empty());
}

TEST_F(VZImportEGRTest, AFailingLineUndoesTheLinesBeforeIt) {
  const std::string before = Snapshot(vz_->Transaction(), "v1");
  // the database refuses the second article's number (too long)
  const std::string basket = "<oBasket><items><bskArticle><artNr type=\"final\">T1</artNr></bskArticle><bskArticle>"
                             "<artNr type=\"final\">" +
                             std::string(400, 'x') + "</artNr></bskArticle></items></oBasket>";
  const auto file = kt::TempDir() / "lang.obx";
  kt::WriteFile(file, basket);
  // T1 is valid and comes first, so its line is already in when the 400 characters of the second
  // number fail; the equal snapshots show that it was taken out again.
  EXPECT_ANY_THROW(ImportOBX(*vz_, file.string(), hooks_));
  EXPECT_EQ(Snapshot(vz_->Transaction(), "v1"), before);
  EXPECT_FALSE(undo_.InTransaction());
  // The module's loaded list is empty as well, not just the table.
  EXPECT_TRUE(vz_->Zeilen().empty());
}

}  // namespace
