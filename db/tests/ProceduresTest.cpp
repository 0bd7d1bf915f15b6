/*
 * Checks the stored procedures of the schema and the rules the database itself enforces on plain
 * inserts, updates and deletes. Tests enter their rows with Exec, call a procedure through Proc
 * and read the outcome back with Call or Count; for a refused statement they look for part of the
 * message ErrorOf returns. Proc commits, so the statements after it see what the procedure wrote.
 * Steps within a test build on the rows of earlier ones and must keep their order. Expected counts
 * and running numbers hold in a fresh database, without rows of another test.
 */
#include "SchemaTestDb.h"

namespace kelmoria::db::testing {
namespace {

// An empty error text contains no expected part, so a statement that goes through where a refusal
// is expected fails the check too.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ProceduresTest : public TSchemaTest {
 protected:
  // A master article with list price 100; returns its key.
  std::string MasterArticle(const std::string& nr) {
    // The key is fetched before the insert, as the caller needs it to change the row or refer to
    // it.
    std::string id = Scalar("select UID from P_SELECT_UID");
    Exec("insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KURZTEXT, PREIS_LISTE) values (?, ?, 1, 'Tisch', 100)",
         {id, nr});
    return id;
  }
  std::string Call(const std::string& sql, const std::vector<std::string>& params = {}) { return Scalar(sql, params); }
  // Runs an executable procedure and answers one of its outputs.
  std::string Proc(const std::string& call, const std::string& output, const std::vector<std::string>& params = {}) {
    // A transaction of its own, committed before the answer is returned: a later Exec or Count
    // then finds the new rows, as when two planning orders have to share one project.
    TTransaction tr(att_.get());
    tr.Start();
    std::string v;
    try {
      TStatement st(&tr, "execute procedure " + call);
      for (size_t i = 0; i < params.size(); ++i) st.Param(i).SetString(params[i]);
      // No row and a null output both come back as an empty string, which the tests of a copy
      // without a target compare with. Trailing blanks are cut, since Firebird pads CHAR values to
      // their full length.
      if (st.Open() && !st.Field(output).IsNull()) v = TrimRight(st.Field(output).AsString());
      st.Close();
      tr.Commit();
    } catch (...) {
      // The statement belongs to the try block and is already destroyed when the rollback runs.
      // The error goes on to the test, so a failing procedure is not mistaken for an empty output.
      tr.Rollback();
      throw;
    }
    return v;
  }
};

// No article X is entered. With M as third input the prices come from the arguments; with A the
// children are summed, none are found and the result is 0.0000 although a list price of 1000 is
// passed. Results are compared as text, so the four decimals count.
TEST_F(ProceduresTest, PriceCalculationFollowsTheWorkedCases) {
  struct Case {
    const char* what;
    // Proc binds its parameters as strings and cannot pass null, so the inputs stand here as SQL
    // text.
    const char* args;  // the 17 inputs after I_ART_ID
    // List case: 1210 less 5 % sales discount is 1149.50, times a count of 2 gives 2299. Markup
    // case: 500 plus 20 % is 600, less 10 % gives 540.
    const char* vk;
    // Sales price less purchase cost. List case: 1000 x 1.10 less 40 % is 660, for two pieces
    // 1320, and 2299 - 1320 = 979. Markup case: 540 - 500 = 40.
    const char* erloes;
    // The revenue above plus the last two of the three surcharge rates. List case: 1 % and 3 % of
    // 1100 are 44, for two pieces 88, and 979 + 88 = 1067. In the third case 5 % and 2 % of 100
    // give 7, while the 10 before them changes none of the results.
    const char* erloes1;
    // Sales price with VAT: 2299 x 1.19 = 2735.81 and 540 x 1.19 = 642.60.
    const char* brutto;
    // Holds for one piece and before the sales discount: 1000 x 1.10 plus 10 % is 1210, even
    // though the count in that case is 2.
    const char* zuschlag;
  } cases[] = {
      {"list kind", "'L','LISTEN_PREIS','M',null,null,1000,1.10,10,40,5,0,2,1,3,19,2",
       "2299.0000", "979.0000", "1067.0000", "2735.8100", "1210.0000"},
      {"markup kind", "'A','EK_PREIS','M',null,500,null,1,0,0,10,20,0,0,0,19,1",
       "540.0000", "40.0000", "40.0000", "642.6000", "600.0000"},
      {"surcharges add to revenue 1", "'A','EK_PREIS','M',null,100,null,1,0,0,0,0,10,5,2,19,1",
       "100.0000", "0.0000", "7.0000", "119.0000", "100.0000"},
      {"null VAT is 19 %", "'A','EK_PREIS','M',null,100,null,null,null,null,null,null,null,null,null,null,null",
       "100.0000", "0.0000", "0.0000", "119.0000", "100.0000"},
      {"bill of materials without children", "'L','LISTEN_PREIS','A',null,0,1000,1,0,0,10,0,0,0,0,19,1",
       "0.0000", "0.0000", "0.0000", "0.0000", "0.0000"},
  };
  for (const auto& c : cases) {
    std::string call = std::string("P_KALKULATION_ARTIKEL('X',") + c.args + ")";
    // Proc answers a single output, so the procedure runs five times per case with the same
    // inputs.
    EXPECT_EQ(Proc(call, "A_PREIS_VK"), c.vk) << c.what;
    EXPECT_EQ(Proc(call, "A_PREIS_ERLOES"), c.erloes) << c.what;
    EXPECT_EQ(Proc(call, "A_PREIS_ERLOES1"), c.erloes1) << c.what;
    EXPECT_EQ(Proc(call, "A_PREIS_BRUTTO"), c.brutto) << c.what;
    EXPECT_EQ(Proc(call, "A_PREIS_ZUSCHLAG"), c.zuschlag) << c.what;
  }
}

TEST_F(ProceduresTest, PriceCalculationRefusesBadInputs) {
  // The first six inputs after the article key. The first row has a kind other than L and A, the
  // second asks for a price named NETTO, and the third names the list price but passes null for
  // it.
  const char* bad[] = {
      "'X','LISTEN_PREIS','M',null,1,1",
      "'L','NETTO','M',null,1,1",
      "'L','LISTEN_PREIS','M',null,null,null",
  };
  for (const char* b : bad) {
    // The other ten inputs are the same for every row and neutral (factor 1, no discounts or
    // surcharges, 19 % VAT, count 1), so that a refusal can only stem from the row under test.
    std::string sql = std::string("execute procedure P_KALKULATION_ARTIKEL('X',") + b + ",1,0,0,0,0,0,0,0,19,1)";
    EXPECT_TRUE(Has(ErrorOf(sql), "Artikelkalkulation")) << b;
  }
}

TEST_F(ProceduresTest, BillOfMaterialsSumsCountTheChildrensPieces) {
  std::string parent = MasterArticle("S1");
  Exec("update T_ART set ARTIKELTYP = 2, BERECHNUNGSART = 'A' where ID = ?", {parent});
  // Both children keep the list price 100 from MasterArticle and differ in PREIS_ZUSCHLAG. A sum
  // over the list prices would be 3 x 100 + 3 x 100 = 600, so the 450 below shows which column is
  // counted.
  for (const char* price : {"100", "50"}) {
    std::string child = MasterArticle("K");
    Exec(std::string("update T_ART set PARENT = ?, ANZAHL = 3, PREIS_ZUSCHLAG = ") + price + " where ID = ?",
         {parent, child});
  }
  // per-piece prices count once per piece of a child: 3 x 100 + 3 x 50
  EXPECT_EQ(Proc("P_KALKULATION_STCKLISTE(?)", "FPREIS_ZUSCHLAG", {parent}), "450.0000");
  // sales discount 10 % on the summed list price, times the parent's own count 2
  EXPECT_EQ(Proc("P_KALKULATION_ARTIKEL(?,'L','LISTEN_PREIS','A',null,0,0,1,0,0,10,0,0,0,0,19,2)", "A_PREIS_VK",
                 {parent}),
            "810.0000");
}

// The first call finds no shared rows and has to create them; the second must find and reuse them.
// The document numbers go on counting meanwhile, from 1 to 2.
TEST_F(ProceduresTest, TwoPlanningOrdersShareProjectAddressAndPlace) {
  std::string a = Proc("P_CREATE_LIGHT_PLANUNG('dusko')", "VORGANG_ID");
  std::string b = Proc("P_CREATE_LIGHT_PLANUNG('dusko')", "VORGANG_ID");
  EXPECT_NE(a, b);
  EXPECT_EQ(Count("T_PROJ where ID = '000000000000000000000000000000'"), 1);
  // The filter on PROJ_ID selects the shared master address. The copies made for each order must
  // not match it, or the count would be above 1.
  EXPECT_EQ(Count("T_ADR where ADRESSNUMMER = '000000' and PROJ_ID is null"), 1);
  EXPECT_EQ(Count("T_ADR_ORT where PLZ = '00000'"), 1);
  EXPECT_EQ(Call("select VORGANGSNUMMER from T_VORGANG where ID = ?", {a}), "qvo_nimbo_1");
  EXPECT_EQ(Call("select VORGANGSNUMMER from T_VORGANG where ID = ?", {b}), "qvo_nimbo_2");
  // each order has its own address copy with postal address and currency
  std::string adrA = Call("select KUNDEN_ID from T_VORGANG where ID = ?", {a});
  EXPECT_NE(adrA, Call("select KUNDEN_ID from T_VORGANG where ID = ?", {b}));
  EXPECT_EQ(Call("select VORGANG_ID from T_ADR where ID = ?", {adrA}), a);
  EXPECT_EQ(Count("T_ADR_ANSCHRIFTEN where ADR_ID = ? and RE_ANSCHRIFT = 'J'", {adrA}), 1);
  EXPECT_EQ(Call("select KUERZEL from T_ADR_WAEHRUNG where ADR_ID = ? and DEFAULTW = 'N'", {adrA}), "EUR");
}

TEST_F(ProceduresTest, ArticleCopiesNameTheFirstMaster) {
  std::string master = MasterArticle("M1");
  std::string copy = Proc("P_COPY_ART(?, null, 'VZ1')", "NEU_ART_ID", {master});
  // Copying a copy shows that URSPRUNG is passed on from the source: it names M1 again, not the
  // article the second copy was made from.
  std::string copyOfCopy = Proc("P_COPY_ART(?, null, 'VZ2')", "NEU_ART_ID", {copy});
  EXPECT_EQ(Call("select URSPRUNG from T_ART where ID = ?", {copy}), master);
  EXPECT_EQ(Call("select URSPRUNG from T_ART where ID = ?", {copyOfCopy}), master);
  EXPECT_EQ(Call("select VORGANGZEILE_ID from T_ART where ID = ?", {copyOfCopy}), "VZ2");

  // back into the master data: no line, no origin, suppliers copied along
  Exec("insert into T_ART_KONDITIONEN (ART_ID, ADR_ID, DEFAULTL) values (?, 'L1', 'J')", {copy});
  std::string stamm = Proc("P_COPY_ART_VZ_TO_STAMM(?, null)", "NEU_ART_ID", {copy});
  // In SQL null joined with a text is null. Without coalesce a null in one column would hide a
  // value left over in the other.
  EXPECT_EQ(Call("select coalesce(VORGANGZEILE_ID, '') || coalesce(URSPRUNG, '') from T_ART where ID = ?", {stamm}), "");
  EXPECT_EQ(Count("T_ART_KONDITIONEN where ART_ID = ?", {stamm}), 1);
}

TEST_F(ProceduresTest, StoreDeletionGuardsItsStock) {
  std::string art = MasterArticle("L1");
  std::string store = Call("select UID from P_SELECT_UID");
  // Entered with 'N' because a fresh schema already has a default store and refuses a second one,
  // as DuplicateRulesOfTheSchema checks.
  Exec("insert into T_ART_LAGER (ID, NAME, DEFAULTL) values (?, 'Außenlager', 'N')", {store});
  Exec("insert into T_BESTELL_LAGER (LAGER_ID, ADR_ID, ART_ID, LAM) values (?, 'A', ?, 5)", {store, art});
  EXPECT_TRUE(Has(ErrorOf("delete from T_ART_LAGER where ID = ?", {store}), "enthält noch Bestand"));
  EXPECT_TRUE(Has(ErrorOf("delete from T_ART where ID = ?", {art}), "Lagerbestand"));
  // With the stock at 0 the same delete passes. It also takes the store's record along, the only
  // one this article had, so the final count is 0.
  Exec("update T_BESTELL_LAGER set LAM = 0 where LAGER_ID = ?", {store});
  Exec("delete from T_ART_LAGER where ID = ?", {store});
  EXPECT_EQ(Count("T_BESTELL_LAGER where ART_ID = ?", {art}), 0);
}

TEST_F(ProceduresTest, ArticleWithOpenPurchaseOrdersStays) {
  std::string art = MasterArticle("B1");
  // ZBM 4 against BEM 1 counts as an open order, 4 against 4 does not. The record names no store
  // and sets no stock, so this refusal differs from the one for stock on hand.
  Exec("insert into T_BESTELL_LAGER (ADR_ID, ART_ID, ZBM, BEM) values ('K', ?, 4, 1)", {art});
  EXPECT_TRUE(Has(ErrorOf("delete from T_ART where ID = ?", {art}), "offene Bestellungen"));
  Exec("update T_BESTELL_LAGER set BEM = 4 where ART_ID = ?", {art});
  // Exec throws on a database error, so the delete going through is the check itself.
  Exec("delete from T_ART where ID = ?", {art});
}

TEST_F(ProceduresTest, ArchivedProjectOnlyLeavesTheArchive) {
  Exec("insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('P1', 'P-1', 'N')");
  // Document and project both start with 'N', so the 'J' read from V1 further down can only come
  // from archiving the project.
  Exec("insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('V1', 'P1', -1, 'AN-1', 'N')");
  EXPECT_EQ(Count("T_PROJ_RECHTE where PROJ_ID = 'P1'"), 1);  // default rights copied
  Exec("update T_PROJ set ARCHIV = 'J' where ID = 'P1'");
  EXPECT_EQ(Call("select ARCHIV from T_VORGANG where ID = 'V1'"), "J");
  EXPECT_TRUE(Has(ErrorOf("update T_PROJ set TITEL = 'neu' where ID = 'P1'"), "archiviert"));
  // Leaving the archive is a statement of its own; the title change refused before passes only
  // after it. The way back does not reach the documents: V1 stays archived, as the last check
  // shows.
  Exec("update T_PROJ set ARCHIV = 'N' where ID = 'P1'");
  Exec("update T_PROJ set TITEL = 'neu' where ID = 'P1'");
  EXPECT_EQ(Proc("P_IST_PROJ_ARCHIV('P1', 'N')", "RESULT"), "N");
  EXPECT_EQ(Proc("P_IST_VORGANG_ARCHIV('V1', 'N')", "RESULT"), "J");
}

// The cases share one database and run in the order listed. Accepted statements leave their rows
// for later cases: the project copy of K1 accepted in the fourth case is the row the fifth tries
// to turn into a master. Inserting or moving a case can therefore change what the following ones
// meet.
TEST_F(ProceduresTest, DuplicateRulesOfTheSchema) {
  Exec("insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('P1', 'P-1', 'N')");
  struct Case {
    const char* what;
    // Rows the case needs first. Empty when the fresh schema or an earlier case already supplies
    // the rival row, as with the default store.
    std::vector<std::string> before;
    std::string refused;  // empty: the statement must pass
    // Part of the expected error text, such as an index name or a German message; null when the
    // statement must pass without an error.
    const char* message;
  } cases[] = {
      {"second active document number",
       {"insert into T_VORGANG (PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('P1', -1, 'AN-7', 'N')"},
       "insert into T_VORGANG (PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('P1', -2, 'AN-7', 'N')",
       "Vorgangsnummer bereits vorhanden."},
      {"backup copy with the number", {},
       "insert into T_VORGANG (PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, BACKUP_STATUS) values ('P1', -1, 'AN-7', 'N', 1)",
       nullptr},
      {"second master address number",
       {"insert into T_ADR (ADR_TYP, ADRESSNUMMER, MATCHCODE) values (2, 'K1', 'A')"},
       "insert into T_ADR (ADR_TYP, ADRESSNUMMER, MATCHCODE) values (3, 'K1', 'B')", "T_ADR_IDX3"},
      {"copy keeps the master's number", {},
       "insert into T_ADR (PROJ_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE) values ('P1', 2, 'K1', 'A')", nullptr},
      {"copy made a master under a number in use (the copy and master K1 above)", {},
       "update T_ADR set PROJ_ID = null where PROJ_ID = 'P1' and ADRESSNUMMER = 'K1'", "T_ADR_IDX3"},
      {"second own address",
       {"insert into T_ADR (ADR_TYP, ADRESSNUMMER, MATCHCODE) values (0, 'M1', 'E')"},
       "insert into T_ADR (ADR_TYP, ADRESSNUMMER, MATCHCODE) values (0, 'M2', 'F')", "T_ADR_IDX4"},
      {"second master payment term with the text", {},
       "insert into T_ADR_ZAHLBED (ZAHL_TEXT) values ('Zahlbar sofort ohne Abzug')", "Zahlungsbedingung bereits vorhanden."},
      {"second default store", {}, "insert into T_ART_LAGER (NAME, DEFAULTL) values ('Zweit', 'J')",
       "Standardlager"},
      {"second master-store record",
       {"insert into T_BESTELL_LAGER (LAGER_ID, ADR_ID, ART_ID) values ((select ID from T_ART_LAGER), 'A', 'X')"},
       "insert into T_BESTELL_LAGER (LAGER_ID, ADR_ID, ART_ID) values ((select ID from T_ART_LAGER), 'A', 'X')",
       "T_BESTELL_LAGER_IDX3"},
      {"customer records may repeat",
       {"insert into T_BESTELL_LAGER (ADR_ID, ART_ID) values ('A', 'X')"},
       "insert into T_BESTELL_LAGER (ADR_ID, ART_ID) values ('A', 'X')", nullptr},
      {"project rights per group", {},
       "insert into T_PROJ_RECHTE (PROJ_ID, BENUTZERGRUPPE) values ('P1', '-1')", "Projektrechte"},
      {"manufacturer code in other case",
       {"insert into T_ADR_FOS (FOS) values ('abc')"},
       "insert into T_ADR_FOS (FOS) values ('Abc')", "T_ADR_FOS_IDX1"},
      {"invoice journal once per document",
       {"insert into T_RE_JOURNAL (VORGANG_ID) values ('V9')"},
       "insert into T_RE_JOURNAL (VORGANG_ID) values ('V9')", "T_RE_JOURNAL_IDX1"},
  };
  for (const auto& c : cases) {
    for (const auto& s : c.before) Exec(s);
    std::string err = ErrorOf(c.refused);
    if (c.message)
      EXPECT_TRUE(Has(err, c.message)) << c.what << ": " << err;
    else
      EXPECT_EQ(err, "") << c.what;
  }
  // 'abc' was entered and 'ABC' is read back: the code is stored in capitals, which is why 'Abc'
  // collided with it.
  EXPECT_EQ(Call("select FOS from T_ADR_FOS"), "ABC");
}

// Two sessions that each check and then store the same number: the check
// sees nothing of the other's uncommitted row, the unique index does.
TEST_F(ProceduresTest, ConcurrentSessionsCannotStoreTheSameNumber) {
  Exec("insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('P1', 'P-1', 'N')");
  struct Case {
    const char* what;
    const char* sql;
  } cases[] = {
      {"address number", "insert into T_ADR (ADR_TYP, ADRESSNUMMER, MATCHCODE) values (2, 'K77', 'X')"},
      {"document number",
       "insert into T_VORGANG (PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('P1', -1, 'AN-77', 'N')"},
  };
  // A second attachment, since the rule is about two sessions that do not see each other's open
  // work.
  auto other = Connect();
  for (const auto& c : cases) {
    TTransaction first(att_.get());
    first.Start();
    TStatement a(&first, c.sql);
    a.Execute();
    // The first row is stored but not committed at this point. The second insert has to fail at
    // once: the commit follows on the same thread, so an insert waiting for it would never return.
    EXPECT_THROW(Exec(c.sql, {}, other.get()), std::exception) << c.what;
    // Only now does the first row become permanent, and the counts below must find exactly this
    // one.
    first.Commit();
  }
  EXPECT_EQ(Count("T_ADR where ADRESSNUMMER = 'K77'"), 1);
  EXPECT_EQ(Count("T_VORGANG where VORGANGSNUMMER = 'AN-77'"), 1);
}

TEST_F(ProceduresTest, AddressCopiesCarryPostalAddressesContactsAndCurrency) {
  Exec("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, BEARBEITER) values ('A1', 2, 'K1', 'KUNDE', 'anna')");
  Exec("insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('O1', '12345', 'Köln', 'Deutschland')");
  Exec("insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
       "values ('AN1', 'A1', 'Firma', 'Kunde', 'O1', 'J', 'J')");
  Exec("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, GESPERRT, SPERRBEMERKUNG) values ('K1', 'AN1', 'Meier', 'J', 'gesperrt')");
  // K2 belongs to a project, unlike K1. It is there to show that copying the address leaves such
  // contacts out.
  Exec("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, PROJ_ID) values ('K2', 'AN1', 'Vertreterkopie', 'PX')");
  Exec("insert into T_ADR_PROVISION (KONTAKT_ID, PROV_ART, PROV_PROZ) values ('K1', 'P', 5)");
  Exec("insert into T_ADR_WAEHRUNG (ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('A1', 'EUR', 1, 'N')");
  Exec("insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('P1', 'P-1', 'N')");

  // With neither a project nor a document to copy for, nothing is created and the key comes back
  // empty.
  EXPECT_EQ(Proc("P_COPY_ADR('A1', null, null)", "NEU_ADR_ID"), "");
  std::string copy = Proc("P_COPY_ADRESSEN('A1', 'P1', null)", "NEU_ADR_ID");
  // "K1/P1/-" reads: number kept, new project entered, BEARBEITER 'anna' not taken over. The trim
  // removes blank padding from the key, and coalesce keeps a null from wiping out the whole line.
  EXPECT_EQ(Call("select ADRESSNUMMER || '/' || trim(PROJ_ID) || '/' || coalesce(BEARBEITER, '-') from T_ADR where ID = ?", {copy}),
            "K1/P1/-");
  std::string an = Call("select ID from T_ADR_ANSCHRIFTEN where ADR_ID = ?", {copy});
  // only the master contact comes along, with its lock marks and commission
  EXPECT_EQ(Count("T_ADR_KONTAKT where ANSCHRIFT_ID = ?", {an}), 1);
  std::string kontakt = Call("select ID from T_ADR_KONTAKT where ANSCHRIFT_ID = ?", {an});
  EXPECT_EQ(Call("select GESPERRT || SPERRBEMERKUNG from T_ADR_KONTAKT where ID = ?", {kontakt}), "Jgesperrt");
  EXPECT_EQ(Count("T_ADR_PROVISION where KONTAKT_ID = ?", {kontakt}), 1);
  EXPECT_EQ(Count("T_ADR_WAEHRUNG where ADR_ID = ?", {copy}), 1);

  // a representative for a project
  EXPECT_EQ(Proc("P_COPY_ADR_KONTAKT1('K1', null, null)", "NEU_KONTAKT_ID"), "");
  // The copy stays at the postal address AN1 of the original and differs by its project and
  // document.
  std::string rep = Proc("P_COPY_ADR_KONTAKT1('K1', 'P1', 'V1')", "NEU_KONTAKT_ID");
  EXPECT_EQ(Call("select trim(ANSCHRIFT_ID) || trim(PROJ_ID) || trim(VORGANG_ID) from T_ADR_KONTAKT where ID = ?", {rep}),
            "AN1P1V1");

  // swapping the project's customer replaces the old copy
  Exec("update T_PROJ set KUNDEN_ID = ? where ID = 'P1'", {copy});
  // Makes a new copy of A1, enters it as the project's customer and removes the old copy together
  // with its postal addresses.
  std::string neu = Proc("P_CHANGE_KUNDEN_ADRESSE('P1', null, ?, 'A1')", "NEU_ADR_ID", {copy});
  EXPECT_EQ(Call("select KUNDEN_ID from T_PROJ where ID = 'P1'"), neu);
  EXPECT_EQ(Count("T_ADR where ID = ?", {copy}), 0);
  EXPECT_EQ(Count("T_ADR_ANSCHRIFTEN where ADR_ID = ?", {copy}), 0);
}

TEST_F(ProceduresTest, AddressExportTakesInvoiceAddressFirstTermAndDefaultCurrency) {
  Exec("insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('O1', '1', 'Ulm', 'D')");
  Exec("insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('O2', '2', 'Köln', 'D')");
  // Rows are entered out of key order, B2 and B3 before B1, Z2 before Z1, V2 before V1. "First"
  // thus means the lowest key and not the earliest insert: Z1 gives 'sofort', A1 'Erste' and V1
  // 'DKK'.
  const char* rows[] = {
      // B: the invoice address among delivery addresses, the first of two
      // terms, the default among three currencies (18 rows joined)
      "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE) values ('B', 2, 'K2', 'B')",
      "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
      "values ('B2', 'B', 'Firma', 'Lager', 'O1', 'N', 'J')",
      "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
      "values ('B3', 'B', 'Firma', 'Zentrale', 'O2', 'J', 'N')",
      "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
      "values ('B1', 'B', 'Firma', 'Halle', 'O1', 'N', 'J')",
      "insert into T_ADR_ZAHLBED (ID, ADR_ID, ZAHL_TEXT) values ('Z2', 'B', 'später')",
      "insert into T_ADR_ZAHLBED (ID, ADR_ID, ZAHL_TEXT) values ('Z1', 'B', 'sofort')",
      "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('W1', 'B', 'CHF', 1, 'N')",
      "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('W3', 'B', 'EUR', 1, 'J')",
      "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('W2', 'B', 'USD', 1, 'N')",
      // A: no invoice address and no default currency: the first of each
      "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE) values ('A', 2, 'K1', 'A')",
      "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
      "values ('A2', 'A', 'Herr', 'Zweite', 'O1', 'N', 'J')",
      "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
      "values ('A1', 'A', 'Herr', 'Erste', 'O2', 'N', 'J')",
      "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('V2', 'A', 'GBP', 1, 'N')",
      "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('V1', 'A', 'DKK', 1, 'N')",
      // C: nothing but the head; a project copy of A is no master address
      "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE) values ('C', 1, 'K3', 'C')",
      "insert into T_ADR (ID, PROJ_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE) values ('P', 'PX', 2, 'K1', 'Kopie')",
  };
  for (const char* r : rows) Exec(r);
  TTransaction tr(att_.get());
  tr.Start();
  TStatement st(&tr,
                "select ADRESSNUMMER || '|' || coalesce(NAME1, '-') || '|' || coalesce(ORT, '-') || '|' || "
                "coalesce(RE_ANSCHRIFT, '-') || '|' || coalesce(ZAHL_TEXT, '-') || '|' || coalesce(KUERZEL, '-') "
                "from P_EXPORT_ADRESSE");
  std::vector<std::string> got;
  // Open already stands on the first row and tells whether there is one; Fetch moves on until it
  // answers false.
  for (bool r = st.Open(); r; r = st.Fetch()) got.push_back(st.Field(0).AsString());
  tr.Commit();
  // One line per master address, although B joins to 3 x 2 x 3 = 18 rows. The query has no order
  // by, so the sorting by number is expected from the procedure; the project copy 'Kopie' must not
  // appear.
  EXPECT_EQ(got, (std::vector<std::string>{"K1|Erste|Köln|N|-|DKK", "K2|Zentrale|Köln|J|sofort|EUR", "K3|-|-|-|-|-"}));
}

TEST_F(ProceduresTest, DeletingTheLastContactOfAnAccountDeletesTheAccount) {
  Exec("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE) values ('A1', 0, 'M1', 'EIGEN')");
  Exec("insert into T_ADR_ORT (ID, PLZ, LAND) values ('O1', '1', 'D')");
  Exec("insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
       "values ('AN1', 'A1', 'Firma', 'Eigen', 'O1', 'J', 'J')");
  Exec("insert into T_ADR_MITARBEITER (ID, KONTO_NAME) values ('M1', 'anna')");
  Exec("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, MITARBEITER_ID) values ('K1', 'AN1', 'Anna', 'M1')");
  Exec("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, MITARBEITER_ID, PROJ_ID) values ('K2', 'AN1', 'Anna', 'M1', 'P')");
  // Contact K1 still refers to the account, so it has to survive this delete. The order matters:
  // the account may go only with the second one.
  Exec("delete from T_ADR_KONTAKT where ID = 'K2'");
  EXPECT_EQ(Count("T_ADR_MITARBEITER"), 1);
  Exec("delete from T_ADR_KONTAKT where ID = 'K1'");
  EXPECT_EQ(Count("T_ADR_MITARBEITER"), 0);
}

TEST_F(ProceduresTest, ConfirmationGoesWithItsLastLink) {
  Exec("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE) values ('L1', 1, 'L1', 'HERSTELLER')");
  Exec("insert into T_BL (ID, ADR_ID, BESTELLNUMMER, BESTELLER) values ('B1', 'L1', 'BL-1', 'anna')");
  Exec("insert into T_BL (ID, ADR_ID, BESTELLNUMMER, BESTELLER) values ('B2', 'L1', 'BL-2', 'anna')");
  // The key is left to the database and read back below, which works because this is the table's
  // single row.
  Exec("insert into T_HERST_AB (ADR_ID, NUMMER, DATUM, DATEINAME, DATEI_HASH) values "
       "('L1', 'AB-1', current_date, 'ab.pdf', '0123456789ABCDEF0123456789ABCDEF')");
  std::string ab = Call("select ID from T_HERST_AB");
  Exec("insert into T_HERST_AB_BL (BL_ID, HERST_AB_ID) values ('B1', ?)", {ab});
  Exec("insert into T_HERST_AB_BL (BL_ID, HERST_AB_ID) values ('B2', ?)", {ab});
  // Only the orders are deleted, not the link rows. B2 still holds the confirmation after this
  // step; once B2 goes as well, nothing refers to it and it disappears.
  Exec("delete from T_BL where ID = 'B1'");
  EXPECT_EQ(Count("T_HERST_AB"), 1);
  Exec("delete from T_BL where ID = 'B2'");
  EXPECT_EQ(Count("T_HERST_AB"), 0);
}

}  // namespace
}  // namespace kelmoria::db::testing
