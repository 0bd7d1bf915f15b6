// The steps of a conversion one by one: the check, the choice of lines and
// the pairing of graphics apart from the database; the new head (its
// number) and the copy of lines on a real tenant, inside the head
// transaction as the conversion runs them.
#include "ArtikelZeilenSupport.h"
#include "OrdersTestSupport.h"
#include "UnitDMVZ.h"
#include "UnitDMVorgang.h"
#include "UnitUniqueKeys.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Returns the message of a std::exception, or an empty string when f ran through. The tables below
// use this to treat refusals and successes in one loop.
std::string What(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// WandelnPruefen gets the source, the user's choice and the facts read beforehand, so each rule
// can be tried without a database. It either throws or returns the kind and project of the target.
TEST(WandelnPruefen, RefusalsAndTheTarget) {
  TVorgangKopf quelle;
  quelle.ID = TUID("v1");
  quelle.PROJ_ID = TUID("p1");
  // Leaves NeuerVorgang at its default, which stands for a new document; anhaengen below switches
  // it off and names a target instead.
  const auto neu = [](int art, const char* nummer) {
    TWandelnAuswahl a;
    a.Vorgangsart = art;
    a.Vorgangsnummer = nummer;
    return a;
  };
  const auto anhaengen = [](const char* ziel) {
    TWandelnAuswahl a;
    a.NeuerVorgang = false;
    a.ZielVorgangID = TUID(ziel);
    return a;
  };
  // The plain situation: no own address, nothing converted, no target found. Appending under it
  // therefore means that the target has vanished.
  const TWandelnLage frei;
  TWandelnLage eigene, komplett, zielAuftrag, zielGutschrift;
  eigene.EigeneAdresse = true;
  komplett.KomplettGewandelt = true;
  zielAuftrag.ZielGefunden = zielGutschrift.ZielGefunden = true;
  zielAuftrag.ZielArt = vaBestellungKunde;
  // The targets lie in p2 while the source lies in p1, so the result shows whose project was
  // taken: the source's for a new document, the target's when appending.
  zielAuftrag.ZielProjID = zielGutschrift.ZielProjID = TUID("p2");
  zielGutschrift.ZielArt = vaGutschrift;
  // The same situation can give different results by kind: komplett refuses a customer order and
  // an invoice but lets a quote pass. Appending to itself is recognised by the target ID v1, which
  // is the source's own.
  struct {
    const char* reason;
    int quellArt;
    TWandelnAuswahl a;
    TWandelnLage lage;
    const char* message;  // empty: converted into zielArt of zielProj
    int zielArt;
    const char* zielProj;
  } cases[] = {
      {"a quote into a new order stays in its project", vaAngebot, neu(vaBestellungKunde, "AU-1"), frei, "",
       vaBestellungKunde, "p1"},
      {"appended: the target's kind and project", vaAngebot, anhaengen("v9"), zielAuftrag, "", vaBestellungKunde,
       "p2"},
      {"no kind chosen", vaAngebot, neu(0, "AU-1"), frei, "Die Eingabe darf nicht leer sein!", 0, ""},
      {"a number of blanks", vaAngebot, neu(vaLieferschein, "  "), frei, "Die Eingabe darf nicht leer sein!", 0, ""},
      {"no target chosen to append to", vaAngebot, anhaengen(""), zielAuftrag, "Kein Vorgang ausgewählt!", 0, ""},
      {"a stock order", vaBestellungKunde, neu(vaLieferschein, "LS-1"), eigene,
       "Eine Lagerbestellung kann nicht gewandelt werden.", 0, ""},
      {"a customer order carried over completely", vaBestellungKunde, neu(vaLieferschein, "LS-1"), komplett,
       "Dieser Vorgang wurde bereits in einen anderen Vorgang gewandelt.", 0, ""},
      {"an invoice carried over completely", vaRechnung, neu(vaGutschrift, "GU-1"), komplett,
       "Dieser Vorgang wurde bereits in einen anderen Vorgang gewandelt.", 0, ""},
      {"a quote may be converted again and again", vaAngebot, neu(vaAngebot, "AN-2"), komplett, "", vaAngebot, "p1"},
      {"the target is gone or archived", vaAngebot, anhaengen("v9"), frei,
       "Der gewählte Vorgang ist nicht mehr vorhanden oder archiviert.", 0, ""},
      {"an invoice into an order", vaRechnung, neu(vaBestellungKunde, "AU-1"), frei,
       "Eine Rechnung kann nur in eine Gutschrift gewandelt werden.", 0, ""},
      {"an invoice appended to an order", vaRechnung, anhaengen("v9"), zielAuftrag,
       "Eine Rechnung kann nur in eine Gutschrift gewandelt werden.", 0, ""},
      {"an invoice appended to a credit note", vaRechnung, anhaengen("v9"), zielGutschrift, "", vaGutschrift, "p2"},
      {"appended to itself", vaAngebot, anhaengen("v1"), zielAuftrag,
       "Ein Vorgang kann nicht an sich selbst angehängt werden.", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    quelle.VORGANGSART = c.quellArt;
    TWandelnZiel ziel;
    const std::string message = What([&] { ziel = WandelnPruefen(quelle, c.a, c.lage); });
    // Searched for, not compared, so the message may contain further text. After a refusal ziel
    // was never assigned and is not looked at.
    if (*c.message) {
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      continue;
    }
    EXPECT_EQ(message, "");
    EXPECT_EQ(ziel.Art, c.zielArt);
    EXPECT_EQ(ziel.ProjID.str(), c.zielProj);
  }
}

// Lines written as "id[<parent][:grafik]", marked unless prefixed with "-".
std::vector<TWandelnZeile> Zeilen(std::initializer_list<const char*> texte) {
  // Example: "k1<a:6" becomes line k1 with parent a and graphic 6. A line without "-" keeps the
  // default of WANDELN and so counts as marked.
  std::vector<TWandelnZeile> zeilen;
  for (std::string t : texte) {
    TWandelnZeile z;
    if (t[0] == '-') {
      z.WANDELN = "N";
      t.erase(0, 1);
    }
    // The graphic is cut off first. Otherwise the parent, which runs to the end of the text, would
    // be read as "a:6".
    if (const auto p = t.find(':'); p != std::string::npos) {
      z.GRAFIK_ID = std::stoi(t.substr(p + 1));
      t.erase(p);
    }
    if (const auto p = t.find('<'); p != std::string::npos) {
      z.PARENT = TUID(t.substr(p + 1));
      t.erase(p);
    }
    z.ID = z.ART_ID = TUID(t);
    zeilen.push_back(z);
  }
  return zeilen;
}

// Writes a list as one text with blanks between, so that the tables can hold expected lists as
// plain strings. An empty list gives an empty string.
template <typename T>
std::string Joined(const std::vector<T>& v) {
  std::string s;
  for (const auto& x : v) {
    if (!s.empty()) s += ' ';
    // Decided at compile time, because std::to_string does not accept a TUID and the other branch
    // must not be compiled for it.
    if constexpr (std::is_same_v<T, TUID>)
      s += x.str();
    else
      s += std::to_string(x);
  }
  return s;
}

// The plan holds three lists. Grafiken and GrafikZeile run parallel, and GrafikZeile holds
// positions in Kopieren, not line IDs. For a:5, k1<a:6, b:7 the lines a and b are copied; graphics
// 5 and 6 both point to position 0 and 7 points to position 1.
TEST(WandelnZeilenWaehlen, MarkedTopLevelLinesAndTheirGraphics) {
  // The lines the document really has. "x" is missing on purpose: a marked line that is not among
  // them is refused like one already converted.
  const std::set<std::string> eigene{"a", "b", "c", "k1", "k2"};
  struct {
    const char* reason;
    std::vector<TWandelnZeile> zeilen;
    std::set<std::string> gewandelt;
    const char* kopieren;     // the lines copied, in order
    const char* grafiken;     // the graphics carried along
    const char* grafikZeile;  // per graphic the index of its copied line
    bool refused;
  } cases[] = {
      {"every line in the wizard's order", Zeilen({"c", "a", "b"}), {}, "c a b", "", "", false},
      {"unmarked lines stay", Zeilen({"a", "-b", "c"}), {}, "a c", "", "", false},
      {"components come with their parent, not on their own", Zeilen({"a", "k1<a", "k2<a", "b"}), {}, "a b", "", "",
       false},
      {"a component's graphic belongs to its parent's copy", Zeilen({"a:5", "k1<a:6", "b:7"}), {}, "a b", "5 6 7",
       "0 0 1", false},
      {"an unmarked line's graphic stays behind", Zeilen({"-a:5", "b:7"}), {}, "b", "7", "0", false},
      {"a marked component before any top-level line has no line", Zeilen({"k1<a:6", "b"}), {}, "b", "6", "-1",
       false},
      {"nothing marked", Zeilen({"-a", "-b"}), {}, "", "", "", false},
      {"a line carried over meanwhile", Zeilen({"a", "b"}), {"b"}, "", "", "", true},
      {"a line of another document", Zeilen({"a", "x"}), {}, "", "", "", true},
      {"an unmarked converted line does not matter", Zeilen({"a", "-b"}), {"b"}, "a", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    TWandelnPlan plan;
    const std::string message = What([&] { plan = WandelnZeilenWaehlen(c.zeilen, eigene, c.gewandelt); });
    // One refused line refuses the whole choice; there is no partial plan to check.
    if (c.refused) {
      EXPECT_EQ(message, "Mindestens eine Vorgangszeile wurde bereits in einen anderen Vorgang gewandelt.");
      continue;
    }
    EXPECT_EQ(message, "");
    EXPECT_EQ(Joined(plan.Kopieren), c.kopieren);
    EXPECT_EQ(Joined(plan.Grafiken), c.grafiken);
    EXPECT_EQ(Joined(plan.GrafikZeile), c.grafikZeile);
  }
}

// paare names the line of each old graphic, alt the graphics handed to the copy and neu what came
// back, position by position. With 5, 60, 7 for 5, 6, 7 only the middle one changed, so the result
// is the single entry z1:6>60.
TEST(WandelnGrafikAenderungen, TheLinesWhoseGraphicChanges) {
  // z1 occurs twice, so it gets one change per graphic, even when nothing was copied.
  const TVZGrafikIDArray paare{{TUID("z1"), 5}, {TUID("z1"), 6}, {TUID("z2"), 7}};
  const std::vector<std::int32_t> alt{5, 6, 7};
  // An empty neu is a valid answer and means that no graphic was copied. Any other length that
  // differs from alt is refused, since the positions could no longer be matched.
  struct {
    const char* reason;
    std::vector<std::int32_t> neu;
    const char* aenderungen;  // "line:old>new", old "*" for any
    bool refused;
  } cases[] = {
      {"every graphic copied under a new ID", {50, 60, 70}, "z1:5>50 z1:6>60 z2:7>70", false},
      {"a graphic kept its ID: its line stays", {5, 60, 7}, "z1:6>60", false},
      {"a graphic not copied: its line loses it", {50, 0, 70}, "z1:5>50 z1:6>0 z2:7>70", false},
      {"nothing copied: every line loses its graphic", {}, "z1:*>0 z1:*>0 z2:*>0", false},
      {"fewer IDs back than given", {50, 60}, "", true},
      {"more IDs back than given", {50, 60, 70, 80}, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<TWandelnGrafikAenderung> r;
    const std::string message = What([&] { r = WandelnGrafikAenderungen(paare, alt, c.neu); });
    // Only whether it refuses is checked here; the wording is shown when the check fails.
    EXPECT_EQ(!message.empty(), c.refused) << message;
    std::string got;
    // Alt is optional. An unset one is written as "*" and applies whatever graphic the line has.
    for (const auto& a : r)
      got += (got.empty() ? "" : " ") + a.VZID.str() + ":" + (a.Alt ? std::to_string(*a.Alt) : "*") + ">" +
             std::to_string(a.Neu);
    EXPECT_EQ(got, c.aenderungen);
  }
}

// Runs the database steps of a conversion from v1, which has three articles and a representative.
// The module is held by pointer so that it can be created after the data and released before the
// connection.
class WandelnSchritteTest : public OrdersDbTest {
 protected:
  // The base class comes first because it provides tenant_ and dm_. The lines and the
  // representative must be stored before the module opens its list, or its copy of v1 would lack
  // them.
  void SetUp() override {
    OrdersDbTest::SetUp();
    RegisterUniqueKeyMessages();  // the schema's messages for refused duplicates, as the program's wiring
    // a2 at 7 %, a3 a parts list of two components
    ArtikelZeilen(*dm_, dialogs_, "v1", {{"a1", 2}, {"a2", 3}, {"a3", 1}});
    // Gives the conversion a contact to copy; the head test below counts on exactly one.
    Exec(tenant_, {"update T_VORGANG set VERTRETER_ID='k-vertr' where ID='v1'"});
    m_ = std::make_unique<TDMVorgang>(*dm_, &dialogs_);
    m_->Init("", "", "", 1);
    m_->Open("");
    // The tests dereference m_->Current(), so a missing v1 has to end the test here.
    ASSERT_TRUE(m_->Locate("v1"));
  }
  // The module works on *dm_ and has to go before the base class takes the connection down. The
  // slots are emptied so that nothing set up here reaches the next test.
  void TearDown() override {
    m_.reset();
    db::PlatformDbSlots() = {};
    OrdersDbTest::TearDown();
  }
  // Declared before m_, so it is destroyed after the module that holds a pointer to it.
  TRecordingDialogs dialogs_;
  std::unique_ptr<TDMVorgang> m_;
};

// Only top-level lines are handed over; the copy brings the components itself, so H-3 alone yields
// H-3, H-31 and H-32. The VAT rows must match the lines that arrived: H-2 alone leaves 7 and no
// row for 19.
TEST_F(WandelnSchritteTest, TheChosenLinesGoIntoTheTargetWithItsVatRows) {
  struct {
    const char* reason;
    std::vector<std::string> artikel;  // the top-level lines copied
    const char* zielArtikel;           // the target's article lines afterwards
    const char* mwst;                  // its VAT rates afterwards
  } cases[] = {
      {"every line, the parts list with its components", {"H-1", "H-2", "H-3"}, "H-1 H-2 H-3 H-31 H-32", "7 19"},
      {"one line at 7 %: one VAT row", {"H-2"}, "H-2", "7"},
      {"the parts list alone", {"H-3"}, "H-3 H-31 H-32", "19"},
      {"no line: an empty target", {}, "", ""},
  };
  // read once: the step copies what it is given, carried over before or not
  const std::vector<TWandelnZeile> zeilen = m_->WandelnZeilen("v1");
  // an article line has no short text of its own: the first line of its description
  for (const auto& z : zeilen)
    if (z.ARTIKELNUMMER == "H-2") EXPECT_EQ(z.KURZTEXT, "Stuhl");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string ziel = "z" + std::to_string(++n);
    // A fresh, empty order for each case, so that lines and VAT rows of one case cannot show up in
    // the next.
    Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                   "ARCHIV) values ('" + ziel + "', 'p1', 'kunde', 'k-anna', -3, 'AU-" + ziel + "', 'N')"});
    TWandelnPlan plan;
    // Components are skipped here. The plan follows the order of zeilen, and the returned IDs are
    // compared with it position by position.
    for (const auto& z : zeilen)
      if (z.PARENT.empty() && std::find(c.artikel.begin(), c.artikel.end(), z.ARTIKELNUMMER) != c.artikel.end())
        plan.Kopieren.push_back(z.ID);
    const std::vector<TUID> neu = m_->WandelnZeilenKopieren(plan, TUID(ziel));
    {
      // the line triggers are awake again for what the transaction does next
      db::TStatement st(&m_->IBT, "select RDB$GET_CONTEXT('USER_TRANSACTION', 'VZ_RUHE') from RDB$DATABASE");
      // Must be asked before the commit: a USER_TRANSACTION variable ends with its transaction and
      // would be null afterwards in any case. Null here shows that the copy step itself cleared
      // it.
      ASSERT_TRUE(st.Open());
      EXPECT_TRUE(st.Field(0).IsNull());
    }
    m_->IBT.Commit();
    EXPECT_EQ(neu.size(), plan.Kopieren.size());
    // list() over no rows gives null; coalesce turns it into the empty string the last case
    // expects.
    EXPECT_EQ(Q("select coalesce(list(n, ' '), '') from (select a.ARTIKELNUMMER_H n from T_VORGANGSZEILEN z join T_ART a "
                "on a.ID=z.ART_ID where z.VORGANG_ID='" + ziel + "' order by 1)"),
              c.zielArtikel);
    EXPECT_EQ(Q("select coalesce(list(m, ' '), '') from (select cast(MWST as integer) m from T_VORGANG_MWST where "
                "VORGANG_ID='" + ziel + "' order by 1)"),
              c.mwst);
    // the returned IDs are the target's copies of the chosen lines, in order
    for (std::size_t i = 0; i < neu.size(); ++i)
      EXPECT_EQ(Q("select ZEILENFOLGE from T_VORGANGSZEILEN where ID='" + neu[i].str() + "' and VORGANG_ID='" + ziel +
                  "'"),
                plan.Kopieren[i].str());
  }
}

// A number the program drew may be replaced by the next free one, because the user did not choose
// it. A typed number is stored as it is or refused. The two are told apart by comparing
// Vorgangsnummer with GezogeneNummer.
TEST_F(WandelnSchritteTest, ANewHeadTakesTheNextFreeNumberOnlyWhenItsNumberWasDrawn) {
  const std::string erste = dm_->GetNextVorgangsnummer(vaBestellungKunde);
  // Replaces the last four digits of the first number: nummer(12) ends in 0012. n must not have
  // more than four digits.
  const auto nummer = [&](int n) {
    const std::string z = std::to_string(n);
    return erste.substr(0, erste.size() - 4) + std::string(4 - z.size(), '0') + z;
  };
  // The expected numbers below count from 1, so the tenant must not have a customer order yet.
  ASSERT_EQ(erste, nummer(1));
  // The cases build on each other, as each stored number stays taken. The fourth draws 2, finds it
  // taken and stores 3; the last one then types 3 and is refused because its drawn number was 9.
  struct {
    const char* reason;
    std::string nummer, gezogen;
    std::vector<std::string> vergeben;  // numbers stored by another workstation meanwhile
    bool offenLassen;                   // ... whose transaction is still open
    std::string gespeichert;            // the number stored; empty: refused
  } cases[] = {
      {"a typed free number", "AU-X", "", {}, false, "AU-X"},
      {"a typed number taken", "AN-1", "", {}, false, ""},
      {"the drawn number, still free", nummer(1), nummer(1), {}, false, nummer(1)},
      {"the drawn number taken meanwhile", nummer(2), nummer(2), {nummer(2)}, false, nummer(3)},
      {"the drawn number and the next taken meanwhile", nummer(4), nummer(4), {nummer(4), nummer(5)}, false,
       nummer(6)},
      {"the drawn number stored by a transaction still open", nummer(7), nummer(7), {nummer(7)}, true, nummer(8)},
      {"a drawn number the user replaced by a taken one", nummer(3), nummer(9), {}, false, ""},
  };
  // Counts on across all cases, so the IDs x1, x2 and so on stay unique.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    db::TAttachment anderer;
    anderer.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&anderer);
    t.Start();
    for (const auto& v : c.vergeben)
      anderer.ExecuteImmediate("insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                               "ARCHIV) values ('x" + std::to_string(++n) + "', 'p1', 'k-anna', -3, '" + v + "', 'N')",
                               &t);
    // In the case left open the number is not yet committed. The conversion must still treat 7 as
    // taken and go on to 8.
    if (!c.offenLassen) t.Commit();

    TWandelnAuswahl a;
    a.Vorgangsart = vaBestellungKunde;
    a.Vorgangsnummer = c.nummer;
    a.GezogeneNummer = c.gezogen;
    // Taken after the other workstation's inserts, so a difference later can only come from the
    // conversion.
    const auto vorher = Q("select count(*) from T_ADR") + "/" + Q("select count(*) from T_VORGANG_KONDITIONEN");
    TUID ziel;
    const std::string message = What([&] { ziel = m_->WandelnKopfAnlegen(*m_->Current(), a, vaBestellungKunde); });
    if (c.gespeichert.empty()) {
      EXPECT_EQ(message, "Vorgangsnummer bereits vorhanden.");
      // The caller owns the transaction, so after a refusal the test ends it, as it commits after
      // a success.
      m_->IBT.Rollback();
    } else {
      EXPECT_EQ(message, "");
      m_->IBT.Commit();
      // Number and kind are read as one text, for example the number followed by " -3".
      EXPECT_EQ(Q("select VORGANGSNUMMER || ' ' || VORGANGSART from T_VORGANG where ID='" + ziel.str() + "'"),
                c.gespeichert + " -3");
      // one address copy of its own, none left from a refused try
      EXPECT_EQ(Q("select count(*) from T_ADR where VORGANG_ID='" + ziel.str() + "'"), "1");
      EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where VORGANG_ID='" + ziel.str() + "'"), "1");
    }
    // Ended only now, so that the other transaction was open during the whole conversion.
    if (t.Active()) t.Commit();
    // A refused head must leave neither an address copy nor a conditions row behind.
    if (c.gespeichert.empty())
      EXPECT_EQ(Q("select count(*) from T_ADR") + "/" + Q("select count(*) from T_VORGANG_KONDITIONEN"), vorher);
  }
}

}  // namespace
