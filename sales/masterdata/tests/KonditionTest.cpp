// Supplier conditions and article suppliers against a real tenant: the
// defaults, the supplier-only writes, the standard supplier, the discount
// lookup up the group tree, and saving with an inactive transaction.
#include "MasterdataTestSupport.h"
#include "UnitDMAdrKondition.h"
#include "UnitDMArtKondition.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Answers the module's questions from preset fields and records what was asked. InputBox returns
// answer as it stands, which is nullopt until a test sets it, and error texts are collected apart
// from the questions.
struct TDialogs : TArtKonditionDialogs {
  std::optional<std::string> answer;
  bool yes = true;
  std::vector<std::string> asked, errors;
  std::optional<std::string> InputBox(const std::string&, const std::string& prompt, const std::string&) override {
    asked.push_back(prompt);
    return answer;
  }
  // The comma expression stores the text first and then returns yes. Input prompts and
  // confirmations share the one list, so an empty asked means that neither kind of question came
  // up.
  bool Confirm(const std::string& t) override { return asked.push_back(t), yes; }
  void ShowError(const std::string& t) override { errors.push_back(t); }
};

class KonditionTest : public MasterdataDbTest {};

TEST_F(KonditionTest, ASupplierWithoutConditionsGetsTheDefaultsOnSave) {
  struct TCase {
    TAdresstyp typ;
    const char* adr;
    bool written;
  };
  // Both address types go through the same steps. The customer runs as the counter-check: the row
  // is edited and saved just the same, but no link row may appear in the table.
  for (const TCase& c : {TCase{adLieferant, "lief", true}, TCase{adKunde, "kunde", false}}) {
    TDMAdrKondition k(*dm_);
    k.Adresstyp = c.typ;
    k.StartTransaction(k.Transaction());
    k.OpenKonditionen(c.adr);
    // Must be empty before the edit, otherwise the count at the end could come from a row that was
    // there already.
    ASSERT_EQ(k.CDSKondition.RecordCount(), 0u);
    k.CDSKondition.Edit();  // the owner's edit makes the new row
    EXPECT_EQ(k.CDSKondition.AsString("KUNDENNUMMER"), "0");
    k.Save(true);
    // A save that went through closes the dataset. The test with the inactive transaction relies
    // on the opposite: there the dataset has to stay open with its changes.
    EXPECT_FALSE(k.CDSKondition.Active());
    k.Transaction()->Commit();
    // The join needs both rows, so a count of 1 proves that the link and the condition were
    // written and that the link carries the right key.
    const std::string where = std::string(" from T_ADR_KONDITIONEN ak join T_KONDITIONEN ko on ko.ID = ak.KONDITION_ID "
                                          "where ak.ADR_ID = '") + c.adr + "'";
    EXPECT_EQ(Q("select count(*)" + where), c.written ? "1" : "0") << c.adr;
    if (c.written) {
      // The seven percentages are summed and joined into one string. A null in any of them would
      // make the whole result null in SQL, so the trailing 0 also shows that each column got a
      // value.
      EXPECT_EQ(Q("select ak.KUNDENNUMMER || '/' || ko.KALKART || '/' || ko.AUFSCHLAGBASIS || '/' || "
                  "cast(ko.PROZ_EK + ko.PROZ_AUFSCHLAG + ko.PROZ_AUFPREIS + ko.PROZ_LIEFER + ko.PROZ_VERTRAGEN + "
                  "ko.PROZ_MONTAGE + ko.PROZ_VK as integer)" +
                  where),
                "0/L/EK_PREIS/0");
    }
  }
}

TEST_F(KonditionTest, ChangesAreWrittenAndReadBackAndNullCustomerNumberIsRefused) {
  {
    TDMAdrKondition k(*dm_);
    k.Adresstyp = adLieferant;
    k.StartTransaction(k.Transaction());
    k.OpenKonditionen("lief");
    k.CDSKondition.Edit();
    k.CDSKondition.SetValue("PROZ_EK", 12.5);
    k.Save(true);
    k.Transaction()->Commit();
  }
  TDMAdrKondition k(*dm_);
  k.Adresstyp = adLieferant;
  k.StartTransaction(k.Transaction());
  k.OpenKonditionen("lief");
  // One row means that the second module found the stored condition and did not start another one
  // beside it.
  ASSERT_EQ(k.CDSKondition.RecordCount(), 1u);
  EXPECT_DOUBLE_EQ(k.CDSKondition.AsFloat("PROZ_EK"), 12.5);
  k.CDSKondition.Edit();
  k.CDSKondition.SetValue("KUNDENNUMMER", std::string(""));
  try {
    // The refusal has to come from Post, before Save is reached. FAIL leaves the test at once if
    // Post lets the value through.
    k.CDSKondition.Post();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), Msg(TMsg::KundennummerLieferantLeer));
  }
  // The refused row is still being edited, so the next SetValue needs no new Edit. No Post follows
  // either: Save takes over the open edit by itself, as it does in the tests above.
  EXPECT_EQ(k.CDSKondition.State(), memtable::TState::Edit);
  // Quotes, an umlaut and the two LIKE wildcards have to come back unchanged from the table.
  k.CDSKondition.SetValue("KUNDENNUMMER", std::string("K-4711 \"ä%_\""));
  k.Save(true);
  k.Transaction()->Commit();
  EXPECT_EQ(Q("select KUNDENNUMMER from T_ADR_KONDITIONEN where ADR_ID = 'lief'"), "K-4711 \"ä%_\"");
}

TEST_F(KonditionTest, SavingWithAnInactiveTransactionKeepsEveryChange) {
  // Declared before the module so that it is destroyed after it; the module is handed its address
  // below.
  db::TTransaction owner(&dm_->IBDatabase1);
  owner.Start();
  TDMAdrKondition k(*dm_);
  k.SetTransaction(&owner);
  k.Adresstyp = adLieferant;
  k.OpenKonditionen("lief");
  k.CDSKondition.Edit();
  k.CDSKondition.Post();
  owner.Commit();  // the owner ended its transaction meanwhile
  // The module does not start the owner's transaction on its own. It throws and leaves the changes
  // pending, so the same Save succeeds once the owner has started again, and the final count of 1
  // shows that the row was written just once.
  EXPECT_THROW(k.Save(true), std::runtime_error);
  EXPECT_TRUE(k.IsModified());
  EXPECT_TRUE(k.CDSKondition.Active());
  owner.Start();
  k.Save(true);
  owner.Commit();
  EXPECT_EQ(Q("select count(*) from T_ADR_KONDITIONEN where ADR_ID = 'lief'"), "1");
}

// Adds an article, a second supplier without conditions, and a standard condition for 'lief'. Its
// values (A, LISTEN_PREIS, 30, 5, 7) differ from the defaults a supplier gets on save (L,
// EK_PREIS, 0), so a copied condition can be told from a default one.
class ArtKonditionTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    // Has to run first: the inserts below need its tenant and refer to its supplier 'lief'.
    MasterdataDbTest::SetUp();
    Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP) values ('art', 'A-1', 1)",
                   "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', "
                   "'ZWEI', 'N')",
                   "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK, PROZ_MONTAGE, PROZ_VK) values "
                   "('std', 'A', 'LISTEN_PREIS', 30, 5, 7)",
                   "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID, KUNDENNUMMER) values ('ak', 'lief', "
                   "'std', '9')"});
  }
};

TEST_F(ArtKonditionTest, AddLieferantCopiesTheStandardConditionAndTheFirstIsStandard) {
  TDialogs d;
  TDMArtKondition k(*dm_, &d);
  k.StartTransaction(k.Transaction());
  k.OpenArtikel("art");
  k.AddLieferant("lief", "", "", 12.5f, "");
  EXPECT_TRUE(d.asked.empty());  // a price was given
  EXPECT_EQ(k.CDSKondition.AsString("DEFAULTL"), "J");
  EXPECT_EQ(k.CDSKondition.AsString("ARTIKELNUMMER"), "DUMMY");
  EXPECT_EQ(k.CDSKondition.AsString("KALKART"), "A");
  EXPECT_DOUBLE_EQ(k.CDSKondition.AsFloat("PROZ_EK"), 30);
  EXPECT_DOUBLE_EQ(k.CDSKondition.AsFloat("PROZ_VK"), 0);  // the sales discount is not copied
  EXPECT_EQ(k.CDSKondition.AsString("ADRESSNUMMER"), "L-1");
  EXPECT_EQ(k.CDSKondition.AsString("ANSCHRIFT"), "Lieferant AG  ");

  k.AddLieferant("lief", "", "", 1, "");  // listed already
  EXPECT_EQ(k.GetCount(), 1);
  d.answer = "abc";  // no number gives 0
  k.Artikelnummer = "A-1";
  k.AddLieferant("lief2", "", "", 0, "X-9");
  // The count covers all calls so far. The two calls with a price asked nothing, so the single
  // question belongs to the price of 0.
  EXPECT_EQ(d.asked.size(), 1u);
  EXPECT_EQ(k.CDSKondition.AsString("DEFAULTL"), "N");
  EXPECT_EQ(k.CDSKondition.AsString("ARTIKELNUMMER"), "X-9");
  EXPECT_EQ(k.CDSKondition.AsCurrency("PREIS_EK"), Currency());

  // Works on the current row, which is still lief2 after the add. It gets the J and the first row
  // loses it, as the check on the first row shows.
  k.SetStandardLieferant();
  EXPECT_NO_THROW(k.CheckStandardLieferant());
  k.CDSKondition.First();
  EXPECT_EQ(k.CDSKondition.AsString("DEFAULTL"), "N");
  k.CDSKondition.Edit();
  // Setting the flag by hand does not clear it elsewhere, so two rows now carry J and the check
  // must throw. The next SetStandardLieferant, called on the first row, leaves J on 'lief' alone.
  k.CDSKondition.SetValue("DEFAULTL", std::string("J"));
  k.CDSKondition.Post();
  EXPECT_THROW(k.CheckStandardLieferant(), std::runtime_error);
  k.SetStandardLieferant();

  k.Save(true);
  k.Transaction()->Commit();
  EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN where ART_ID = 'art'"), "2");
  EXPECT_EQ(Q("select ak.ADR_ID from T_ART_KONDITIONEN ak where ak.DEFAULTL = 'J'"), "lief");
  // Read through the stored link: 30 percent and calculation kind A arrive in the table as "30A",
  // the values of the supplier's standard condition.
  EXPECT_EQ(Q("select cast(ko.PROZ_EK as integer) || ko.KALKART from T_ART_KONDITIONEN ak join T_KONDITIONEN ko on "
              "ko.ID = ak.KONDITION_ID where ak.ADR_ID = 'lief'"),
            "30A");
}

TEST_F(ArtKonditionTest, DiscardWritesNothingAndAFailedSaveKeepsTheLog) {
  TDialogs d;
  {
    TDMArtKondition k(*dm_, &d);
    k.StartTransaction(k.Transaction());
    k.OpenArtikel("art");
    k.AddLieferant("lief", "", "", 10, "");
    k.Save(false);
    // The commit matters here: without it an empty table could also come from a rollback and would
    // not prove that the discard wrote nothing.
    k.Transaction()->Commit();
  }
  EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN"), "0");

  // The second row's link fails on a foreign key: nothing is written, all stays pending.
  TDMArtKondition k(*dm_, &d);
  k.StartTransaction(k.Transaction());
  k.OpenArtikel("art");
  k.AddLieferant("lief", "", "", 10, "");
  k.CDSKondition.Append();
  k.CDSKondition.SetValue("ADR_ID", std::string("lief2"));
  k.CDSKondition.SetValue("ART_ID", std::string("gibt-es-nicht"));
  // Post accepts the unknown article; it is the insert during Save that the database refuses.
  k.CDSKondition.Post();
  EXPECT_THROW(k.Save(true), db::EDatabaseError);
  // Both rows stay in the change log, including the first one, which had reached the database
  // before the second failed.
  EXPECT_EQ(k.CDSKondition.ChangeCount(), 2);

  // Corrected and saved again in the same transaction: the rows written before the
  // failure are updated, the missing link is inserted.
  k.CDSKondition.Last();
  k.CDSKondition.Edit();
  k.CDSKondition.SetValue("ART_ID", std::string("art"));
  k.CDSKondition.Post();
  k.Save(true);
  k.Transaction()->Commit();
  EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN where ART_ID = 'art'"), "2");
}

TEST_F(ArtKonditionTest, SavingWithAnInactiveTransactionKeepsEveryChange) {
  TDMArtKondition k(*dm_);
  k.StartTransaction(k.Transaction());
  k.OpenArtikel("art");
  k.AddLieferant("lief", "", "", 10, "");
  // This time the module's own transaction is ended before the save. The rule is the same as with
  // an owner's transaction: an error, the row still listed and the change still pending.
  k.Transaction()->Commit();
  EXPECT_THROW(k.Save(true), std::runtime_error);
  EXPECT_EQ(k.GetCount(), 1);
  EXPECT_TRUE(k.IsModified());
}

TEST_F(ArtKonditionTest, TheCustomerDiscountIsTheNearestUpTheGroupTree) {
  // The tree is root, mid, leaf, with 'other' standing alone. Parents are inserted before their
  // children. The customer starts with 5 on the root and 9 on the row without a group.
  Exec(tenant_, {"insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('root', 'Alle', null)",
                 "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('mid', 'Stuehle', 'root')",
                 "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('leaf', 'Drehstuehle', 'mid')",
                 "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('other', 'Tische', null)",
                 "insert into T_ADR_VK (ID, ADR_ID, WARENGRUPPE_ID, VK_RABATT) values ('v1', 'kunde', 'root', 5)",
                 "insert into T_ADR_VK (ID, ADR_ID, WARENGRUPPE_ID, VK_RABATT) values ('v2', 'kunde', null, 9)"});
  // Connects and starts a transaction of its own for each call, so a discount added by Exec
  // between two calls is seen by the next one.
  auto call = [&](const std::string& gruppe) {
    db::TAttachment a;
    a.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    auto sp = db::TStatement::StoredProc(&t, "P_GET_VK_RABATT_BY_WARENGRUPPE");
    // An article without a group is passed as SQL null, which is the one case where the discount
    // row without a group, 9, applies.
    if (gruppe.empty())
      sp->Param("WARENGRUPPE").SetNull();
    else
      sp->Param("WARENGRUPPE").SetString(gruppe);
    sp->Param("KUNDE").SetString("kunde");
    sp->Execute();
    return sp->Field("VK_RABATT").AsCurrency().ToString();
  };
  EXPECT_EQ(call("leaf"), "5");  // from the root
  Exec(tenant_, {"insert into T_ADR_VK (ID, ADR_ID, WARENGRUPPE_ID, VK_RABATT) values ('v3', 'kunde', 'mid', 3)"});
  EXPECT_EQ(call("leaf"), "3");   // the nearer group wins
  EXPECT_EQ(call("other"), "0");  // the group-independent row is not taken for a grouped article
  EXPECT_EQ(call(""), "9");
}

}  // namespace
