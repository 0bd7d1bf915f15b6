// The article price calculation on a real tenant: one table of cases run
// through P_KALKULATION_ARTIKEL and back through the program's inverse
// steps (the percentages must come back to the ten-thousandth), the
// bill-of-materials sums, the null replacements and the refused inputs.
#include "MasterdataTestSupport.h"
#include "UnitArtikelKalkulation.h"
#include "UnitDBUpdater.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Amounts are written as text so that figures such as 436.81 are exact; a binary floating-point
// literal could not hold them.
Currency C(const char* s) { return Currency::FromString(s); }

// All runs of a test share one transaction and one statement on the data module's connection, so a
// test also shows that the procedure can be executed repeatedly with changing inputs.
class KalkulationTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    tr_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1);
    tr_->Start();
    proc_ = std::make_unique<db::TStatement>(tr_.get());
    proc_->SetStoredProcName("P_KALKULATION_ARTIKEL");
  }
  // The order matters: the statement was created on the transaction and the transaction on dm_'s
  // database, so each goes before the thing it depends on, and the base class comes last.
  void TearDown() override {
    proc_.reset();
    tr_.reset();
    MasterdataDbTest::TearDown();
  }
  TKalkErgebnis Run(const TKalkEingaben& in) { return RunKalkulationArtikel(*proc_, in); }
  std::unique_ptr<db::TTransaction> tr_;
  std::unique_ptr<db::TStatement> proc_;
};

// A case with no expected amounts still has a purpose: its percentages are worked back from the
// results and compared with the inputs.
struct TFall {
  const char* name;
  TKalkEingaben in;
  // expected outputs (nullopt = not checked)
  std::optional<Currency> liste1, zuschlag, ek1, vk, liefer, vertragen, montage, aufschlag, erloes, erloes1, mwst,
      brutto;
};

// Inputs for kind L, where the purchase price is not typed but follows from the list price and
// ProzEK: 40 on 1100 gives 660. PreisEK is therefore zero here. Percentages are whole numbers of
// percent, so "10" means 10 %, while the factor is a plain multiplier.
TKalkEingaben L(const char* liste, const char* faktor, const char* aufschlag, const char* ek, const char* vk,
                const char* basis = "LISTEN_PREIS", const char* lief = "0", const char* vert = "0",
                const char* mont = "0", std::int32_t anzahl = 1) {
  TKalkEingaben in;
  in.ArtID = "x";
  in.KalkArt = "L";
  in.Aufschlagsbasis = basis;
  in.Berechnungsart = "M";
  in.PreisListe = C(liste);
  in.PreisEK = Currency();
  in.WFaktor = C(faktor);
  in.ProzAufschlag = C(aufschlag);
  in.ProzEK = C(ek);
  in.ProzVK = C(vk);
  in.ProzAufpreis = Currency();
  in.ProzLiefer = C(lief);
  in.ProzVertragen = C(vert);
  in.ProzMontage = C(mont);
  in.ProzMwst = C("19");
  in.Anzahl = anzahl;
  return in;
}

// Inputs for kind A, which starts from the purchase price and puts ProzAufpreis on it: 500 with 20
// gives 600. List price, ProzAufschlag and ProzEK are passed as zero, and the surcharges are based
// on the purchase price.
TKalkEingaben A(const char* ek, const char* faktor, const char* aufpreis, const char* vk, std::int32_t anzahl = 1) {
  TKalkEingaben in = L("0", faktor, "0", "0", vk, "EK_PREIS");
  in.KalkArt = "A";
  in.PreisEK = C(ek);
  in.ProzAufpreis = C(aufpreis);
  in.Anzahl = anzahl;
  return in;
}

// The amounts are rounded before the percentage is worked back from them, so the last stored digit
// may differ. One raw unit is one ten-thousandth.
void ExpectNear(Currency got, Currency want, const char* what) {
  EXPECT_LE(std::abs((got - want).Raw()), 1) << what << ": " << got << " / " << want;
}

}  // namespace

TEST_F(KalkulationTest, ProcedureAndInverseStepsAgree) {
  // The first case in figures: 1000 x 1.10 = 1100, plus 10 % = 1210, and 40 % off 1100 = 660. The
  // sales total is 1210 less 5 %, times two pieces = 2299. Surcharges on 1100 are 22, 11 and 33
  // per piece, 132 for both pieces. Revenue is 2299 - 2 x 660 = 979, after surcharges 979 - 2 x
  // (11 - 22 - 33) = 1067. VAT is 19 % of 2299 = 436.81. In "negativ" the price after markup is
  // 200, and 110 % discount makes the sales total -20.
  const TFall faelle[] = {
      // the worked example: kind L, basis list price, two pieces
      {"beispiel", L("1000", "1.10", "10", "40", "5", "LISTEN_PREIS", "2", "1", "3", 2), C("1100"), C("1210"),
       C("660"), C("2299"), C("22"), C("11"), C("33"), C("132"), C("979"), C("1067"), C("436.81"), C("2735.81")},
      // kind A: markup on the purchase price
      {"aufpreis", A("500", "1", "20", "10"), C("600"), C("600"), C("500"), C("540"), {}, {}, {}, {}, C("40"), {}, {}, {}},
      // delivery 10, carrying-in 5, assembly 2: revenue after surcharges is revenue + 7
      {"erloes1", L("100", "1", "0", "20", "0", "LISTEN_PREIS", "10", "5", "2"), C("100"), C("100"), C("80"),
       C("100"), C("10"), C("5"), C("2"), C("17"), C("20"), C("27"), {}, {}},
      // odd figures, surcharges on the price after markup
      {"krumm", L("333.33", "1.37", "12.5", "33.3333", "7.25", "ZUSCHLAG_PREIS", "2.5", "1.75", "3.2", 3), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
      {"ek-basis", L("1234.56", "0.85", "15", "42", "3", "EK_PREIS", "4", "0", "1.5", 7), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
      // discounts above 100 % and negative markups
      {"negativ", L("250", "1", "-20", "-10", "110", "LISTEN_PREIS", "3", "0", "0", 1), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
      {"aufpreis-krumm", A("87.65", "1.25", "33.3333", "12.5", 4), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
  };
  for (const TFall& f : faelle) {
    SCOPED_TRACE(f.name);
    const TKalkErgebnis r = Run(f.in);
    // Pairs each optional expectation with its result, so the loop below can skip the amounts a
    // case leaves open. The comparison there is exact, unlike that of the percentages.
    const std::pair<const std::optional<Currency>*, Currency> checks[] = {
        {&f.liste1, r.PreisListe1},   {&f.zuschlag, r.PreisZuschlag}, {&f.ek1, r.PreisEK1},
        {&f.vk, r.PreisVK},           {&f.liefer, r.PreisLiefer},     {&f.vertragen, r.PreisVertragen},
        {&f.montage, r.PreisMontage}, {&f.aufschlag, r.PreisAufschlag}, {&f.erloes, r.PreisErloes},
        {&f.erloes1, r.PreisErloes1}, {&f.mwst, r.PreisMwst},         {&f.brutto, r.PreisBrutto}};
    for (const auto& [want, got] : checks)
      if (*want) {
        EXPECT_EQ(got, **want);
      }
    // revenue after surcharges exactly as the formula stands
    EXPECT_EQ(r.PreisErloes1,
              r.PreisErloes - Currency(*f.in.Anzahl) * (r.PreisVertragen - r.PreisLiefer - r.PreisMontage));
    // back from the amounts to the percentages
    const auto basis = *Aufschlagsbasis(*f.in.Aufschlagsbasis, r.PreisEK1, r.PreisListe1, r.PreisZuschlag);
    // Only the percentages that were inputs of the kind can be worked back. Kind L derives markup
    // and purchase discount from PreisListe1; kind A has its markup on the purchase price instead.
    if (*f.in.KalkArt == "L") {
      ExpectNear(ProzAufschlagAusPreis(r.PreisZuschlag, r.PreisListe1), *f.in.ProzAufschlag, "PROZ_AUFSCHLAG");
      ExpectNear(ProzEKAusPreis(r.PreisEK1, r.PreisListe1), *f.in.ProzEK, "PROZ_EK");
    } else {
      ExpectNear(ProzAufpreisAusPreis(r.PreisZuschlag, r.PreisEK1), *f.in.ProzAufpreis, "PROZ_AUFPREIS");
    }
    // PreisVK is the total for all pieces, so the count is needed to get back to the price of one:
    // 2299 / 2 = 1149.50 against 1210 is 5 % discount.
    ExpectNear(ProzVKAusPreis(r.PreisVK, *f.in.Anzahl, r.PreisZuschlag), *f.in.ProzVK, "PROZ_VK");
    // Surcharge amounts are per piece and need no count, but they must be divided by the same
    // basis they were computed on: 22 on 1100 is 2 %.
    ExpectNear(ProzAufschlagsbetrag(r.PreisLiefer, basis), *f.in.ProzLiefer, "PROZ_LIEFER");
    ExpectNear(ProzAufschlagsbetrag(r.PreisVertragen, basis), *f.in.ProzVertragen, "PROZ_VERTRAGEN");
    ExpectNear(ProzAufschlagsbetrag(r.PreisMontage, basis), *f.in.ProzMontage, "PROZ_MONTAGE");
  }
}

TEST_F(KalkulationTest, TypedSalesTotalIsDividedByThePiecesFirst) {
  // two pieces, list 100, the user types the total 180: 10 %, and the
  // recalculation gives 180 again (not -80 % and 360)
  const Currency proz = ProzVKAusPreis(C("180"), 2, C("100"));
  EXPECT_EQ(proz, C("10"));
  TKalkEingaben in = L("100", "1", "0", "0", "10", "LISTEN_PREIS", "0", "0", "0", 2);
  in.ProzVK = proz;
  EXPECT_EQ(Run(in).PreisVK, C("180"));
  // With zero pieces there is no price per piece, so the function throws instead of dividing.
  EXPECT_THROW(ProzVKAusPreis(C("180"), 0, C("100")), EKalkulationsfehler);
}

TEST_F(KalkulationTest, NullInputsAreReplaced) {
  TKalkEingaben in;
  in.ArtID = "x";
  in.KalkArt = "L";
  in.Aufschlagsbasis = "LISTEN_PREIS";
  in.PreisListe = C("100");  // everything else null: factor 1, percentages 0, VAT 19, one piece
  in.Parent = "some parent";  // a child: its own kind, whatever BERECHNUNGSART says
  // In SQL a null operand makes the whole product null, so one input that was not replaced would
  // show up in the amounts below. With the replacements, 100 x 1 stays 100, VAT is 19 and the
  // gross price 119.
  const TKalkErgebnis r = Run(in);
  EXPECT_EQ(r.PreisListe1, C("100"));
  EXPECT_EQ(r.PreisVK, C("100"));
  EXPECT_EQ(r.PreisMwst, C("19"));
  EXPECT_EQ(r.PreisBrutto, C("119"));
}

TEST_F(KalkulationTest, ZeroBasisGivesZeroPercent) {
  // Each inverse step divides by its basis. Zero percent for a zero basis lets an article without
  // a price be handled without an error.
  EXPECT_EQ(ProzAufschlagAusPreis(C("50"), Currency()), Currency());
  EXPECT_EQ(ProzEKAusPreis(C("50"), Currency()), Currency());
  EXPECT_EQ(ProzVKAusPreis(C("50"), 1, Currency()), Currency());
  EXPECT_EQ(ProzAufschlagsbetrag(C("50"), Currency()), Currency());
  // a purchase price equal to the list price is no discount, above it a negative one
  EXPECT_EQ(ProzEKAusPreis(C("110"), C("110")), Currency());
  // The purchase price is 11 above 110, which is 10 % and counts as a negative discount.
  EXPECT_EQ(ProzEKAusPreis(C("121"), C("110")), C("-10"));
  // An unknown basis gives an empty optional and not a zero amount, so a caller has to check it
  // before using the value.
  EXPECT_FALSE(Aufschlagsbasis("FOO", C("1"), C("2"), C("3")));
}

TEST_F(KalkulationTest, BadInputsRaiseTheCalculationError) {
  // Each input starts as a valid calculation and is then spoiled in one respect, so the error can
  // only come from that.
  TKalkEingaben kind = L("100", "1", "0", "0", "0");
  kind.KalkArt = "X";
  TKalkEingaben basis = L("100", "1", "0", "0", "0");
  basis.Aufschlagsbasis = "FOO";
  TKalkEingaben preise = L("100", "1", "0", "0", "0");
  preise.PreisListe.reset();
  preise.PreisEK.reset();
  // The list price times the factor alone is about 10 to the power of 16, before the markup is
  // added.
  TKalkEingaben gross = L("99999999999", "99999", "999", "0", "0");  // beyond the columns' range
  for (const TKalkEingaben* in : {&kind, &basis, &preise, &gross}) {
    try {
      Run(*in);
      ADD_FAILURE() << "no error for " << in->KalkArt.value_or("-");
    } catch (const EKalkulationsfehler& e) {
      // All four causes, the numeric overflow included, reach the caller with the same error type
      // and text.
      EXPECT_EQ(std::string(e.what()), "Fehler bei der Artikelkalkulation: ungültige Eingabewerte.");
    }
  }
  // the statement stays usable
  EXPECT_EQ(Run(L("10", "1", "0", "0", "0")).PreisVK, C("10"));
}

TEST_F(KalkulationTest, BillOfMaterialsSumsCountTheChildrensPieces) {
  // four chairs of 100 list (per piece) under an automatic bill of two pieces
  Exec(tenant_,
       {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, BERECHNUNGSART, PREIS_ZUSCHLAG, PREIS_LISTE, "
        "PREIS_LISTE1, PREIS_EK, PREIS_EK1, PREIS_LIEFER, PREIS_VERTRAGEN, PREIS_MONTAGE, PREIS_VK, ANZAHL) values "
        "('bom', 'S-1', 2, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2)",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, PARENT, PREIS_ZUSCHLAG, PREIS_LISTE, PREIS_LISTE1, "
        "PREIS_EK, PREIS_EK1, PREIS_LIEFER, PREIS_VERTRAGEN, PREIS_MONTAGE, PREIS_VK, ANZAHL) values "
        "('stuhl', 'A-1', 1, 'bom', 100, 100, 100, 60, 60, 2, 1, 3, 400, 4)",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, PARENT, PREIS_ZUSCHLAG, PREIS_LISTE, PREIS_LISTE1, "
        "PREIS_EK, PREIS_EK1, PREIS_LIEFER, PREIS_VERTRAGEN, PREIS_MONTAGE, PREIS_VK, ANZAHL) values "
        "('tisch', 'A-2', 1, 'bom', 300, 300, 300, 200, 200, 0, 0, 0, 300, 1)"});
  // The transaction from SetUp is older than the rows inserted above. A snapshot taken before them
  // would not show them, so it is ended and started anew.
  tr_->Commit();
  tr_->Start();
  // The positions follow the output order of P_KALKULATION_STCKLISTE: 0 is FPREIS_EK, 2 is
  // FPREIS_VK, 5 is FPREIS_ZUSCHLAG and 7 is FPREIS_LIEFER. Per-piece prices are multiplied by the
  // child's count, but PREIS_VK is already a total: 400 + 300.
  const auto sums = dm_->GetKalkulationStueckliste("bom");
  EXPECT_EQ(sums[0], C("440"));   // EK: 4 x 60 + 200
  EXPECT_EQ(sums[2], C("700"));   // VK: totals as they are
  EXPECT_EQ(sums[5], C("700"));   // ZUSCHLAG: 4 x 100 + 300
  EXPECT_EQ(sums[7], C("8"));     // LIEFER: 4 x 2
  // The list price can stay zero, because with Berechnungsart A the amounts come from the
  // children's sums and not from the typed prices.
  TKalkEingaben in = L("0", "1", "0", "0", "10");
  in.ArtID = "bom";
  in.Berechnungsart = "A";
  in.Anzahl = 2;
  const TKalkErgebnis r = Run(in);
  EXPECT_EQ(r.PreisZuschlag, C("700"));
  EXPECT_EQ(r.PreisVK, C("1260"));  // 90 % of 700, two pieces
  // 880 is the purchase sum of one bill, 440, times its two pieces.
  EXPECT_EQ(r.PreisErloes, C("1260") - C("880"));
  // an automatic bill without children is all zero
  in.ArtID = "leer";
  const TKalkErgebnis z = Run(in);
  EXPECT_EQ(z.PreisVK, Currency());
  EXPECT_EQ(z.PreisBrutto, Currency());
}

// Needs no tenant: it reads only the text of the update step. The multiplication by ANZAHL has to
// be in it, and no procedure may be left with an empty body.
TEST(KalkulationUpdater, LastStepInstallsTheCurrentBodies) {
  std::string all;
  for (const auto& item : UpdateScript("Update26auf27")) all += item + "\n";
  EXPECT_NE(all.find("CREATE OR ALTER PROCEDURE P_KALKULATION_STCKLISTE"), std::string::npos);
  EXPECT_NE(all.find("PREIS_ZUSCHLAG * COALESCE(ANZAHL, 1)"), std::string::npos);
  EXPECT_NE(all.find("CREATE OR ALTER PROCEDURE P_KALKULATION_ARTIKEL"), std::string::npos);
  EXPECT_EQ(all.find("BEGIN EXIT; END"), std::string::npos);
}

TEST_F(KalkulationTest, UpdaterBringsTheMendedSumsToAVersion26Tenant) {
  // a tenant of version 26 still sums the children's per-piece prices once
  tr_->Commit();
  // The test's own connection is closed before the procedure is replaced and the updater runs. The
  // order is again statement, transaction, data module. TearDown resets the first two once more,
  // which does nothing on an empty pointer.
  proc_.reset();
  tr_.reset();
  dm_.reset();
  // The old body fills only FPREIS_ZUSCHLAG, which is enough as nothing else is read here. The
  // version number 26 makes the updater start with the step that installs the new body.
  Exec(tenant_,
       {"CREATE OR ALTER PROCEDURE P_KALKULATION_STCKLISTE (ART_ID CHAR(30)) RETURNS (FPREIS_EK DECIMAL(15,4), "
        "FPREIS_EK1 DECIMAL(15,4), FPREIS_VK DECIMAL(15,4), FPREIS_LISTE DECIMAL(15,4), FPREIS_LISTE1 DECIMAL(15,4), "
        "FPREIS_ZUSCHLAG DECIMAL(15,4), FPREIS_BRUTTO DECIMAL(15,4), FPREIS_LIEFER DECIMAL(15,4), FPREIS_VERTRAGEN "
        "DECIMAL(15,4), FPREIS_MONTAGE DECIMAL(15,4), FPREIS_MWST DECIMAL(15,4), FPREIS_ERLOES DECIMAL(15,4), "
        "FPREIS_ERLOES1 DECIMAL(15,4), FPREIS_AUFSCHLAG DECIMAL(15,4)) AS BEGIN SELECT SUM(PREIS_ZUSCHLAG) FROM T_ART "
        "WHERE PARENT = :ART_ID INTO :FPREIS_ZUSCHLAG; END",
        "update T_VERSION set DBVERSION = 26",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, PARENT, PREIS_ZUSCHLAG, ANZAHL) values ('k', 'K', 1, "
        "'bom', 100, 4)"});
  // Opens a new connection for every call. The data module is gone by now, and a connection kept
  // from before the update might still run the old body it had loaded.
  auto summe = [&] {
    db::TAttachment a;
    a.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    db::TStatement p(&t);
    p.SetStoredProcName("P_KALKULATION_STCKLISTE");
    p.Param("ART_ID").SetString("bom");
    p.Execute();
    const Currency v = p.Field("FPREIS_ZUSCHLAG").AsCurrency();
    p.Close();
    t.Commit();
    return v;
  };
  // Proves that the old body is really in place: 100 is counted once despite four pieces. Without
  // this check the 400 after the update would show no change.
  EXPECT_EQ(summe(), C("100"));
  TDBUpdater updater;
  ASSERT_TRUE(updater.UpdateDatabase(tenant_)) << updater.LastError();
  EXPECT_EQ(Q("select DBVERSION from T_VERSION"), std::to_string(TDBUpdater::FinalVersion));
  EXPECT_EQ(summe(), C("400"));
}
