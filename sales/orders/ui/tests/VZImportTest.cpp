// The line import on a real tenant: the wizard's rows, main lines with
// their sub-articles, the graphics paired with the new main lines, an empty
// source and a cancelled wizard.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

#include "ArtikelZeilenSupport.h"
#include "SalesOrdersSlots.h"
#include "Translation.h"
#include "UiTestSupport.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitFormPlausiPruefung.h"
#include "UnitVZImportWizzard.h"
#include "SharedSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Tests the import of one document's lines into another on a real database, with a lambda acting
// as the user in the wizard. SetUp fills the source v1 with four lines, puts graphic ids on three
// of them and leaves the target v2 and the second source v3 empty. The imported lines live in the
// open transaction of vz_, so the tests read them through that transaction, while Q shows just
// what has been committed. The shared slot CopyPlanungGrafiken stands in for the planning part.
class VZImportTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    ArtikelZeilen(*dm_, dialogs_, "v1", {{"a1", 2}, {"a3", 1}});  // a3: a parts list with two component lines
    // graphics: 11 on the table, 31 and 32 on the components of the set
    Exec(tenant_,
         {"update T_VORGANGSZEILEN z set GRAFIK_ID=11 where exists (select 1 from T_ART a where a.ID=z.ART_ID and "
          "a.ARTIKELNUMMER_H='H-1')",
          "update T_VORGANGSZEILEN z set GRAFIK_ID=31 where exists (select 1 from T_ART a where a.ID=z.ART_ID and "
          "a.ARTIKELNUMMER_H='H-31')",
          "update T_VORGANGSZEILEN z set GRAFIK_ID=32 where exists (select 1 from T_ART a where a.ID=z.ART_ID and "
          "a.ARTIKELNUMMER_H='H-32')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) values "
          "('v2', 'p1', 'kunde', -1, 'AN-2', 'ZIEL', 'N')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) values "
          "('v3', 'p1', 'kunde', -1, 'AN-3', 'LEER', 'N')"});
    vz_ = std::make_unique<TDMVZ>(*dm_, &dialogs_);
    vz_->Init("v2", nullptr);
    vz_->Open();
  }
  void TearDown() override {
    // vz_ was built on *dm_, so it has to go before the base class takes the fixture down.
    vz_.reset();
    // A test's lambda may hold references to its local variables; left in the shared slot, it
    // could be called after they are gone.
    SharedSlots().CopyPlanungGrafiken = nullptr;
    OrdersDbTest::TearDown();
  }
  // Reads in the caller's transaction, so uncommitted lines count too. The numbers are sorted as
  // text, not by line position, so the result shows which lines exist, not their order.
  std::string Artikel(db::TTransaction& t, const std::string& v) {
    db::TStatement st(&t, "select list(n, ' ') from (select a.ARTIKELNUMMER_H n from T_VORGANGSZEILEN z join T_ART a "
                          "on a.ID=z.ART_ID where z.VORGANG_ID=? order by 1)");
    st.Param(0).SetString(v);
    return st.Open() ? FeldText(st.Field(0)) : std::string();
  }
  TRecordingDialogs dialogs_;
  std::unique_ptr<TDMVZ> vz_;
};

TEST_F(VZImportTest, LinesFromASourceWithoutPlanningKeepNoForeignGraphic) {
  // the planning part copied nothing: the source has no stored planning
  SharedSlots().CopyPlanungGrafiken = [](const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::vector<std::int32_t>&,
                                         db::TTransaction&) { return std::vector<std::int32_t>{}; };
  const bool ok = ImportVorgangszeilen(*dm_, *vz_, nullptr, [](QDialog& d) {
    auto& w = dynamic_cast<TFormVorgangZuVorgangImportWizzard&>(d);
    w.LadeZeilen("v1");
    w.BitBtn2->click();
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ok);
  // count(*) takes every line, count(GRAFIK_ID) just those whose graphic is not null, so one query
  // shows that lines arrived and that none kept a graphic.
  db::TStatement st(&vz_->Transaction(), "select count(*), count(GRAFIK_ID) from T_VORGANGSZEILEN where VORGANG_ID='v2'");
  ASSERT_TRUE(st.Open());
  EXPECT_NE(FeldText(st.Field(0)), "0");
  EXPECT_EQ(FeldText(st.Field(1)), "0") << "graphic ids 11, 31, 32 belong to the source's planning only";
}

TEST_F(VZImportTest, ChosenLinesWithTheirSubArticlesAndTheGraphicsPairedWithTheNewMainLine) {
  std::string gerufen;
  SharedSlots().CopyPlanungGrafiken = [&](const std::string& qv, const std::string& qp, const std::string& zv,
                                          const std::string& zp, const std::vector<std::int32_t>& ids,
                                          db::TTransaction&) {
    gerufen = qv + " " + qp + " -> " + zv + " " + zp;
    std::vector<std::int32_t> neu;
    // Adding 100 keeps the new ids apart from the source's and in the same order: 11, 31, 32
    // become 111, 131, 132, the list checked at the end.
    for (auto id : ids) neu.push_back(id + 100);
    return neu;
  };
  // Shows that the lambda ran at all; without it, the checks inside could be skipped unnoticed.
  bool gelaufen = false;
  const bool ok = ImportVorgangszeilen(
      *dm_, *vz_, nullptr,
      [&](QDialog& d) {
        auto& w = dynamic_cast<TFormVorgangZuVorgangImportWizzard&>(d);
        w.LadeZeilen("v1");
        // One row for the article a1, then the set a3 and its two components.
        EXPECT_EQ(w.Grid->rowCount(), 4);
        // unticking a component unticks its set; the table stays
        w.CheckAlle->setChecked(false);
        for (int r = 0; r < int(w.Zeilen.size()); ++r)
          if (w.Zeilen[std::size_t(r)].ARTIKELNUMMER == "H-31") w.SetMarke(r, false);
        std::string marken;
        for (const auto& z : w.Zeilen) marken += z.ARTIKELNUMMER + "=" + z.WANDELN + " ";
        // Just H-31 was unticked, yet its set H-3 and its sibling H-32 show N as well, while H-1,
        // which belongs to no set, keeps J.
        EXPECT_EQ(marken, "H-1=J H-3=N H-31=N H-32=N ");
        w.resize(900, 560);
        w.BitBtn2->click();
        Screenshot(w, "vz-import-de");
        // ticked again through the set: the whole set comes along
        for (int r = 0; r < int(w.Zeilen.size()); ++r)
          if (w.Zeilen[std::size_t(r)].ARTIKELNUMMER == "H-3") w.SetMarke(r, true);
        gelaufen = true;
        return int(QDialog::Accepted);
      });
  ASSERT_TRUE(gelaufen);
  EXPECT_TRUE(ok);
  EXPECT_EQ(gerufen, "v1 p1 -> v2 p1");
  EXPECT_EQ(Artikel(vz_->Transaction(), "v2"), "H-1 H-3 H-31 H-32");
  // the table's graphic follows its new line, its components' graphics follow theirs
  db::TStatement st(&vz_->Transaction(), "select list(GRAFIK_ID) from (select z.GRAFIK_ID from T_VORGANGSZEILEN z "
                                         "where z.VORGANG_ID='v2' and z.GRAFIK_ID is not null order by 1)");
  ASSERT_TRUE(st.Open());
  EXPECT_EQ(FeldText(st.Field(0)), "111,131,132");
  // nothing is committed: the document's save decides
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v2'"), "0");
}

TEST_F(VZImportTest, PairsOfTheCopy) {
  auto zeilen = VZImportZeilen(*dm_, "v1");
  ASSERT_EQ(zeilen.size(), 4u);
  EXPECT_EQ(zeilen[0].KURZTEXT, "Tisch");  // the description's first line stands in for an empty short text
  const TVZImportErgebnis r = VZImportieren(*vz_, zeilen);
  // Four lines go in, two new ids come out: NeueZeilen lists the main lines H-1 and H-3, while the
  // components come along with their set.
  ASSERT_EQ(r.NeueZeilen.size(), 2u);
  EXPECT_EQ(r.AlteGrafikIDs, (TIntegerDynArray{11, 31, 32}));
  ASSERT_EQ(r.Paare.size(), 3u);
  // The pairs follow the order of AlteGrafikIDs: 11 sits on the table, 31 and 32 on components of
  // the set, so the last two pairs share one VZID.
  EXPECT_EQ(r.Paare[0].VZID, r.NeueZeilen[0]);
  EXPECT_EQ(r.Paare[1].VZID, r.NeueZeilen[1]);  // a component's graphic goes with the new set line
  EXPECT_EQ(r.Paare[2].VZID, r.NeueZeilen[1]);
}

// The result tells whether the wizard was accepted, not whether lines were copied: accepting the
// empty v3 gives true, rejecting the loaded v1 gives false.
TEST_F(VZImportTest, AnEmptySourceCopiesNothingAndCancellingNeither) {
  EXPECT_TRUE(ImportVorgangszeilen(*dm_, *vz_, nullptr, [](QDialog& d) {
    auto& w = dynamic_cast<TFormVorgangZuVorgangImportWizzard&>(d);
    w.LadeZeilen("v3");
    EXPECT_EQ(w.Grid->rowCount(), 0);
    return int(QDialog::Accepted);
  }));
  EXPECT_FALSE(ImportVorgangszeilen(*dm_, *vz_, nullptr, [](QDialog& d) {
    dynamic_cast<TFormVorgangZuVorgangImportWizzard&>(d).LadeZeilen("v1");
    return int(QDialog::Rejected);
  }));
  EXPECT_EQ(Artikel(vz_->Transaction(), "v2"), "");
}

// The editor's configuration check runs on the configuration each line stores.
TEST_F(VZImportTest, TheCheckOfTheDocumentsArticles) {
  TDMVZ vz(*dm_, &dialogs_);
  vz.Init("v1", nullptr);
  vz.Open();
  vz.InsertArtikel("a1", 1, false);
  vz.InsertArtikel("a2", 1, false);
  // Stored here, so that the updates run by Exec find the lines' own article copies, the rows of
  // T_ART with a VORGANGZEILE_ID.
  vz.Close(true);
  Exec(tenant_, {"update T_ART a set COMQVO_HERST_ID='HM', COMQVO_REINIT='FARBE=rot;\"Farbe rot\";x' where "
                 "a.ARTIKELNUMMER_H='H-1' and a.VORGANGZEILE_ID is not null",
                 "update T_ART a set COMQVO_HERST_ID='HM', COMQVO_REINIT='FARBE=blau;\"Farbe blau\";x' where "
                 "a.ARTIKELNUMMER_H='H-2' and a.VORGANGZEILE_ID is not null and a.ID = (select max(b.ID) from T_ART b "
                 "where b.ARTIKELNUMMER_H='H-2' and b.VORGANGZEILE_ID is not null)"});
  vz.Open();
  TFormPlausiPruefung* f = PlausiPruefen(vz, nullptr);
  ASSERT_NE(f, nullptr);
  std::vector<std::string> zeilen;
  // Flattens a row to its five cells, each followed by a bar; a missing item counts as empty, so
  // the empty row reads as five bars.
  for (int r = 0; r < f->ListView1->rowCount(); ++r) {
    std::string z;
    for (int c = 0; c < 5; ++c) z += (f->ListView1->item(r, c) ? f->ListView1->item(r, c)->text().toStdString() : "") + "|";
    zeilen.push_back(z);
  }
  // the differing pair first, then an empty row, then the lines without a stored configuration
  ASSERT_GE(zeilen.size(), 3u);
  EXPECT_NE(zeilen[0].find("H-1|"), std::string::npos) << zeilen[0];
  EXPECT_NE(zeilen[0].find("|Farbe blau|"), std::string::npos) << zeilen[0];
  EXPECT_EQ(zeilen[1], "|||||");
  for (std::size_t i = 2; i < zeilen.size(); ++i)
    EXPECT_NE(zeilen[i].find("Artikel konnte nicht geprüft werden"), std::string::npos) << zeilen[i];
  // a second check refills the one window
  EXPECT_EQ(PlausiPruefen(vz, nullptr), f);
  // The window outlives a call, as the second check got the same one, so the test closes it
  // itself.
  ClosePlausiPruefung();
}

// The wizard is built and destroyed inside the body, while the English catalogue is on.
TEST_F(VZImportTest, EnglishWizard) {
  InEnglish([&] {
    TFormVorgangZuVorgangImportWizzard w(*dm_, "v2");
    EXPECT_EQ(w.windowTitle().toStdString(), "Line import");
    w.LadeZeilen("v1");
    w.BitBtn2->click();
    Screenshot(w, "vz-import-en");
  });
}

}  // namespace
