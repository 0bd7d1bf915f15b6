// Document lines on a real tenant: prices, line totals, VAT rows and
// totals of the database against the sums of the loaded lines, the
// discount/price exchange, the additional VAT discount, insert positions,
// moving, bad input and the planner-article operations.
#include "OrdersTestSupport.h"
#include "Undo.h"
#include "TextCodec.h"
#include "UnitDMVZ.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Drives the line module on document v1 through inserting, editing, moving and saving, and
// compares the loaded lines, VAT rows and totals with figures worked out in the tests. The module
// works in a transaction of its own: its loaded lists show a change after a reload or Post,
// whereas Q sees it only once A_ZwischenspeichernExecute or Close has saved it. Many tests
// therefore reload before they look at lines and save before they query. Dialogs are replaced by
// dialogs_, which supplies prepared answers and records errors. The fixture opens an empty
// document without an undo stack.
class VZTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    vz_ = std::make_unique<TDMVZ>(*dm_, &dialogs_);
    vz_->Init("v1", nullptr);
    vz_->Open();
  }
  // The module goes before the base fixture, since it was built on dm_.
  void TearDown() override {
    vz_.reset();
    OrdersDbTest::TearDown();
  }
  // Returns a reference into the loaded list, so it has to be fetched anew after a reload. An
  // unknown ID throws, which ends the test with a clear message.
  const TVZZeile& Line(const std::string& id) {
    for (const auto& z : vz_->Zeilen())
      if (z.ID == id) return z;
    throw std::runtime_error("no line " + id);
  }
  // Each ID is followed by a blank, including the last one; expected strings need that trailing
  // blank as well.
  std::string Order() {
    std::string s;
    for (const auto& z : vz_->Zeilen()) s += std::string(z.ID) + " ";
    return s;
  }
  // A catalogue article with list price 200 and no currency; tests change single fields for their
  // case.
  TFOSArtikel Fos(const std::string& nr) {
    TFOSArtikel a;
    a.Artikelnummer = nr;
    a.HerstID = "abc";
    a.Listenpreis = Currency(200);
    a.Kurztext = "Schrank";
    return a;
  }
  TRecordingDialogs dialogs_;
  std::unique_ptr<TDMVZ> vz_;
};

TEST_F(VZTest, QuoteTotalsOfTheDatabaseEqualTheSumsOfTheLines) {
  const TUID l1 = vz_->InsertArtikel("a1", 2, false);
  const TUID l2 = vz_->InsertArtikel("a2", 3, false);
  vz_->InsertMemo("{\\rtf1 Zeile eins\\par Zeile zwei}");
  const TUID alt = vz_->InsertArtikel("a1", 1, false);
  const TUID sum = vz_->InsertSumme("Summe");
  vz_->InsertTitel("Titel");
  const TUID set = vz_->InsertArtikel("a3", 1, false);
  // Turns the second a1 line into an alternative, which takes it out of subtotal and totals.
  vz_->SetAlternativ({alt}, true, false, "");
  // An empty ID reloads without asking for a particular line; without the reload the loaded list
  // would lack the effect of the calls above.
  vz_->ReloadLocate("");

  // prices of the article copies and the line kinds
  EXPECT_EQ(Line(l1).VKPREIS, Currency(100));
  EXPECT_EQ(Line(l1).GESAMTPREIS, Currency(200));
  EXPECT_EQ(Line(l2).GESAMTPREIS, Currency::FromString("149.97"));
  EXPECT_FALSE(Line(alt).GESAMTPREIS) << "alternative lines show no total";
  EXPECT_EQ(Line(sum).GESAMTPREIS, Currency::FromString("349.97")) << "subtotal of the counted lines above";
  // the parts list: the sum of its sub-articles' base prices, each times its
  // count (10 × 2 + 20), the sub-articles on lines of their own behind it,
  // quantities multiplied
  EXPECT_EQ(Line(set).VKPREIS, Currency(40));
  // Seven inserts and two sub-articles that the parts list brings along: the set is at index 6,
  // its parts at 7 and 8.
  ASSERT_EQ(vz_->Zeilen().size(), 9u);
  EXPECT_EQ(vz_->Zeilen()[6].ID, set);
  EXPECT_EQ(vz_->Zeilen()[7].MENGE, 2);
  EXPECT_EQ(vz_->Zeilen()[7].POSITION, "4.1");
  EXPECT_EQ(Line(l1).POSITION, "1");
  EXPECT_EQ(vz_->Zeilen()[2].TXT_ZEILE1, "Zeile eins");
  EXPECT_EQ(vz_->Zeilen()[2].TXT_ZEILE2, "Zeile zwei");

  // the sums over the loaded lines: counted article lines, no sub-articles
  Currency netto, erloes;
  // Expected net amount per VAT rate, keyed by the rate as text.
  std::map<std::string, Currency> proRate;
  // The alternative drops out because it has no GESAMTPREIS, and sub-articles because PARENT is
  // set, as their value is already in the set's price. What remains is 200 + 149.97 + 40 = 389.97.
  for (const auto& z : vz_->Zeilen())
    if (z.TYP == 0 && z.PARENT.empty() && z.GESAMTPREIS) {
      netto += *z.GESAMTPREIS;
      erloes += *z.GESAMTERLOES;
    }
  proRate["19"] = Currency(200) + Currency(40);
  proRate["7"] = Currency::FromString("149.97");
  const auto& g = vz_->Gesamtwerte();
  EXPECT_EQ(g.GESAMTPREIS_NETTO, netto);
  EXPECT_EQ(g.GESAMTPREIS_ERLOES, erloes);
  ASSERT_EQ(vz_->Mwst().size(), 2u);
  Currency brutto;
  for (const auto& m : vz_->Mwst()) {
    // A rate that is not in the map yields zero, so an unexpected VAT row fails the comparison.
    const Currency n = proRate[m.MWST.ToString()];
    EXPECT_EQ(m.GESAMTNETTO, n);
    // Rounded per rate and not per line: 240 at 19 % gives 285.60, and 149.97 at 7 % gives
    // 160.4679, rounded to 160.47.
    EXPECT_EQ(m.GESAMTBRUTTO, (n + n * m.MWST / Currency(100)).RoundTo(2));
    brutto += m.GESAMTBRUTTO_R;
  }
  // The gross total is the sum of the rounded rows, 446.07, and the tax is the difference to the
  // net amount, 56.10. Rounding the total once at the end could differ by a cent.
  EXPECT_EQ(g.GESAMTPREIS_BRUTTO, brutto);
  EXPECT_EQ(g.GESAMTPREIS_STEUER, brutto - netto);
  EXPECT_EQ(g.GESAMTPREIS_LIEFER, Currency(10)) << "5 % delivery on two tables";
  EXPECT_EQ(g.GESAMTPREIS_AUSCHLAG, Currency(10));

  // saved and reloaded by another module: the same totals
  vz_->Close(true);
  // A second module starts with nothing loaded, so its totals can come only from what was stored.
  TDMVZ again(*dm_);
  again.Init("v1", nullptr);
  again.Open();
  EXPECT_EQ(again.Gesamtwerte().GESAMTPREIS_NETTO, netto);
  EXPECT_EQ(again.Gesamtwerte().GESAMTPREIS_BRUTTO, brutto);
  EXPECT_EQ(Q("select GESAMTPREIS_NETTO from P_SELECT_GESAMTWERTE('v1')"), netto.ToString(2));
}

TEST_F(VZTest, EmptyDocumentHasNoCurrentLineAndZeroTotals) {
  EXPECT_EQ(vz_->RecNo(), -1);
  EXPECT_FALSE(vz_->A_VZ_EditEnabled());
  EXPECT_EQ(vz_->Gesamtwerte().GESAMTPREIS_NETTO, Currency(0));
  // Without a net amount there is no percentage; the value stays empty instead of zero.
  EXPECT_FALSE(vz_->Gesamtwerte().PROZ_ERLOES);
  // Open needs a document, so calling it before Init throws.
  TDMVZ uninit(*dm_);
  EXPECT_THROW(uninit.Open(), std::runtime_error);
}

TEST_F(VZTest, DiscountAndSalePriceFollowEachOther) {
  // The sale price is the base times (100 - discount) / 100, and entering either one recalculates
  // the other. 33.33 less 12.5 % is 29.16375, kept with four decimals as 29.1638. With a base of
  // zero no discount can be derived, so both values stand for themselves.
  struct TCase {
    const char* name;
    const char* list;  // ZUSCHLAGPREIS
    std::vector<std::pair<char, const char*>> steps;  // 'R' discount, 'V' sale price
    const char* rabatt;
    const char* vk;
  } cases[] = {
      {"discount 10 on 100", "100", {{'R', "10"}}, "10", "90"},
      {"price 75 on 100", "100", {{'V', "75"}}, "25", "75"},
      {"10, 20, back to 10", "100", {{'R', "10"}, {'R', "20"}, {'R', "10"}}, "10", "90"},
      {"four decimals", "33.33", {{'R', "12.5"}}, "12.5", "29.1638"},
      {"zero base: price kept, discount kept", "0", {{'R', "5"}, {'V', "12"}}, "5", "12"},
      {"sold above list: price 150 on 100", "100", {{'V', "150"}}, "-50", "150"},
      {"discount -100 doubles the price", "100", {{'R', "-100"}}, "-100", "200"},
      {"a price beyond twice the base is refused, the edit stays", "100", {{'V', "120"}, {'V', "200.01"}}, "-20",
       "120"},
  };
  // One line serves all cases; every case ends with Cancel and so leaves nothing for the next.
  const TUID id = vz_->InsertArtikel("a1", 1, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vz_->ReloadLocate(id);
    vz_->Edit();
    // Writes the base price straight into the edit buffer, so a case can choose its own list price
    // without changing the article. Discount and sale price are reset to match it.
    auto& e = const_cast<TVZZeile&>(vz_->EditBuffer());
    e.ZUSCHLAGPREIS = Currency::FromString(c.list);
    e.RABATT = Currency(0);
    e.VKPREIS = Currency::FromString(c.list);
    // The steps run one after another on the same buffer: "10, 20, back to 10" ends at 90 because
    // each discount is taken from the base and not from the previous price.
    for (auto [k, v] : c.steps) {
      try {
        if (k == 'R')
          vz_->SetRabatt(Currency::FromString(v));
        else
          vz_->SetVKPreis(Currency::FromString(v));
      } catch (const std::runtime_error& e) {
        // A refusal is accepted here without being demanded. The values checked after the loop
        // show it: 200.01 on 100 would be a discount of -100.01, so -20 and 120 from the step
        // before must remain.
        EXPECT_EQ(std::string(e.what()), "Der Rabatt muss zwischen -100 und 100 % liegen.") << v;
      }
    }
    EXPECT_EQ(vz_->EditBuffer().RABATT, Currency::FromString(c.rabatt));
    EXPECT_EQ(vz_->EditBuffer().VKPREIS, Currency::FromString(c.vk));
    vz_->Cancel();
  }
  // a posted discount reaches the article copy and the line total
  vz_->ReloadLocate(id);
  // SetFieldText starts the edit by itself, so no call of Edit is needed before it.
  vz_->SetFieldText("MENGE", "3");
  vz_->SetFieldText("RABATT", "10");
  vz_->Post();
  EXPECT_EQ(vz_->Current()->VKPREIS, Currency(90));
  EXPECT_EQ(vz_->Current()->GESAMTPREIS, Currency(270));
  EXPECT_EQ(vz_->Gesamtwerte().GESAMTPREIS_NETTO, Currency(270));
  // what can be typed can be saved: a price above list
  vz_->SetFieldText("VKPREIS", "120");
  // 120 on a base of 100 becomes a discount of -20, and three pieces make 360.
  vz_->Post();
  EXPECT_EQ(vz_->Current()->RABATT, Currency(-20));
  EXPECT_EQ(vz_->Current()->VKPREIS, Currency(120));
  EXPECT_EQ(vz_->Current()->GESAMTPREIS, Currency(360));
}

TEST_F(VZTest, AdditionalVatDiscount) {
  vz_->InsertArtikel("a1", 2, false);  // 19 %, net 200
  vz_->InsertArtikel("a2", 1, false);  // 7 %, net 49.99
  vz_->ReloadLocate("");
  ASSERT_EQ(vz_->Mwst().size(), 2u);
  // The discount acts on the net amount of the rate and the tax follows: 12.5 % off 200 is 175,
  // and with 19 % 208.25. A negative value is a surcharge.
  struct TCase {
    double rabatt;
    const char *netto, *brutto;
  } cases[] = {{10, "180", "214.2"},  {0, "200", "238"},   {100, "0", "0"},
               {12.5, "175", "208.25"}, {-10, "220", "261.8"}, {-100, "400", "476"}};
  // All cases start from the unchanged net amount: 0 after 10 must give 200 again, so discounts do
  // not pile up.
  for (const auto& c : cases) {
    vz_->SetMwstRow(1);  // ordered by rate: 19 % second
    vz_->SetZusatzrabatt(c.rabatt);
    EXPECT_EQ(vz_->MwstEdit()->GESAMTNETTO_R, Currency::FromString(c.netto)) << c.rabatt;
    EXPECT_EQ(vz_->MwstEdit()->GESAMTBRUTTO_R, Currency::FromString(c.brutto)) << c.rabatt;
  }
  vz_->SetMwstRow(1);
  vz_->SetZusatzrabatt(10);
  vz_->PostMwst();
  EXPECT_EQ(vz_->Mwst()[1].GESAMTNETTO_R, Currency(180));
  // 180 plus the undiscounted 49.99 of the other rate.
  EXPECT_EQ(vz_->Gesamtwerte().GESAMTPREIS_NETTO, Currency::FromString("229.99"));
  // the discount stays when the lines change
  vz_->InsertArtikel("a1", 1, false);
  vz_->ReloadLocate("");
  EXPECT_EQ(vz_->Mwst()[1].RABATT, Currency(10));
  // Three tables now make 300, less 10 %. The stored percentage is applied afresh to the new net
  // amount, not the old amount of 20.
  EXPECT_EQ(vz_->Mwst()[1].GESAMTNETTO_R, Currency(270));
  vz_->SetMwstRow(0);
  // Both limits belong to the range, since -100 and 100 were accepted above; a hundredth beyond is
  // refused.
  EXPECT_THROW(vz_->SetZusatzrabatt(-100.01), std::runtime_error);
  EXPECT_THROW(vz_->SetZusatzrabatt(100.01), std::runtime_error);
}

TEST_F(VZTest, BadInputIsRefusedAndNothingIsHalfSaved) {
  const TUID id = vz_->InsertArtikel("a1", 2, false);
  // Saves the line with quantity 2, so a direct query can later tell whether a failed edit reached
  // the table.
  vz_->A_ZwischenspeichernExecute();
  vz_->ReloadLocate(id);
  // Three kinds of refusal: text that is no number, numbers too large for the field, and values
  // that break a rule such as the discount range. A calculated field cannot be set at all.
  struct TCase {
    const char *field, *text, *message;
  } cases[] = {
      {"MENGE", "abc", "'abc' ist kein gültiger Integerwert"},
      {"MENGE", "-1", "Die Menge darf nicht negativ sein."},
      {"MENGE", "99999999999", "Der Wert '99999999999' liegt außerhalb des gültigen Bereichs."},
      {"VKPREIS", "zehn", "'zehn' ist kein gültiger Gleitkommawert"},
      {"VKPREIS", "-5", "Der Preis darf nicht negativ sein."},
      {"VKPREIS", "99999999999999", "Der Wert '99999999999999' liegt außerhalb des gültigen Bereichs."},
      {"RABATT", "101", "Der Rabatt muss zwischen -100 und 100 % liegen."},
      {"RABATT", "-100,5", "Der Rabatt muss zwischen -100 und 100 % liegen."},
      {"RABATT", "-1000000", "Der Rabatt muss zwischen -100 und 100 % liegen."},
      {"VKPREIS", "200,01", "Der Rabatt muss zwischen -100 und 100 % liegen."},  // above twice the base 100
      {"GESAMTPREIS", "1", "Das Feld 'GESAMTPREIS' kann nicht geändert werden."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    try {
      vz_->SetFieldText(c.field, c.text);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Drops the edit in which the refused values were entered; the quantity must be the old one.
  vz_->Cancel();
  EXPECT_EQ(vz_->Current()->MENGE, 2);
  // German decimal comma
  vz_->SetFieldText("VKPREIS", "87,50");
  // 87.50 on the base of 100 gives 12.5 % discount, so the comma was read as decimal separator.
  EXPECT_EQ(vz_->EditBuffer().RABATT, Currency::FromString("12.5"));
  vz_->Cancel();

  // the article copy deleted meanwhile by another session: refused as a whole
  Exec(tenant_, {"delete from T_ART where VORGANGZEILE_ID='" + std::string(id) + "'"});
  // The quantity belongs to the line and the price data to the article copy that is gone, so Post
  // has to fail for both together.
  vz_->SetFieldText("MENGE", "5");
  try {
    vz_->Post();
    ADD_FAILURE() << "posted";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "Artikel nicht vorhanden.");
  }
  // The failed Post has also ended the edit.
  EXPECT_FALSE(vz_->Editing());
  vz_->A_ZwischenspeichernExecute();
  // Even after saving, the table has the old quantity: the line was not updated on its own when
  // its article was missing.
  EXPECT_EQ(Q("select MENGE from T_VORGANGSZEILEN where ID='" + std::string(id) + "'"), "2");

  // a master article deleted before it is inserted
  Exec(tenant_, {"delete from T_ART where ID='a2'"});
  // The ID that the article selection will return, although its master has just been deleted.
  dialogs_.Artikel = "a2";
  // Here the failure arrives as an empty ID and a message in the dialogs, not as an exception.
  EXPECT_TRUE(vz_->InsertArtikelAusStamm("", 0).empty());
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0], "Fehler beim Einfügen eines Artikels! Artikel nicht vorhanden.");
  vz_->ReloadLocate("");
  EXPECT_EQ(vz_->Zeilen().size(), 1u);
}

// The article dialog saves a new article in the module's transaction; the
// line must carry that very article and be shown and stored.
TEST_F(VZTest, AManualArticleBecomesTheLineOfTheDocument) {
  struct TCase {
    const char* name;
    bool lieferant;  // the article has a default supplier
  } cases[] = {{"without supplier", false}, {"with default supplier", true}};
  // Gives each case its own article ID, man1 and man2, because the first article stays in the
  // document.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string art = "man" + std::to_string(++n);
    std::string gefragt;
    // Stands in for the article dialog: it notes the ID it was called with, inserts the article in
    // the transaction handed over, and returns the new ID.
    dialogs_.ArtikelDialog = [&](const std::string& id, db::TTransaction& t) {
      gefragt = id;
      db::TStatement(&t,
                     "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
                     "PREIS_LISTE, PROZ_MWST, KURZTEXT, LAGERFAEHIG, MENGE, MENGENEINHEIT) values ('" +
                         art + "', 'M-" + art + "', 'M-" + art + "', 1, 'L', 'LISTEN_PREIS', 80, 19, 'Regal', 'N', " +
                         (c.lieferant ? "4, 'Stück'" : "null, null") + ")")
          .Execute();
      // A condition row with DEFAULTL 'J' makes lief the default supplier, from which the module
      // creates the conditions of project and document.
      if (c.lieferant)
        db::TStatement(&t, "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('k" + art + "', '" +
                               art + "', 'lief', 'J')")
            .Execute();
      return art;
    };
    const auto zeilen = vz_->Zeilen().size();
    const std::string projK = "select count(*) from T_PROJ_KONDITIONEN where PROJ_ID='p1' and ADR_ID='lief'";
    const std::string vorgK = "select count(*) from T_VORGANG_KONDITIONEN where VORGANG_ID='v1' and ADR_ID='lief'";
    // Tells whether an earlier case has already created the condition row, so the expected count
    // does not depend on the order of the cases.
    const bool schonDa = Q(projK) == "1";
    const TUID id = vz_->InsertManuellerArtikel("", 0);
    // For a new article the dialog is called with "-1" instead of an existing ID.
    EXPECT_EQ(gefragt, "-1");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(vz_->Zeilen().size(), zeilen + 1);
    EXPECT_EQ(vz_->Zeilen().back().ID, id);
    EXPECT_EQ(Line(id).ART_ID.str(), art);  // no copy of the article
    // what the dialog was given stays: quantity and unit (none given: 1), the short text in the text column
    EXPECT_EQ(Line(id).MENGE, c.lieferant ? 4 : 1);
    EXPECT_EQ(Line(id).MENGENEINHEIT, c.lieferant ? "Stück" : "");
    EXPECT_EQ(Line(id).TXT_ZEILE1, "Regal");
    EXPECT_EQ(Line(id).VKPREIS, Currency(80));
    EXPECT_EQ(Line(id).ARTIKELNUMMER, "M-" + art);
    // The queries below see the article, its conditions and the VAT row only after this save.
    vz_->A_ZwischenspeichernExecute();
    // The link goes both ways: the line names the article, and the article's VORGANGZEILE_ID names
    // the line. The column is padded, hence the trim.
    EXPECT_EQ(Q("select trim(VORGANGZEILE_ID) from T_ART where ID='" + art + "'"), id.str());
    EXPECT_EQ(Q("select count(*) from T_ART where VORGANGZEILE_ID='" + id.str() + "'"), "1");
    // one condition row per supplier, kept by the later article without one
    EXPECT_EQ(Q(projK), c.lieferant || schonDa ? "1" : "0");
    EXPECT_EQ(Q(vorgK), c.lieferant || schonDa ? "1" : "0");
    EXPECT_NE(Q("select GESAMTNETTO from T_VORGANG_MWST where VORGANG_ID='v1' and MWST=19"), "");
  }
  // the dialog cancelled: no line
  dialogs_.ArtikelDialog = nullptr;
  const auto zeilen = vz_->Zeilen().size();
  EXPECT_TRUE(vz_->InsertManuellerArtikel("", 0).empty());
  EXPECT_EQ(vz_->Zeilen().size(), zeilen);
}

// A price changed in the article dialog shows at once in the line's total,
// the VAT row and the totals, not only once the line is written again.
TEST_F(VZTest, APriceChangedInTheArticleDialogReachesTheLineTotal) {
  // The article starts with a price of 0, so any later total must stem from the price change.
  dialogs_.ArtikelDialog = [&](const std::string&, db::TTransaction& t) {
    db::TStatement(&t,
                   "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
                   "PREIS_LISTE, PROZ_MWST, KURZTEXT, LAGERFAEHIG) values ('man', 'M-1', 'M-1', 1, 'L', "
                   "'LISTEN_PREIS', 0, 19, 'Regal', 'N')")
        .Execute();
    return std::string("man");
  };
  const TUID id = vz_->InsertManuellerArtikel("", 0);
  ASSERT_FALSE(id.empty());
  vz_->SetFieldText("MENGE", "2");
  vz_->Post();
  EXPECT_EQ(Line(id).GESAMTPREIS, Currency(0));
  // Two pieces each time: 450 gives 900, and 12.5 gives 25. The second case also shows that a
  // price can go down again.
  struct {
    const char* preis;
    Currency vk, gesamt;
  } cases[] = {{"450", Currency(450), Currency(900)}, {"12.5", Currency::FromString("12.5"), Currency(25)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preis);
    std::string gefragt;
    dialogs_.ArtikelDialog = [&](const std::string& artID, db::TTransaction& t) {
      gefragt = artID;
      // List and sale price change together, as both take part in the line's price.
      db::TStatement(&t, std::string("update T_ART set PREIS_LISTE = ") + c.preis + ", PREIS_VK = " + c.preis +
                                  " where ID='man'").Execute();
      return artID;
    };
    // The article dialog works on the current line, so the line is made current first.
    vz_->ReloadLocate(id);
    vz_->A_VZ_Edit_Artikel();
    EXPECT_EQ(gefragt, "man");
    EXPECT_EQ(Line(id).VKPREIS, c.vk);
    EXPECT_EQ(Line(id).GESAMTPREIS, c.gesamt);
    // Read through the module's transaction, because the new amount is not saved yet and Q would
    // not see it.
    db::TStatement mwst(&vz_->Transaction(),
                        "select GESAMTNETTO from T_VORGANG_MWST where VORGANG_ID='v1' and MWST=19");
    ASSERT_TRUE(mwst.Open());
    EXPECT_EQ(Currency::FromString(mwst.Field(0).AsString()), c.gesamt);
    mwst.Close();
  }
  vz_->A_ZwischenspeichernExecute();
  // After the save the stored total is that of the last price, 2 × 12.5.
  EXPECT_EQ(Currency::FromString(Q("select GESAMTPREIS_NETTO from P_SELECT_GESAMTWERTE('v1')")), Currency(25));
}

TEST_F(VZTest, InsertModePutsTheNewArticleBehindTheCurrentLine) {
  // The mode is a setting of the shared configuration, not of the module.
  qvoConfig->SetInsertModus(true);
  std::vector<TUID> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(vz_->InsertTitel("T" + std::to_string(i)));
  // The current line decides: with T1 current, the article goes between T1 and T2.
  vz_->ReloadLocate(ids[1]);
  const TUID neu = vz_->InsertFOSArtikel(Fos("F-1"), 7, "", "");
  EXPECT_EQ(Order(), ids[0].str() + " " + ids[1].str() + " " + neu.str() + " " + ids[2].str() + " " + ids[3].str() + " ");
  // on the last line the new one is appended
  vz_->ReloadLocate(ids[3]);
  const TUID ende = vz_->InsertFOSArtikel(Fos("F-2"), 8, "", "");
  EXPECT_EQ(vz_->Zeilen().back().ID, ende);
  EXPECT_EQ(vz_->Zeilen()[vz_->Zeilen().size() - 2].ID, ids[3]);
  EXPECT_EQ(Line(ende).VKPREIS, Currency(200));
  EXPECT_EQ(Line(ende).GRAFIK_ID, 8);
  // manufacturer "_z" inserts nothing
  EXPECT_TRUE(vz_->InsertFOSArtikel([&] { auto a = Fos("Z"); a.HerstID = "_z"; return a; }(), 9, "", "").empty());
  // Four titles and the two accepted articles.
  EXPECT_EQ(vz_->Zeilen().size(), 6u);
}

TEST_F(VZTest, InsertWithDialogAtAPositionAndEmptyCaptions) {
  std::vector<TUID> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(vz_->InsertTitel("T" + std::to_string(i)));
  // A caption of blanks counts as empty, so no subtotal is inserted.
  dialogs_.Input = "   ";
  EXPECT_TRUE(vz_->InsertSummeMitDialog("", 3).empty());
  dialogs_.Input = "Summe A";
  const TUID s = vz_->InsertSummeMitDialog("", 3);
  // Position 3 counts from one and is index 2 here; the line that stood there moves back by one.
  EXPECT_EQ(vz_->Zeilen()[2].ID, s);
  EXPECT_EQ(vz_->Zeilen()[3].ID, ids[2]);
  // The lines behind the insertion are renumbered, so the last of six has order 6.
  EXPECT_EQ(vz_->Zeilen()[5].POS_ORDER, 6);
}

TEST_F(VZTest, MovingLinesAndPartsLists) {
  const TUID a = vz_->InsertTitel("A");
  const TUID set = vz_->InsertArtikel("a3", 1, false);  // set + 2 sub-articles
  const TUID b = vz_->InsertTitel("B");
  const TUID c = vz_->InsertTitel("C");
  vz_->ReloadLocate("");
  // The sub-articles are created along with the set, so their IDs can be learned only from the
  // reloaded list.
  const TUID s1 = vz_->Zeilen()[2].ID, s2 = vz_->Zeilen()[3].ID;
  // Builds the same format as Order(), including the trailing blank.
  auto order = [&](std::initializer_list<TUID> ids) {
    std::string s;
    for (const auto& id : ids) s += id.str() + " ";
    return s;
  };
  // a parts list moves with its sub-articles
  vz_->MoveVorgangszeile(set, -1, 5, false);
  vz_->ReloadLocate("");
  EXPECT_EQ(Order(), order({a, b, c, set, s1, s2}));
  // a target inside another parts list slides to its end (moving down) or start (moving up)
  vz_->MoveVorgangszeile(a, -1, 5, false);
  vz_->ReloadLocate("");
  // Place 5 held the first sub-article, so A slid on behind the last one to place 6.
  EXPECT_EQ(Order(), order({b, c, set, s1, s2, a}));
  // Moving up from place 6 to 4 again hits a sub-article, and this time A ends in front of the
  // set.
  vz_->MoveVorgangszeile(a, -1, 4, false);
  vz_->ReloadLocate("");
  EXPECT_EQ(Order(), order({b, c, a, set, s1, s2}));
  // a sub-article stays in its list
  vz_->MoveVorgangszeile(s2, -1, 1, false);
  vz_->ReloadLocate("");
  // Place 1 lies outside the set; the sub-article goes as far as it may, directly behind the set's
  // own line.
  EXPECT_EQ(Order(), order({b, c, a, set, s2, s1}));
  // After all moves the order numbers still run from 1 without a gap.
  for (std::size_t i = 0; i < vz_->Zeilen().size(); ++i) EXPECT_EQ(vz_->Zeilen()[i].POS_ORDER, static_cast<int>(i) + 1);
  // a database error is shown with its prefix
  vz_->VerschiebeVorgangszeile("gibt-es-nicht", -1, 2, false);
  EXPECT_TRUE(dialogs_.Errors.empty()) << "an unknown line moves nothing";
}

TEST_F(VZTest, TextFieldsOfLines) {
  const TUID t = vz_->InsertMemo("eins\nzwei\ndrei\nvier\nfünf");
  const TUID art = vz_->InsertArtikel("a1", 1, false);
  {
    // Written in the module's transaction, so that the reload finds the texts without a save.
    db::TStatement st(&vz_->Transaction(), "update T_ART set TEXT_STAMM='Beschreibung', TEXT_USER=:U where VORGANGZEILE_ID=:ID");
    st.Param("U").SetString("o1\no2\no3");
    st.Param("ID").SetString(art.str());
    st.Execute();
  }
  vz_->ReloadLocate("");
  EXPECT_EQ(Line(t).TXT_ZEILE3, "drei");
  // The three text columns are filled from the master text first and then from the user text, so
  // o1 and o2 follow and o3 finds no place. The short text is not repeated.
  EXPECT_EQ(Line(art).TXT_ZEILE1, "Beschreibung");
  EXPECT_EQ(Line(art).TXT_ZEILE2, "o1");
  EXPECT_EQ(Line(art).TXT_ZEILE3, "o2");
  EXPECT_TRUE(Line(art).KURZTEXT.empty());
  EXPECT_TRUE(Line(art).ARTIKELNUMMER == "A-1");
  // Which fields can be edited depends on the current line: a text line allows the description but
  // no quantity.
  vz_->Locate(t);
  EXPECT_FALSE(vz_->IsFieldReadOnly("BESCHREIBUNG"));
  EXPECT_TRUE(vz_->IsFieldReadOnly("MENGE"));
}

TEST_F(VZTest, FakturaCandidatesCarryTheWholeDescription) {
  const TUID art = vz_->InsertArtikel("a1", 1, false);
  {
    db::TStatement st(&vz_->Transaction(), "update T_ART set TEXT_STAMM=:T where VORGANGZEILE_ID=:ID");
    // Two \par make three lines of text, whose last one must still reach the candidate.
    st.Param("T").SetString("{\\rtf1 Tisch\\par mit Platte\\par und Kabelkanal}");
    st.Param("ID").SetString(art.str());
    st.Execute();
  }
  vz_->ReloadLocate("");
  vz_->FakturaZuweisen(77, {1});  // the user cancels
  // Points into the recorded candidates and stays valid as long as that list is not changed.
  const TFakturaKandidat* k = nullptr;
  for (const auto& c : dialogs_.FakturaKandidaten)
    if (c.VZID == art) k = &c;
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(RichTextLines(k->Beschreibung), (std::vector<std::string>{"Tisch", "mit Platte", "und Kabelkanal"}));
  // Since the selection was cancelled, the line has no graphic.
  EXPECT_FALSE(Line(art).GRAFIK_ID);
}

TEST_F(VZTest, LinesOfOtherKindsKeepTheReadOnlyStatesOfTheLineBefore) {
  const TUID text = vz_->InsertMemo("eins");
  const TUID art = vz_->InsertArtikel("a1", 1, false);
  {
    // A line of kind 7 is inserted by statement; it sets no read-only states of its own, which
    // makes those of the previous line visible.
    db::TStatement st(&vz_->Transaction(), "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE, P_POS, "
                                           "P_POS_ORDER) values ('x7', 'v1', 7, 0, '99', 99)");
    st.Execute();
  }
  vz_->ReloadLocate("");
  // The steps depend on their order: a line of kind 7 is judged by the line visited just before
  // it, so "x7" has different states after the text line and after the article line.
  struct TStep {
    const char* what;
    std::string locate;  // empty: reload onto the line of kind 7
    bool beschreibung, menge, kurztext;  // read-only
  } steps[] = {
      {"a text line", text.str(), false, true, true},
      {"kind 7 after the text line", "x7", false, true, true},
      {"an article line", art.str(), true, false, true},
      {"kind 7 after the article line", "x7", true, false, true},
      {"a reload onto kind 7 keeps the article's states", "", true, false, true},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.locate.empty())
      vz_->ReloadLocate("x7");
    else
      ASSERT_TRUE(vz_->Locate(s.locate));
    EXPECT_EQ(vz_->IsFieldReadOnly("BESCHREIBUNG"), s.beschreibung);
    EXPECT_EQ(vz_->IsFieldReadOnly("MENGE"), s.menge);
    EXPECT_EQ(vz_->IsFieldReadOnly("KURZTEXT"), s.kurztext);
    // POSITION is read-only in all of the steps.
    EXPECT_TRUE(vz_->IsFieldReadOnly("POSITION"));
  }
}

TEST_F(VZTest, SavingAnOrderNeedsASupplierForStockableArticles) {
  // Turns the quote into a customer order, for which a stockable article without supplier blocks
  // the save.
  Exec(tenant_, {"update T_VORGANG set VORGANGSART=-3 where ID='v1'"});
  vz_->InsertArtikel("a2", 1, false);
  vz_->ReloadLocate("");
  try {
    vz_->Close(true);
    ADD_FAILURE() << "saved";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Speichern nicht möglich, da mind. einem Artikel kein Lieferant zugewiesen wurde. Folgender Artikel "
              "besitzt keinen Lieferanten:\n\rH-2");
  }
  // The refused close keeps the changes pending: the module is still modified, and the table has
  // no line.
  EXPECT_TRUE(vz_->IsModified());
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN"), "0");
}

TEST_F(VZTest, ReadOnlyCloseRollsBackAndPurchasingHandOver) {
  int wizzard = 0;
  // Counts how often the purchasing wizard would have been opened.
  vz_->ShowBestellenWizzard = [&](const std::string&) { ++wizzard; };
  const TUID id = vz_->InsertArtikel("a1", 1, false);
  vz_->A_BestellenExecute();
  EXPECT_EQ(wizzard, 0) << "a quote is not handed to purchasing";
  // Close(true) asks for saving, but in read-only mode it rolls back, so the inserted line does
  // not reach the table.
  vz_->NurLesen = true;
  vz_->Close(true);
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN"), "0");

  // an invoice whose lines were never handed over: nothing
  Exec(tenant_, {"update T_VORGANG set VORGANGSART=-5 where ID='v1'"});
  // A second module, as the first one is closed; it needs the same handler to be counted together.
  TDMVZ re(*dm_);
  re.ShowBestellenWizzard = vz_->ShowBestellenWizzard;
  re.Init("v1", nullptr);
  re.Open();
  re.InsertArtikel("a2", 2, false);
  re.A_ZwischenspeichernExecute();  // purchasing reads the saved lines
  re.ReloadLocate("");
  re.A_BestellenExecute();
  EXPECT_EQ(wizzard, 0);
  // a customer order with a stockable line not handed over: the wizard, once its supplier is known
  Exec(tenant_, {"update T_VORGANG set VORGANGSART=-3 where ID='v1'"});
  // The article has no supplier yet, so the hand-over throws before the wizard is opened.
  EXPECT_THROW(re.A_BestellenExecute(), std::runtime_error);
  {
    // Gives the article copies of the lines a default supplier, inside the transaction in which
    // the module looks for it.
    db::TStatement st(&re.Transaction(), "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) select 'k1', "
                                         "ID, 'lief', 'J' from T_ART where VORGANGZEILE_ID is not null");
    st.Execute();
  }
  re.A_BestellenExecute();
  EXPECT_EQ(wizzard, 1);
  (void)id;
}

TEST_F(VZTest, GraphicIdRewriteIsAllOrNothing) {
  const TUID l1 = vz_->InsertFOSArtikel(Fos("F-1"), 11, "", "");
  const TUID l2 = vz_->InsertFOSArtikel(Fos("F-2"), 12, "", "");
  // Two old IDs but just one new one: the lists must have the same length, otherwise nothing is
  // rewritten.
  EXPECT_THROW(vz_->UpdateGrafikIDs({11, 12}, {21}, {{l1, 11}, {l2, 12}}), std::runtime_error);
  vz_->ReloadLocate("");
  EXPECT_EQ(Line(l1).GRAFIK_ID, 11);
  // Saved so that the second connection can see and lock the lines.
  vz_->A_ZwischenspeichernExecute();
  // another session holds the second line: the first rewrite is undone too
  db::TAttachment other;
  other.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction ot(&other);
  ot.Start();
  // The uncommitted update keeps the second line locked, which makes the rewrite fail after the
  // first line was already changed.
  other.ExecuteImmediate("update T_VORGANGSZEILEN set MENGE=2 where ID='" + l2.str() + "'", &ot);
  EXPECT_THROW(vz_->UpdateGrafikIDs({11, 12}, {21, 22}, {{l1, 11}, {l2, 12}}), db::EDatabaseError);
  // Releases the lock; the successful rewrite below would otherwise fail as well.
  ot.Rollback();
  vz_->ReloadLocate("");
  EXPECT_EQ(Line(l1).GRAFIK_ID, 11);
  // A new ID of 0 removes the graphic from its line.
  vz_->UpdateGrafikIDs({11, 12}, {21, 0}, {{l1, 11}, {l2, 12}});
  EXPECT_EQ(Line(l1).GRAFIK_ID, 21);
  EXPECT_FALSE(Line(l2).GRAFIK_ID);
  // lines of graphics, sorted: unknown first
  TIntegerDynArray g{21, 999};
  TUIDArray ids;
  // Both arrays are sorted together: 21 moves to index 1, and so does the ID of its line.
  vz_->GetVZIDsByGrafikIDs(g, ids, true);
  EXPECT_EQ(g, (TIntegerDynArray{999, 21}));
  EXPECT_EQ(ids[1], l1);
  // 0 means no graphic and finds nothing, although l2 has none at this point.
  EXPECT_FALSE(vz_->CountGrafikZeilen(0));
  EXPECT_TRUE(vz_->CountGrafikZeilen(21));
  EXPECT_EQ(vz_->GetArtikelByGrafikID(21).VZID, l1);
  EXPECT_THROW(vz_->GrafikZuweisen(0, l1, Line(l1).ART_ID, std::nullopt), std::runtime_error);
}

TEST_F(VZTest, CatalogueKeysOfALineOfThisDocumentOnly) {
  TFOSArtikel a = Fos("F-1");
  a.BasisArtNr = "TISCH-100";
  a.SerieID = "BUERO";
  a.HerstID = "KEL";
  // The configuration string contains quotes and semicolons and must come back unchanged.
  a.Reinit = "ROOT;NET;OCD;KEL;FARBE.FARBE=\"GRAU\";";
  const TUID l1 = vz_->InsertFOSArtikel(a, 11, "", "");
  const TVZArtikelKeys k = vz_->GetArtikelKeysByVZID(l1.str());
  EXPECT_EQ(k.BasisArtNr, "TISCH-100");
  EXPECT_EQ(k.SerieID, "BUERO");
  EXPECT_EQ(k.HerstID, "KEL");
  EXPECT_EQ(k.ReInit, a.Reinit);
  // An empty ID and one that is not in this document both give four empty keys rather than an
  // error.
  for (const std::string& id : {std::string(), std::string("fremd")}) {
    SCOPED_TRACE(id);
    const TVZArtikelKeys none = vz_->GetArtikelKeysByVZID(id);
    EXPECT_EQ(none.BasisArtNr + none.SerieID + none.HerstID + none.ReInit, "");
  }
}

TEST_F(VZTest, ACatalogueArticleWithoutCurrencyTakesTheTenantsDefault) {
  // The old default is switched off first, so that CHF is the only default currency.
  Exec(tenant_, {"update T_ADR_WAEHRUNG set DEFAULTW='N'",
                 "insert into T_ADR_WAEHRUNG (ID, NAME, KUERZEL, FAKTOR, DEFAULTW) values ('w-chf', 'Franken', "
                 "'CHF', 1, 'J')"});
  // An empty code and one of blanks both count as missing.
  for (const char* code : {"", "  "}) {
    SCOPED_TRACE(code);
    TFOSArtikel a = Fos("F-1");
    a.Waehrung = code;
    const TUID l = vz_->InsertFOSArtikel(a, 0, "", "");
    vz_->A_ZwischenspeichernExecute();
    EXPECT_EQ(Q("select trim(WAEHRUNGSKUERZEL) from T_ART where VORGANGZEILE_ID='" + l.str() + "'"), "CHF");
  }
}

TEST_F(VZTest, ACatalogueArticleWithLongTextsIsCutToTheLineColumns) {
  // the configurator hands up to 255 characters of short text and series names of any length
  TFOSArtikel a = Fos("F-1");
  std::string kurz;
  // Every tenth character is an umlaut of two bytes in UTF-8, so the 255 characters take 281
  // bytes. A cut by bytes instead of characters would give a shorter text and could split an
  // umlaut.
  for (int i = 0; i < 255; ++i) kurz += i % 10 == 0 ? "ä" : "k";
  std::string serie;
  for (int i = 0; i < 100; ++i) serie += i % 10 == 0 ? "ö" : "s";
  a.Kurztext = kurz;
  a.SerieText = serie;
  const TUID l = vz_->InsertFOSArtikel(a, 31, "", "");
  ASSERT_FALSE(l.empty());
  TVZArtikelDaten d = vz_->GetArtikelByGrafikID(31);
  // The limits are 250 characters for the short text and 80 for the series name.
  EXPECT_EQ(d.Kurztext, Utf8Left(kurz, 250));
  EXPECT_EQ(d.SerieText, Utf8Left(serie, 80));
  // a refresh of the line with the same texts goes through as well
  a.Kurztext = "x" + kurz;
  // The leading "x" shifts the text by one character, so the comparison below fails if the update
  // did not write it.
  vz_->UpdateFOSArtikel(a, l.str(), "", true);
  d = vz_->GetArtikelByGrafikID(31);
  EXPECT_EQ(d.Kurztext, Utf8Left(a.Kurztext, 250));
  EXPECT_EQ(d.SerieText, Utf8Left(serie, 80));
}

}  // namespace
