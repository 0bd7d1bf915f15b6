// Conversion on a real tenant: the chain quote -> order -> two delivery
// notes -> invoice (one converted, one appended) -> credit note, step by
// step with lines, their predecessors and the status; refusals; the
// parent/component marks; the graphics going into the target's project.
#include "ArtikelZeilenSupport.h"
#include "OrdersTestSupport.h"
#include "SalesOrdersSlots.h"
#include "UnitDMVZ.h"
#include "UnitDMVorgang.h"
#include "UnitUniqueKeys.h"
#include "SharedSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Each test starts from the quote v1 with five lines: H-1, H-2, and H-3 with its components H-31
// and H-32. The tests put no source id into a TWandelnAuswahl; they bring m_ onto the source with
// Auf first and then convert.
class WandelnTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    // The base goes first because the steps below work on dm_.
    OrdersDbTest::SetUp();
    RegisterUniqueKeyMessages();  // the schema's messages for refused duplicates, as the program's wiring
    ArtikelZeilen(*dm_, dialogs_, "v1", {{"a1", 2}, {"a2", 3}, {"a3", 1}});  // a3: a parts list of two components
    m_ = std::make_unique<TDMVorgang>(*dm_, &dialogs_);
    m_->Init("", "", "", 1);
  }
  void TearDown() override {
    // The module was built on dm_, so it goes before the base tears down.
    m_.reset();
    // The slots outlive a test. A hook left here would keep references to locals of a finished
    // test, such as gerufen in the graphics test.
    SharedSlots().CopyPlanungGrafiken = nullptr;
    db::PlatformDbSlots() = {};
    OrdersDbTest::TearDown();
  }
  // Opens without an id and then moves to the document. EXPECT is used because ASSERT cannot stand
  // in a function that returns a value, so a failed Locate is reported and the test runs on. Every
  // call returns the same m_, so an earlier reference moves along with it.
  TDMVorgang& Auf(const std::string& id) {
    m_->Open("");
    EXPECT_TRUE(m_->Locate(id)) << id;
    return *m_;
  }
  // article numbers of a document's lines, sorted
  std::string Artikel(const std::string& v) {
    // The sort lets a test compare the set of lines whatever their order in the document. An
    // article present twice is listed twice, so a line converted double would show.
    return Q("select list(n, ' ') from (select a.ARTIKELNUMMER_H n from T_VORGANGSZEILEN z join T_ART a on "
             "a.ID=z.ART_ID where z.VORGANG_ID='" + v + "' order by 1)");
  }
  std::string Id(const std::string& nummer) {
    return Q("select ID from T_VORGANG where VORGANGSNUMMER='" + nummer + "'");
  }
  TRecordingDialogs dialogs_;
  std::unique_ptr<TDMVorgang> m_;
};

TEST(WandelnMarken, ParentAndComponentsShareTheirMark) {
  std::vector<TWandelnZeile> z(4);
  z[0].ART_ID = TUID("p");
  z[1].ART_ID = TUID("c1");
  z[1].PARENT = TUID("p");
  z[2].ART_ID = TUID("c2");
  z[2].PARENT = TUID("p");
  z[3].ART_ID = TUID("x");
  z[1].WANDELN = "N";  // a component unticked: parent and sibling follow
  WandelnMarkeAbgleichen(z, 1);
  // Components are tied to their parent by PARENT naming its ART_ID. The last line belongs to no
  // such group and keeps the J it was created with.
  EXPECT_EQ(z[0].WANDELN + z[1].WANDELN + z[2].WANDELN + z[3].WANDELN, "NNNJ");
  z[0].WANDELN = "J";  // the parent ticked again: its components follow
  WandelnMarkeAbgleichen(z, 0);
  EXPECT_EQ(z[0].WANDELN + z[1].WANDELN + z[2].WANDELN + z[3].WANDELN, "JJJJ");
}

TEST(WandelnArten, AnInvoiceOnlyIntoACreditNote) {
  // Walks every integer from vaGutschrift to vaAngebot, so it counts on the kinds lying between
  // these two. An order confirmation may go into each of them, its own kind included.
  for (int ziel = vaGutschrift; ziel <= vaAngebot; ++ziel) {
    EXPECT_EQ(TDMVorgang::WandelnErlaubt(vaRechnung, ziel), ziel == vaGutschrift) << ziel;
    EXPECT_TRUE(TDMVorgang::WandelnErlaubt(vaAuftragsbestaetigung, ziel)) << ziel;
  }
  // 0 is refused as a target kind; the chain below uses the same value in its table to mean
  // appending.
  EXPECT_FALSE(TDMVorgang::WandelnErlaubt(vaAngebot, 0));
}

// Every row builds on the documents the rows before it left, so their order matters. The second
// row takes only H-1 out of AU-1, which leaves four lines for the third, and the fifth appends
// these to the invoice that the fourth made.
TEST_F(WandelnTest, TheChainFromQuoteToCreditNote) {
  struct Schritt {
    const char* quelle;        // number of the source
    const char* ziel;          // number of the new document, or of the one appended to
    int art;                   // kind of a new document (0: append)
    const char* nur;           // only the line of this article (empty: all offered)
    const char* zielArtikel;   // the target's lines afterwards
    int quelleStatus;          // source status afterwards
    const char* quelleArchiv;  // source archive flag afterwards
    const char* quelleOffen;   // lines of the source still offered afterwards
  } schritte[] = {
      {"AN-1", "AU-1", vaBestellungKunde, "", "H-1 H-2 H-3 H-31 H-32", 2, "J", ""},
      {"AU-1", "LS-1", vaLieferschein, "H-1", "H-1", 2, "N", "H-2 H-3 H-31 H-32"},
      {"AU-1", "LS-2", vaLieferschein, "", "H-2 H-3 H-31 H-32", 2, "J", ""},
      {"LS-1", "RE-1", vaRechnung, "", "H-1", 2, "J", ""},
      {"LS-2", "RE-1", 0, "", "H-1 H-2 H-3 H-31 H-32", 2, "J", ""},
      {"RE-1", "GU-1", vaGutschrift, "", "H-1 H-2 H-3 H-31 H-32", 2, "J", ""},
  };
  for (const auto& s : schritte) {
    SCOPED_TRACE(std::string(s.quelle) + " -> " + s.ziel);
    const std::string quelle = Id(s.quelle);
    TDMVorgang& m = Auf(quelle);
    TWandelnAuswahl a;
    a.NeuerVorgang = s.art != 0;
    a.Vorgangsart = s.art;
    a.Vorgangsnummer = s.art ? s.ziel : "";
    // Appending names the target by its id; kind and number then stay 0 and empty, since the
    // target already has its own.
    if (!a.NeuerVorgang) a.ZielVorgangID = TUID(Id(s.ziel));
    a.Datum = TDateTime::ParseDate("03.02.2027");
    a.Zeilen = m.WandelnZeilen(quelle);
    if (*s.nur) {
      a.AlleAuswaehlen = false;
      // H-3 and its components H-31 and H-32 all get N together here, which keeps to the rule that
      // a parts list shares one mark.
      for (auto& z : a.Zeilen) z.WANDELN = z.ARTIKELNUMMER == s.nur ? "J" : "N";
    }
    const std::string ziel = m.WandelnAusfuehren(a).str();
    // For an appended row this also shows that the existing target came back and not a new
    // document.
    EXPECT_EQ(ziel, Id(s.ziel));
    EXPECT_EQ(Artikel(ziel), s.zielArtikel);
    // every line of the target names its source line in the document before
    EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN z where z.VORGANG_ID='" + ziel +
                "' and not exists (select 1 from T_VORGANGSZEILEN q where q.ID=z.ZEILENFOLGE and q.VORGANG_ID<>'" +
                ziel + "')"),
              "0");
    // Status 2 comes with the first converted line, the archive flag only with the last. AU-1
    // reads 2N after LS-1, while four lines are still open, and 2J after LS-2.
    EXPECT_EQ(Q("select VORGANGSSTATUS || ARCHIV from T_VORGANG where ID='" + quelle + "'"),
              std::to_string(s.quelleStatus) + s.quelleArchiv);
    if (s.art) {
      // A new document starts with status 1 and unarchived. The date went in day first as
      // 03.02.2027 and must come back as 2027-02-03, not as the second of March.
      EXPECT_EQ(Q("select VORGANGSART || ' ' || VORGANGSSTATUS || ARCHIV || ' ' || DATUM from T_VORGANG where ID='" +
                  ziel + "'"),
                std::to_string(s.art) + " 1N 2027-02-03");
      EXPECT_NE(Q("select KUNDEN_ID from T_VORGANG where ID='" + ziel + "'"),
                Q("select KUNDEN_ID from T_VORGANG where ID='" + quelle + "'"))
          << "the target has its own address copy";
    }
    std::string offen;
    // Not sorted, unlike Artikel: the expected text also fixes the order in which the lines are
    // offered.
    for (const auto& z : m.WandelnZeilen(quelle)) offen += (offen.empty() ? "" : " ") + z.ARTIKELNUMMER;
    EXPECT_EQ(offen, s.quelleOffen);
  }
  // One entry for each of the six rows, so appending is logged like a new document.
  EXPECT_EQ(Q("select count(*) from T_PROJ_LOG where AKTION='Vorgang - gewandelt'"), "6");
}

TEST_F(WandelnTest, RefusalsLeaveNothingBehind) {
  TWandelnAuswahl a;
  a.Vorgangsart = vaBestellungKunde;
  a.Vorgangsnummer = "AU-1";
  a.Zeilen = Auf("v1").WandelnZeilen("v1");
  // Kept from before the conversion, because WandelnZeilen no longer offers these lines
  // afterwards. A later case hands them in again, as a selection gone stale would.
  const auto alt = a.Zeilen;
  m_->WandelnAusfuehren(a);
  const std::string auftrag = Id("AU-1");

  // A snapshot of the number of documents and lines and of every status and archive flag. A
  // refused try that left a row behind or marked its source would change it.
  const auto zaehlen = [&] {
    return Q("select count(*) from T_VORGANG") + "/" + Q("select count(*) from T_VORGANGSZEILEN") + "/" +
           Q("select list(VORGANGSSTATUS || ARCHIV) from T_VORGANG");
  };
  // an invoice made from the order, to be converted into an order
  {
    TWandelnAuswahl r;
    r.Vorgangsart = vaRechnung;
    r.Vorgangsnummer = "RE-1";
    r.Zeilen = Auf(auftrag).WandelnZeilen(auftrag);
    // One line is held back so that the order stays open. The cases that use it as source then
    // meet their own refusal and not the one for a completely converted document.
    r.Zeilen[0].WANDELN = "N";
    m_->WandelnAusfuehren(r);
  }
  const std::string rechnung = Id("RE-1");
  struct {
    const char* fall;
    std::string quelle;
    // Changes a selection that would otherwise make the delivery note LS-9. A null one marks the
    // last case, which has to stay last because it uses up the rest of the order.
    std::function<void(TWandelnAuswahl&)> wahl;
    const char* meldung;
  } faelle[] = {
      {"invoice into an order", rechnung,
       [](TWandelnAuswahl& w) {
         w.Vorgangsart = vaBestellungKunde;
         w.Vorgangsnummer = "AU-9";
       },
       "Eine Rechnung kann nur in eine Gutschrift gewandelt werden."},
      {"invoice appended to an order", rechnung,
       [&](TWandelnAuswahl& w) {
         w.NeuerVorgang = false;
         w.ZielVorgangID = TUID(auftrag);
       },
       "Eine Rechnung kann nur in eine Gutschrift gewandelt werden."},
      {"lines already converted", "v1",
       [&](TWandelnAuswahl& w) {
         w.Vorgangsart = vaAuftragsbestaetigung;
         w.Vorgangsnummer = "AB-9";
         // v1 is completely converted, like the order in the last case. What leads to this message
         // is that old lines are handed in, while the last case has none left to offer.
         w.Zeilen = alt;
       },
       "Mindestens eine Vorgangszeile wurde bereits in einen anderen Vorgang gewandelt."},
      {"number taken", auftrag,
       [](TWandelnAuswahl& w) {
         w.Vorgangsart = vaLieferschein;
         // RE-1 belongs to an invoice and is still refused for a delivery note: a number counts as
         // taken across the kinds.
         w.Vorgangsnummer = "RE-1";
       },
       "Vorgangsnummer bereits vorhanden."},
      {"no number", auftrag, [](TWandelnAuswahl& w) { w.Vorgangsnummer = " "; },
       "Die Eingabe darf nicht leer sein!"},
      {"a completely converted order", auftrag, nullptr,
       "Dieser Vorgang wurde bereits in einen anderen Vorgang gewandelt."},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    if (!f.wahl) {  // the rest of the order into a delivery note first
      TWandelnAuswahl r;
      r.Vorgangsart = vaLieferschein;
      r.Vorgangsnummer = "LS-1";
      r.Zeilen = Auf(auftrag).WandelnZeilen(auftrag);
      m_->WandelnAusfuehren(r);
    }
    // Taken after the preparing conversion above, so that only the refused try is measured.
    const std::string vorher = zaehlen();
    TWandelnAuswahl w;
    w.Vorgangsart = vaLieferschein;
    w.Vorgangsnummer = "LS-9";
    w.Zeilen = Auf(f.quelle).WandelnZeilen(f.quelle);
    if (f.wahl) f.wahl(w);
    try {
      m_->WandelnAusfuehren(w);
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& e) {
      // Looks for the message inside the text, so wording around it does not matter.
      EXPECT_NE(std::string(e.what()).find(f.meldung), std::string::npos) << e.what();
    }
    EXPECT_EQ(zaehlen(), vorher);
  }
}

TEST_F(WandelnTest, TheHeadsConditionsGoWithANewDocumentOnly) {
  Exec(tenant_, {"insert into T_KONDITIONEN (ID, PROZ_VK) values ('kd1', 5)",
                 "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID, VISIBLE) values ('vk1', "
                 "'v1', 'lief', 'kd1', 'J')"});
  // Gives one entry per condition row: address, visibility, percentage, and whether the row still
  // points at kd1 (alt) or at a condition of its own (eigen). A second row would lengthen the list
  // and fail the comparison.
  const auto kondition = [&](const std::string& v) {
    return Q("select list(trim(k.ADR_ID) || ' ' || k.VISIBLE || ' ' || cast(c.PROZ_VK as integer) || ' ' || iif(c.ID = 'kd1', 'alt', "
             "'eigen')) from T_VORGANG_KONDITIONEN k join T_KONDITIONEN c on c.ID=k.KONDITION_ID where "
             "k.VORGANG_ID='" + v + "'");
  };
  TWandelnAuswahl a;
  a.Vorgangsart = vaBestellungKunde;
  a.Vorgangsnummer = "AU-1";
  a.Zeilen = Auf("v1").WandelnZeilen("v1");
  a.AlleAuswaehlen = false;
  // Only H-1 goes now, so that v1 still has lines for the append further down.
  for (auto& z : a.Zeilen) z.WANDELN = z.ARTIKELNUMMER == "H-1" ? "J" : "N";
  const std::string auftrag = m_->WandelnAusfuehren(a).str();
  EXPECT_EQ(kondition(auftrag), "lief J 5 eigen");
  // the rest appended: the target keeps its own conditions, no second row
  TWandelnAuswahl r;
  r.NeuerVorgang = false;
  r.ZielVorgangID = TUID(auftrag);
  r.Zeilen = Auf("v1").WandelnZeilen("v1");
  m_->WandelnAusfuehren(r);
  EXPECT_EQ(kondition(auftrag), "lief J 5 eigen");
  // The source still points at kd1, so the new document got a copy and the row was not moved.
  EXPECT_EQ(kondition("v1"), "lief J 5 alt");
}

TEST_F(WandelnTest, GraphicsGoIntoTheTargetDocumentsProject) {
  Exec(tenant_, {"update T_VORGANGSZEILEN z set GRAFIK_ID=7 where exists (select 1 from T_ART a where a.ID=z.ART_ID "
                 "and a.ARTIKELNUMMER_H='H-2')",
                 "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, KUNDEN_ID, BEARBEITER_ID, ARCHIV) values ('p2', "
                 "'P-2', 'ANDERS', 'kunde', 'k-anna', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                 "ARCHIV) values ('v9', 'p2', 'kunde', 'k-anna', -3, 'AU-9', 'N')"});
  std::string gerufen;
  SharedSlots().CopyPlanungGrafiken = [&](const std::string& qv, const std::string& qp, const std::string& zv,
                                          const std::string& zp, const std::vector<std::int32_t>& ids,
                                          db::TTransaction&) {
    gerufen = qv + " " + qp + " -> " + zv + " " + zp + " " + std::to_string(ids.size());
    // One new id for the one asked for; only the line of H-2 carries a graphic.
    return std::vector<std::int32_t>{70};
  };
  TWandelnAuswahl a;
  a.NeuerVorgang = false;
  a.ZielVorgangID = TUID("v9");
  a.Zeilen = Auf("v1").WandelnZeilen("v1");
  m_->WandelnAusfuehren(a);
  // Source document and project, then target document and project, then the number of graphics. v9
  // lies in p2, so the target's project must be passed and not the source's p1.
  EXPECT_EQ(gerufen, "v1 p1 -> v9 p2 1");
  EXPECT_EQ(Q("select list(GRAFIK_ID) from T_VORGANGSZEILEN where VORGANG_ID='v9' and GRAFIK_ID is not null"), "70");
  // The source line keeps its own graphic.
  EXPECT_EQ(Q("select GRAFIK_ID from T_VORGANGSZEILEN where VORGANG_ID='v1' and GRAFIK_ID is not null"), "7");
}

TEST_F(WandelnTest, ALineWhoseGraphicWasNotCopiedLosesItInsteadOfPointingAtGraphicZero) {
  Exec(tenant_, {"update T_VORGANGSZEILEN z set GRAFIK_ID=7 where exists (select 1 from T_ART a where a.ID=z.ART_ID "
                 "and a.ARTIKELNUMMER_H='H-2')",
                 "update T_VORGANGSZEILEN z set GRAFIK_ID=8 where exists (select 1 from T_ART a where a.ID=z.ART_ID "
                 "and a.ARTIKELNUMMER_H='H-1')",
                 "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                 "ARCHIV) values ('v9', 'p1', 'kunde', 'k-anna', -3, 'AU-9', 'N')"});
  // the planning part answers 0 for a graphic its source planning does not hold
  SharedSlots().CopyPlanungGrafiken = [](const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::vector<std::int32_t>& ids,
                                         db::TTransaction&) {
    std::vector<std::int32_t> neu;
    // Answers by id and not by position, so the test does not depend on the order of the ids: 7
    // becomes 70 and 8 becomes 0.
    for (std::int32_t id : ids) neu.push_back(id == 7 ? 70 : 0);
    return neu;
  };
  TWandelnAuswahl a;
  a.NeuerVorgang = false;
  a.ZielVorgangID = TUID("v9");
  a.Zeilen = Auf("v1").WandelnZeilen("v1");
  m_->WandelnAusfuehren(a);
  // A stored 0 is not null and would appear in this list beside the 70.
  EXPECT_EQ(Q("select list(GRAFIK_ID) from T_VORGANGSZEILEN where VORGANG_ID='v9' and GRAFIK_ID is not null"), "70");
  // The line of H-1 itself has still arrived; only its graphic is gone.
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN z join T_ART a on a.ID=z.ART_ID where z.VORGANG_ID='v9' and "
              "a.ARTIKELNUMMER_H='H-1' and z.GRAFIK_ID is null"),
            "1");
}

}  // namespace
