// The article list's filter on a real tenant (a table of inputs and the
// rows they list) and the multi-edit: exactly the ticked columns of exactly
// the selected rows, the supplier added once, standard only where none was.
#include <map>

#include "MasterdataTestSupport.h"
#include "UnitArtikellisteFilter.h"
#include "UnitBlanks.h"
#include "UnitDBUpper.h"
#include "UnitDMArtikel.h"
#include "UnitStammArtikelMultiEdit.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

Currency C(const char* s) { return Currency::FromString(s); }

class ArtikellisteTest : public MasterdataDbTest {
 protected:
  // The rows differ in what the filter looks at: a1 and a2 in the article group, a3 is blocked, s1
  // is a bill of materials with the child k1, c1 has an origin and v1 an order line. The closing
  // update gives all articles the same markup basis, against which the multi-edit's change stands
  // out.
  void SetUp() override {
    MasterdataDbTest::SetUp();
    Exec(tenant_,
         {"insert into T_ART_WARENGRUPPE (ID, NAME) values ('wg1', 'Stühle')",
          "insert into T_ART_WARENGRUPPE (ID, NAME) values ('wg2', 'Tische')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, WARENGRUPPE, "
          "PROZ_EK, PROZ_VK, PROZ_MWST, PREIS_LISTE, PREIS_EK) values ('a1', 'AB-1', 'STUHL', 'Drehstuhl', 1, 'N', "
          "'wg1', 10, 5, 19, 100, 60)",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, WARENGRUPPE, "
          "PROZ_EK, PROZ_VK, PROZ_MWST, PREIS_LISTE, PREIS_EK) values ('a2', 'ab-2', 'TISCH', 'Tisch_rund', 1, 'N', "
          "'wg2', 10, 5, 19, 200, 120)",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, WARENGRUPPE, "
          "PROZ_EK, PROZ_VK, PROZ_MWST) values ('a3', 'Ab-3', 'SPERR', 'Tischbein', 1, 'J', 'wg2', 10, 5, 19)",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, WARENGRUPPE, "
          "PROZ_EK, PROZ_VK, PROZ_MWST) values ('s1', 'S-1', 'SET', 'Sitzgruppe', 2, 'N', 'wg1', 10, 5, 19)",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, PARENT) "
          "values ('k1', 'K-1', 'KIND', 'Kind', 1, 'N', 's1')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, URSPRUNG) "
          "values ('c1', 'AB-1', 'STUHL', 'Kopie', 1, 'N', 'a1')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, VORGANGZEILE_ID) "
          "values ('v1', 'V-1', 'ZEILE', 'Zeile', 1, 'N', 'z1')",
          "update T_ART set AUFSCHLAGSBASIS = 'EK_PREIS'"});
  }
  // Sorting makes the result independent of the list's own order. Duplicates stay visible, since
  // the IDs are joined and not put into a set; no rows give an empty string.
  std::string Ids(const TArtikellisteEingaben& e) {
    TDMArtikel a(*dm_);
    a.Open("", "", BuildArtikellisteFilter(e));
    a.FetchAll();
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < a.Artikel.RecordCount(); ++i) ids.push_back(a.Artikel.RowAt(i).AsString("ID"));
    std::sort(ids.begin(), ids.end());
    std::string s;
    for (const auto& id : ids) s += (s.empty() ? "" : ",") + id;
    return s;
  }
};

}  // namespace

TEST_F(ArtikellisteTest, FiltersListTheExpectedRows) {
  // Inserted only for this test, because another master article in SetUp would raise the counts of
  // six and five that the multi-edit tests rely on.
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT) "
                 "values ('u1', 'Ü-1', 'öko-stuhl', 'Bürostuhl groß', 1, 'N')"});
  struct Case {
    const char* name;
    std::function<void(TArtikellisteEingaben&)> set;
    const char* rows;
  };
  // "tisch_" would also match Tischbein, the underscore standing for the b, but a3 is blocked and
  // stays out; with blocked articles shown, "Tisch" finds both. The copy c1 shares number and
  // matchcode with a1 and yet appears in no case. The filter has no clause on URSPRUNG, so it is
  // the article query itself that leaves it out.
  const Case cases[] = {
      {"masters, no blocked", [](auto&) {}, "a1,a2,k1,s1,u1"},
      {"blocked shown", [](auto& e) { e.GesperrteAnzeigen = true; }, "a1,a2,a3,k1,s1,u1"},
      {"order-line articles too", [](auto& e) { e.VorgangsArtikel = true; }, "a1,a2,k1,s1,u1,v1"},
      {"no bills of materials", [](auto& e) { e.Stuecklisten = false; }, "a1,a2,k1,u1"},
      {"children of a bill", [](auto& e) { e.Parent = "s1"; }, "k1"},
      {"number ab in any case", [](auto& e) { e.Artikelnummer = "ab"; e.GesperrteAnzeigen = true; }, "a1,a2,a3"},
      {"short text with typed underscore as wildcard", [](auto& e) { e.Kurztext = "tisch_"; }, "a2"},
      {"short text prefix", [](auto& e) { e.Kurztext = "Tisch"; e.GesperrteAnzeigen = true; }, "a2,a3"},
      {"matchcode", [](auto& e) { e.Matchcode = "st"; }, "a1"},
      {"quote in text stays a value", [](auto& e) { e.Matchcode = "x' or '1'='1"; }, ""},
      {"article group", [](auto& e) { e.Warengruppe = "wg2"; }, "a2"},
      {"umlaut typed in lower case", [](auto& e) { e.Kurztext = "bü"; }, "u1"},
      {"ÖKO finds a matchcode in lower case", [](auto& e) { e.Matchcode = "ÖKO"; }, "u1"},
      {"number with umlaut", [](auto& e) { e.Artikelnummer = "ü-"; }, "u1"},
      {"ß stays ß", [](auto& e) { e.Kurztext = "bürostuhl groß"; }, "u1"},
      {"no read right", [](auto& e) { e.Leserecht = false; e.GesperrteAnzeigen = true; }, ""},
  };
  for (const auto& c : cases) {
    TArtikellisteEingaben e;
    c.set(e);
    EXPECT_EQ(Ids(e), c.rows) << c.name;
  }
}

TEST_F(ArtikellisteTest, TypedTextIsUpperCasedExactlyAsTheDatabaseDoes) {
  // every letter the tenant can store (cp1252), upper-cased by the database
  // in a real text column and by the filter
  std::vector<std::string> letters;
  for (char c = 'a'; c <= 'z'; ++c) letters.emplace_back(1, c);
  // Builds the two-byte UTF-8 form of each code: the upper two bits go into the first byte, the
  // lower six into the second. 0xE4 becomes C3 A4, which is ä.
  for (unsigned u = 0xA0; u <= 0xFF; ++u)
    letters.push_back(std::string{static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))});
  // These letters lie outside the range above although cp1252 has them, so they are listed by
  // hand.
  for (const char* extra : {"š", "œ", "ž", "Š", "Œ", "Ž", "Ÿ", "€"}) letters.emplace_back(extra);
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  db::TStatement ins(&t, "insert into T_ART_WARENGRUPPE (ID, NAME) values (:ID, :NAME)");
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // The prefix z and the index tie each letter to its row. The select below uses the prefix to
    // leave out the article groups from SetUp.
    ins.Param("ID").SetString("z" + std::to_string(i));
    ins.Param("NAME").SetString(letters[i]);
    ins.Execute();
  }
  db::TStatement sel(&t, "select ID, upper(NAME) from T_ART_WARENGRUPPE where ID starting with 'z'");
  std::map<std::string, std::string> upper;
  // Rows may come in any order, so the results are stored by ID. The ID is trimmed on the right,
  // since padding blanks would keep the lookup of "z0" from finding it.
  for (bool row = sel.Open(); row; row = sel.Fetch()) upper[blanks::TrimRight(sel.Field(0).AsString())] = sel.Field(1).AsString();
  // The results are already copied into the map, so the rollback can remove the letters from the
  // article groups again.
  t.Rollback();
  // The letter stands between x and y to show that it is handled inside a word. A letter missing
  // from the map would give an empty string and fail here.
  for (std::size_t i = 0; i < letters.size(); ++i)
    EXPECT_EQ(DBUpper("x" + letters[i] + "y"), "X" + upper["z" + std::to_string(i)] + "Y") << letters[i];
}

TEST_F(ArtikellisteTest, ClausesComeInTheirOrderWithBoundValues) {
  TArtikellisteEingaben e;
  // Without the read right the filter adds a condition that is always false, so the list stays
  // empty whatever else is typed.
  e.Leserecht = false;
  e.Parent = "s1";
  e.Stuecklisten = false;
  e.Artikelnummer = "a";
  e.Kurztext = "b";
  e.Matchcode = "c";
  e.Warengruppe = "wg1";
  const TArtFilter f = BuildArtikellisteFilter(e);
  EXPECT_EQ(f.Conditions,
            " and (VORGANGZEILE_ID is null) and (1=0) and (PARENT = :F_PARENT) and (ARTIKELTYP <> 2)"
            " and (upper(ARTIKELNUMMER_E) like :F_ARTIKELNUMMER_E) and (upper(KURZTEXT) like :F_KURZTEXT)"
            " and (upper(MATCHCODE) like :F_MATCHCODE) and (GESPERRT = 'N') and (WARENGRUPPE = :F_WARENGRUPPE)");
  // Only the five clauses with typed or chosen values have a parameter; the fixed ones have none.
  // ASSERT ends the test before an index into a shorter list. Element 1 is the article number: "a"
  // is bound as "A%".
  ASSERT_EQ(f.Params.size(), 5u);
  EXPECT_EQ(std::get<std::string>(f.Params[1].second), "A%");
}

TEST_F(ArtikellisteTest, MultiEditChangesTickedColumnsOfSelectedRowsOnly) {
  TStammArtikelMultiEditDaten m(*dm_);
  // Seven articles are inserted and six loaded. Blocked ones are among them, as a3 is ticked
  // below.
  m.LoadArtikel();
  // every master article, order-line copies not
  EXPECT_EQ(m.MemData.RecordCount(), 6u);
  // Rows come loaded with their tick set, so all are cleared before two are chosen.
  m.SetAlle(false);
  for (const char* id : {"a1", "a3"}) {
    // ASSERT and not EXPECT: after a failed search the edit would tick whichever row happens to be
    // current.
    ASSERT_TRUE(m.MemData.Locate("ID", std::string(id)));
    m.MemData.Edit();
    m.MemData.SetValue("CHECK", std::string("J"));
    m.MemData.Post();
  }
  TMultiEditWerte w;
  w.Spalten["PROZ_VK"] = C("7.5");
  w.Spalten["WARENGRUPPE"] = std::string("wg2");
  w.Spalten["AUFSCHLAGSBASIS"] = MultiEditPreisbasen()[1];
  // The columns follow a fixed order of their own, neither that of the assignments above nor the
  // alphabet.
  EXPECT_EQ(TStammArtikelMultiEditDaten::UpdateSQL(w),
            "update T_ART set PROZ_VK=:PROZ_VK,AUFSCHLAGSBASIS=:AUFSCHLAGSBASIS,WARENGRUPPE=:WARENGRUPPE where ID =:ID");
  m.ApplyChanges(w);
  // In SQL one null makes the whole joined string null, hence the coalesce. PROZ_EK and PROZ_MWST
  // are not ticked and have to keep 10 and 19.
  const std::string row = "select PROZ_EK || '|' || PROZ_VK || '|' || coalesce(AUFSCHLAGSBASIS, '-') || '|' || "
                          "trim(WARENGRUPPE) || '|' || PROZ_MWST from T_ART where ID = ";
  EXPECT_EQ(Q(row + "'a1'"), "10.0000|7.5000|LISTEN_PREIS|wg2|19.00");
  EXPECT_EQ(Q(row + "'a3'"), "10.0000|7.5000|LISTEN_PREIS|wg2|19.00");
  // a2 was in wg2 from the start, so its untouched discount and markup basis are what show that it
  // was skipped.
  EXPECT_EQ(Q(row + "'a2'"), "10.0000|5.0000|EK_PREIS|wg2|19.00");
  EXPECT_EQ(Q(row + "'s1'"), "10.0000|5.0000|EK_PREIS|wg1|19.00");
  // nothing ticked: nothing written
  EXPECT_EQ(TStammArtikelMultiEditDaten::UpdateSQL({}), "");
  // a column outside the list never reaches the statement
  TMultiEditWerte bad;
  bad.Spalten["PREIS_VK=0, GESPERRT"] = std::string("J");
  // A column name can't be bound like a value, so an unknown one has to be refused before it
  // becomes part of the SQL.
  EXPECT_THROW(m.ApplyChanges(bad), std::exception);
}

TEST_F(ArtikellisteTest, AddingASupplierSkipsLinkedArticlesAndSetsTheStandardOnlyWhereNone) {
  Exec(tenant_,
       {"insert into T_KONDITIONEN (ID, PROZ_EK) values ('kl', 33)",
        "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID) values ('ak', 'lief', 'kl')",
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', 'L2', 'N')",
        // a1 has this supplier, a2 another one
        "insert into T_KONDITIONEN (ID) values ('x1')", "insert into T_KONDITIONEN (ID) values ('x2')",
        "insert into T_ART_KONDITIONEN (ART_ID, KONDITION_ID, ADR_ID, DEFAULTL) values ('a1', 'x1', 'lief', 'J')",
        "insert into T_ART_KONDITIONEN (ART_ID, KONDITION_ID, ADR_ID, DEFAULTL) values ('a2', 'x2', 'lief2', 'J')"});
  TStammArtikelMultiEditDaten m(*dm_);
  m.LoadArtikel();
  TMultiEditWerte w;
  w.Lieferant = "lief";
  // No ticks are changed after loading, so all six articles take part. Spalten is empty, which
  // shows that a supplier can be added without changing any column.
  EXPECT_EQ(m.ApplyChanges(w), 5);  // six selected, one already linked
  EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN where ADR_ID = 'lief' and ART_ID = 'a1'"), "1");
  // a2 already has lief2 as its standard, so the new link must not claim it as well.
  EXPECT_EQ(Q("select DEFAULTL from T_ART_KONDITIONEN where ADR_ID = 'lief' and ART_ID = 'a2'"), "N");
  // a3 had no supplier and gets this one as standard. The link takes over the article's own
  // number, and the price missing in the article arrives as 0.00.
  EXPECT_EQ(Q("select DEFAULTL || '|' || ARTIKELNUMMER || '|' || PREIS_LISTE from T_ART_KONDITIONEN where "
              "ADR_ID = 'lief' and ART_ID = 'a3'"),
            "J|Ab-3|0.00");
  EXPECT_EQ(Q("select PREIS_EK || '|' || PREIS_LISTE from T_ART_KONDITIONEN where ADR_ID = 'lief' and ART_ID = 'a2'"),
            "120.00|200.00");
  // each link has its own copy of the supplier's condition
  EXPECT_EQ(Q("select count(distinct k.ID) from T_ART_KONDITIONEN a join T_KONDITIONEN k on k.ID = a.KONDITION_ID "
              "where a.ADR_ID = 'lief' and k.PROZ_EK = 33 and k.ID <> 'kl'"),
            "5");
}

TEST_F(ArtikellisteTest, AFailingMultiEditWritesNothing) {
  TStammArtikelMultiEditDaten m(*dm_);
  m.LoadArtikel();
  TMultiEditWerte w;
  w.Spalten["PROZ_VK"] = C("8");
  // The text is too long for its column, so the database rejects the row. PROZ_VK alone would have
  // been accepted, which is why its value is the one checked afterwards.
  w.Spalten["WARENGRUPPE"] = std::string("eine viel zu lange Gruppe, die nicht in dreißig Zeichen passt");
  EXPECT_THROW(m.ApplyChanges(w), std::exception);
  // No article starts with 8, so a single match would be a change that survived the failure.
  EXPECT_EQ(Q("select count(*) from T_ART where PROZ_VK = 8"), "0");
}
