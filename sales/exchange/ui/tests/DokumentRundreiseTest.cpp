// A quote written through the document list's "Export" and through the
// planning-only editor's save, with the program's real order exchange
// writer, and read back with its real importer: the document that comes
// back is the one that went out (head, lines, texts, conditions, planning,
// VAT discounts).
#include <gtest/gtest.h>

#include <QApplication>

#include "ExchangeTestSupport.h"
#include "ExchangeWindows.h"
#include "SalesExchangeSlots.h"
#include "SalesOrdersSlots.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitVorgangListe.h"

namespace kelmoria {
namespace {

using testsupport::Exec;
using testsupport::QueryRows;
using testsupport::TRecordingExportDialogs;
using TAntwort = TVorgangExportDialogs::TAntwort;

class DokumentRundreiseTest : public testsupport::ExchangeDbTest {
 protected:
  void SetUp() override {
    ExchangeDbTest::SetUp();
    // the document conditions of its articles' suppliers, as storing the lines makes them
    Exec(tenant_, {"execute procedure P_INSERT_PV_KONDITIONEN('p1', 'v1', 'lief3')",
                   "execute procedure P_INSERT_PV_KONDITIONEN('p1', 'v1', 'lief4')"});
    DMMain = dm_.get();
    RegisterExchangeWindows();
    RegisterPlanungsdateien();
  }
  void TearDown() override {
    DMMain = nullptr;
    SalesExchangeSlots() = {};
    SalesOrdersSlots().PlanungsdateiSchreiben = nullptr;
    SalesOrdersSlots().PlanungsdateiLesen = nullptr;
    VorgangTabellenImport() = {};
    SharedSlots().Export = nullptr;
    ExchangeDbTest::TearDown();
  }
  // The document as its user sees it, without the keys the import may draw
  // afresh, and without the editing lock (an import never takes it along);
  // an empty text reads back as empty, not as none.
  std::vector<std::string> Dokument(const std::string& id) {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    std::vector<std::string> all;
    const std::string v = "'" + id + "'";
    const std::string queries[] = {
        "select v.VORGANGSART, v.VORGANGSNUMMER, v.MATCHCODE, v.TITEL, v.BESCHREIBUNG, v.PROJ_ID, v.DATUM, "
        "v.LIEFERTERMIN, v.VORGANGSSTATUS, v.ARCHIV, vt.TEXT, nt.TEXT, a.ADRESSNUMMER, a.MATCHCODE "
        "from T_VORGANG v left join T_TXT vt on vt.ID = v.VORTEXT left join T_TXT nt on nt.ID = v.NACHTEXT "
        "left join T_ADR a on a.ID = v.KUNDEN_ID where v.ID = " + v,
        "select vz.TYP, vz.MENGE, vz.RABATT, vz.P_POS_ORDER, vz.P_POS, vz.GRAFIK_ID, vz.O_RAUM, a.ARTIKELNUMMER_E, "
        "a.KURZTEXT, coalesce(a.TEXT_STAMM, ''), a.PREIS_LISTE, a.PREIS_VK, a.PROZ_MWST, coalesce(a.COMQVO_REINIT, ''), "
        "t.KURZTEXT, t.TEXT "
        "from T_VORGANGSZEILEN vz left join T_ART a on a.VORGANGZEILE_ID = vz.ID left join T_TXT t on t.ID = "
        "vz.TXT_NR where vz.VORGANG_ID = " + v + " order by vz.P_POS_ORDER",
        "select KURZTEXT, TEXT from T_TXT where VORGANG_ID = " + v + " order by KURZTEXT",
        "select vk.ADR_ID, vk.VISIBLE, k.PROZ_EK, k.PROZ_VK from T_VORGANG_KONDITIONEN vk join T_KONDITIONEN k on "
        "k.ID = vk.KONDITION_ID where vk.VORGANG_ID = " + v + " order by vk.ADR_ID",
        "select MATCHCODE, TITEL, PLANUNG_BIN, JPG2D, \"VERSION\" from T_PLANUNGEN where VORGANG_ID = " + v,
        "select MWST, RABATT from T_VORGANG_MWST where VORGANG_ID = " + v + " order by MWST",
        "select NOTIZ from T_NOTIZEN where VORGANG_ID = " + v};
    for (const std::string& q : queries)
      for (const std::string& r : QueryRows(t, q)) all.push_back(r);
    t.Commit();
    return all;
  }
  // Reads the file back over the document it came from (the replace question answered Yes).
  TUID Reimport(const std::string& file) {
    TRecordingExportDialogs d;
    d.Replaces = {TAntwort::Ja};
    d.Confirms = {true};
    TDMVorgangExport ex(&d);
    const TUID id = ex.ImportVorgangFromFile(dm_->IBDatabase1, file, ExchangeDateiKomprimiert(file));
    EXPECT_TRUE(d.Errors.empty()) << d.Errors.front();
    return id;
  }
};

TEST_F(DokumentRundreiseTest, ListAndEditorExportReimportAsTheSameDocument) {
  const std::vector<std::string> vorher = Dokument("v1");
  ASSERT_GE(vorher.size(), 10u);
  struct Fall {
    const char* name;
    const char* datei;
    bool komprimiert;
  } faelle[] = {{"list, compressed", "liste.qvo", true}, {"list, plain XML", "liste.xml", false},
                {"editor", "editor.qvos", true}};
  for (const Fall& c : faelle) {
    SCOPED_TRACE(c.name);
    std::string geschrieben;
    if (std::string(c.name) == "editor") {
      geschrieben = File(c.datei);
      // the planning-only editor's save writes its working document through this slot
      ASSERT_TRUE(SalesOrdersSlots().PlanungsdateiSchreiben);
      SalesOrdersSlots().PlanungsdateiSchreiben("v1", geschrieben);
    } else {
      TFrameVorgangsliste f(*dm_);
      f.Ask = [](const QString& text, unsigned) -> int {
        ADD_FAILURE() << text.toStdString();
        return mrOk;
      };
      f.Init("", 2, "");
      ASSERT_EQ(f.DM->Current()->ID, TUID("v1"));
      ASSERT_TRUE(f.A_Export->isEnabled());
      f.ExportDateiname = [&] { return File(c.datei); };
      f.A_Export->trigger();
      // ".qvo" is written as ".qvos"
      geschrieben = File(c.komprimiert ? "liste.qvos" : c.datei);
    }
    const std::string inhalt = kelmoria::testing::ReadFile(geschrieben);
    EXPECT_EQ(inhalt.rfind("BZh", 0) == 0, c.komprimiert);
    if (!c.komprimiert) EXPECT_NE(inhalt.find("<T_VORGANGSZEILEN"), std::string::npos) << "plain XML with the lines";
    ASSERT_EQ(Reimport(geschrieben), TUID("v1"));
    EXPECT_EQ(Dokument("v1"), vorher);
  }
}

// Only quotes go out: the list offers the export for them alone, and only
// when the order exchange is built in.
TEST_F(DokumentRundreiseTest, TheExportIsOfferedForQuotesWithTheExchangeOnly) {
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) "
                 "values ('v9', 'p1', 'kunde', -2, 'AB-9', 'AUFTRAG', 'N')"});
  TFrameVorgangsliste f(*dm_);
  f.Init("", 2, "");
  for (const auto& [nummer, offen] : {std::pair{"AN-1", true}, std::pair{"AB-9", false}}) {
    f.SetSuchtext(QString::fromLatin1(nummer));
    ASSERT_EQ(f.DM->Current()->VORGANGSNUMMER, nummer);
    EXPECT_EQ(f.A_Export->isEnabled(), offen) << nummer;
  }
  SalesExchangeSlots().VorgangExportieren = nullptr;
  f.SetSuchtext(QStringLiteral("AN-1"));
  f.UpdateActions();
  EXPECT_FALSE(f.A_Export->isEnabled());
}

}  // namespace
}  // namespace kelmoria
