// The configurator host on a real tenant: the chosen article as read from
// the control, the way from the local to the network catalogue, the
// supplier lookup and its cache, the manufacturer and currency checks, and
// the article dialog with its couplings. The control is a recording fake
// where its own dialogs would block.
#include <QApplication>
#include <QToolButton>

#include <map>

#include "OrdersTestSupport.h"
#include "SharedSlots.h"
#include "Sales_Interface.h"
#include "UnitDMArtikel.h"
#include "UnitDMMain.h"
#include "UnitDMqvo.h"
#include "UnitFormArtivon.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Answers with what the test put in and writes down every call.
struct FakeArtivon : IArtivonX {
  // The dialog installs its handlers here through Events(), and a test fires them to play the
  // control's part, or looks at whether they are gone after closing.
  TArtivonXEvents events;
  std::vector<std::string> calls;
  // With 0 here the control can accept a call and still hold no article, which the module reports
  // as 3 instead of 1.
  int count = 1;
  TArtivonArticleBasics basics;
  // result of the keyed calls by the re-init string's catalogue (LOC, NET or the string as given)
  std::function<int(const TArtivonArticleKeys&)> answer = [](const TArtivonArticleKeys&) { return 1; };
  std::string lastPath = "ROOT;NET;OCD;KEL;TISCHE;";
  int copyProfiles = 0;

  // The call is written down before the answer is worked out, so a refused attempt is on record
  // too. The re-init string goes last, so a test gets it back by cutting after the last bar.
  int Keyed(const char* name, const TArtivonArticleKeys& k) {
    calls.push_back(std::string(name) + " " + k.ManufacturerID + "|" + k.SeriesID + "|" + k.BasicArticleNumber + "|" +
                    k.GraphicArticleNumber + "|" + k.ReInitString);
    return answer(k);
  }
  TArtivonXEvents& Events() override { return events; }
  int vqvox_ArticleCount() override {
    calls.push_back("ArticleCount");
    return count;
  }
  TArtivonArticleBasics vqvox_ArticleBasics(int i) override {
    calls.push_back("ArticleBasics " + std::to_string(i));
    return basics;
  }
  int vqvox_ArticleEditDialog(const TArtivonArticleKeys& k) override { return Keyed("Edit", k); }
  // Appends to both outputs instead of assigning, so anything the module left in them would stay
  // visible to the test.
  void vqvox_ArticleFOSBlockList(int, TArtivonBytes& b, TArtivonBytes& v) override {
    b.push_back(1);
    v.push_back(2);
  }
  TArtivonBytes vqvox_ArticleFOSGraphicLayerExt(int) override { return {7}; }
  // Appends for the same reason as the block list: "alt" left in the string would come back as
  // "alt2d".
  void vqvox_ArticleOCDBlockXML(int, std::string& a, std::string& b) override {
    a += "2d";
    b += "3d";
  }
  int vqvox_ArticleCheckDialog(const TArtivonArticleKeys& k) override { return Keyed("Check", k); }
  int vqvox_ArticleCopyProfil(const TArtivonArticleKeys& k) override { return Keyed("CopyProfil", k); }
  int vqvox_ArticleRefresh(const TArtivonArticleKeys& k) override { return Keyed("Refresh", k); }
  int vqvox_CountCopyProfilManufID(const std::string&) override { return copyProfiles; }
  std::string vqvox_GetEditablePropertiesForPlausiPruefung(int) override { return "ROOT;X"; }
  void vqvox_GotoNamePath(const std::string& p) override { calls.push_back("Goto " + p); }
  std::string vqvox_GetLastSelectedNamePath() override { return lastPath; }
};

// The block viewer as the dialog drives it.
struct RecordingViewer : TNullBlockViewer {
  // Holds the coupling calls in order. Calls that are not overridden here fall through to
  // TNullBlockViewer and leave no entry.
  std::vector<std::string> calls;
  void ArtivonOpen(artivonx::IArtivonX*) override { calls.push_back("ArtivonOpen"); }
  void ArtivonClose(artivonx::IArtivonX*) override { calls.push_back("ArtivonClose"); }
  void DrawArticle2(QWidget*, std::string& type) override { calls.push_back("Draw2 " + type); }
  void UpdatePosition(QWidget*) override { calls.push_back("UpdatePosition"); }
};

// Builds the module over a fake control and replaces its dialogs with recorders, so no test waits
// for a user. The members below steer what the replaced dialogs answer, and a test changes them
// before it calls the module.
class DMqvoTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    // The code row has to exist before the supplier can point at its ID. From here on "lief" is
    // the one supplier a lookup of ABC finds.
    Exec(tenant_, {"insert into T_ADR_FOS (ID, FOS) values ('fos-abc', 'ABC')",
                   "update T_ADR set ADR_FOS_ID='fos-abc' where ID='lief'"});
    // A plain pointer, because the module takes ownership below while the tests still need to
    // reach the fake.
    fake_ = new FakeArtivon;
    // Lower case on purpose: the module is expected to hand the ID out as "ABC", which is also the
    // spelling of the supplier's code.
    fake_->basics.ManufacturerID = "abc";
    fake_->basics.ManufacturerName = "ABC Möbel";
    fake_->basics.BasicArticleNumber = "TISCH-100";
    fake_->basics.SalesNumber = "V-100";
    fake_->basics.ShortText = "Schreibtisch";
    fake_->basics.CurrencyName = "EUR";
    fake_->basics.Type = "FOS";
    fake_->basics.SalesPrice = Currency::FromRaw(1234500);
    TDMqvoDialoge d;
    // Stands in for the modal run: shows the dialog, lets Qt deliver the pending events, runs the
    // test's own step and then presses one of the two buttons.
    d.ShowArtivon = [this](TFormArtivon& f) {
      shown_.push_back(&f);
      f.show();
      QApplication::processEvents();
      if (whileShown_) whileShown_(f);
      // The test's step may already have closed the dialog through the control's load event.
      // Pressing a button then would replace the result that event had set.
      if (f.isVisible()) close_ ? f.SpeedButton1Click() : f.SpeedButton2Click();
      return f.result();
    };
    d.Message = [this](const std::string& t, TMsgDlgType, TMsgDlgButtons) {
      messages_.push_back(t);
      return answer_;
    };
    // The returned flag tells the module whether the address editor was confirmed; false makes it
    // refuse the article.
    d.NeueHerstellerAdresse = [this](const std::string& fos, const std::string& name) {
      created_.push_back("edit " + fos + " " + name);
      return editorOk_;
    };
    d.CreateHerstellerAdresse = [this](const std::string& fos, const std::string& name) {
      created_.push_back("create " + fos + " " + name);
    };
    d.ShowOptionen = [this](int page) { optionen_.push_back(page); };
    // The factory wraps the same raw pointer whenever it runs, so it may run only once per
    // fixture: a second run would give the fake two owners and delete it twice.
    qvo_ = std::make_unique<TDMqvo>([this] { return std::unique_ptr<IArtivonX>(fake_); }, d);
    // the module owns the fake from here on
    ASSERT_EQ(&qvo_->GetControlInterface(), fake_);
    qvo_->SetDatabase(dm_->IBDatabase1);
  }
  void TearDown() override {
    // The module goes before the base fixture takes down the database it was given. It deletes the
    // fake with it, so fake_ must not be used after this line.
    qvo_.reset();
    OrdersDbTest::TearDown();
  }
  // The keys of a stored article, as the planning frame puts them in.
  void Keys(const std::string& reinit) {
    // A successful call re-reads the article and overwrites these values, so a test sets them
    // again before each operation that depends on them.
    qvo_->SetHerstID("ABC");
    qvo_->SetSerieID("S1");
    qvo_->SetBasisArtNr("TISCH-100");
    qvo_->SetReInitString(reinit);
  }

  // Not owned; valid as long as qvo_ lives.
  FakeArtivon* fake_ = nullptr;
  std::unique_ptr<TDMqvo> qvo_;
  std::vector<TFormArtivon*> shown_;
  // Runs while the dialog is visible. Empty means the dialog is simply closed by the button that
  // close_ selects.
  std::function<void(TFormArtivon&)> whileShown_;
  bool close_ = true;  // OK, else Abbrechen
  std::vector<std::string> messages_, created_;
  std::vector<int> optionen_;
  // The button given back for each question the module asks; a test that expects no question
  // checks messages_ instead.
  int answer_ = mrYes;
  bool editorOk_ = true;
};

// ---- the re-init path rule

TEST_F(DMqvoTest, AStringWithoutPathIsTriedLocallyThenInTheNetworkOnce) {
  // localHit and netHit say where the control would find the article, catalogues lists the re-init
  // strings it must be given in order, and reRead says whether the operation ends in success.
  struct Case {
    const char* name;
    std::string reinit;
    bool localHit, netHit;
    std::vector<std::string> catalogues;  // the strings passed, in order
    bool reRead;
  };
  // "B=1" has no path, so "ROOT;LOC;FOS;ABC;" is put in front first and, after a miss,
  // "ROOT;NET;FOS;ABC;" in front of the bare string again. A string that contains a path anywhere,
  // even after "X;", is passed once as it stands.
  const std::vector<Case> cases = {
      {"path anywhere: unchanged, no retry", "X;ROOT;LOC;FOS;ABC;\nB=1", false, false, {"X;ROOT;LOC;FOS;ABC;\nB=1"}, false},
      {"local hit", "B=1", true, true, {"ROOT;LOC;FOS;ABC;B=1"}, true},
      {"local miss, network hit", "B=1", false, true, {"ROOT;LOC;FOS;ABC;B=1", "ROOT;NET;FOS;ABC;B=1"}, true},
      {"found nowhere", "B=1", false, false, {"ROOT;LOC;FOS;ABC;B=1", "ROOT;NET;FOS;ABC;B=1"}, false},
  };
  using TOp = std::function<bool(TDMqvo&)>;
  // Reduces four different return types to success or not. Edit and check give numbers, where only
  // 1 stands for an accepted and valid article.
  const std::vector<std::pair<std::string, TOp>> ops = {
      {"Edit", [](TDMqvo& q) { return q.ArtikelBearbeiten(nullptr) == 1; }},
      {"Check", [](TDMqvo& q) { return q.ArtikelPruefen(nullptr) == 1; }},
      {"CopyProfil", [](TDMqvo& q) { return q.MerkmaleAnwenden(); }},
      {"Refresh", [](TDMqvo& q) { return q.ArtikelAktualisieren(); }},
  };
  // Four operations times four cases, sixteen runs over the same module, so nothing may carry over
  // from one run to the next.
  for (const auto& [op, run] : ops)
    for (const Case& c : cases) {
      SCOPED_TRACE(op + ": " + c.name);
      // Plays the two catalogues by looking at the path in the string. "X;ROOT;LOC;..." does not
      // begin with the local path and so falls through to the last line, where netHit is false and
      // the single attempt misses.
      fake_->answer = [&](const TArtivonArticleKeys& k) {
        if (k.ReInitString.find("ROOT;NET") != std::string::npos) return c.netHit ? 1 : 0;
        // Compares with position 0, so only a string that starts with the local path counts as a
        // local attempt.
        if (k.ReInitString.find("ROOT;LOC;FOS;ABC;B") == 0) return c.localHit ? 1 : 0;
        return c.netHit ? 1 : 0;
      };
      fake_->calls.clear();
      Keys(c.reinit);
      EXPECT_EQ(run(*qvo_), c.reRead);
      std::vector<std::string> keyed;
      // Drops the ArticleCount and ArticleBasics entries a successful run leaves behind and keeps
      // the part after the last bar, for instance "ROOT;NET;FOS;ABC;B=1".
      for (const std::string& call : fake_->calls)
        if (call.rfind(op + " ", 0) == 0) keyed.push_back(call.substr(call.rfind('|') + 1));
      // Comparing the whole list also proves that a local hit stops the search. The check that
      // follows reads the first recorded call, so the keyed call has to come before any question
      // about the article; its 18 characters are the blank, the three keys and their bars.
      EXPECT_EQ(keyed, c.catalogues);
      // the manufacturer ID goes as stored, with the other keys
      EXPECT_EQ(fake_->calls.front().substr(0, op.size() + 18), op + " ABC|S1|TISCH-100|");
    }
}

// Edit and check treat a refusal differently: a control result of 2 comes out of edit as 2 and out
// of check as 3. The stored string carries a path, so no second attempt blurs the result.
TEST_F(DMqvoTest, EditAndCheckResultsAsTheCallerSeesThem) {
  struct Case {
    int control, count, edit, check;
  };
  // accepted with article: 1; accepted, article not valid: 3; not found / other: edit passes it, check 3
  for (const Case c : std::vector<Case>{{1, 1, 1, 1}, {1, 0, 3, 3}, {0, 1, 0, 3}, {2, 1, 2, 3}}) {
    SCOPED_TRACE(std::to_string(c.control) + "/" + std::to_string(c.count));
    fake_->answer = [&](const TArtivonArticleKeys&) { return c.control; };
    fake_->count = c.count;
    Keys("ROOT;LOC;FOS;ABC;B=1");
    EXPECT_EQ(qvo_->ArtikelBearbeiten(nullptr), c.edit);
    // An accepted edit has re-read the article, so the keys are put back to let check start from
    // the same state.
    Keys("ROOT;LOC;FOS;ABC;B=1");
    EXPECT_EQ(qvo_->ArtikelPruefen(nullptr), c.check);
  }
}

// ---- the article as read from the control

TEST_F(DMqvoTest, TheReReadArticleFollowsTheReadRules) {
  // set changes what the control reports before the re-read, and check looks at what the module
  // made of it.
  struct Case {
    const char* name;
    std::function<void(TArtivonArticleBasics&)> set;
    std::function<void(const TDMqvo&)> check;
  };
  // Ten characters over the limit of 30 that applies to the match code, short text and article
  // number.
  const std::string lang(40, 'N');
  const std::vector<Case> cases = {
      {"short text and sales number given", [](TArtivonArticleBasics&) {},
       [](const TDMqvo& q) {
         EXPECT_EQ(q.Kurztext(), "Schreibtisch");
         EXPECT_EQ(q.Artikelnummer(), "V-100");
       }},
      {"both empty: the base number's first 30", [&](TArtivonArticleBasics& b) {
         // Blanks alone count as empty, so the fallback to the base number has to be decided after
         // trimming.
         b.ShortText = "   ";
         b.SalesNumber = "";
         b.BasicArticleNumber = lang;
       },
       [&](const TDMqvo& q) {
         EXPECT_EQ(q.Matchcode(), lang.substr(0, 30));
         EXPECT_EQ(q.Kurztext(), lang.substr(0, 30));
         EXPECT_EQ(q.Artikelnummer(), lang.substr(0, 30));
         // The base number itself keeps all 40 characters; only the fields filled from it are
         // shortened.
         EXPECT_EQ(q.BasisArtNr(), lang);
       }},
      {"texts trimmed", [](TArtivonArticleBasics& b) {
         b.ShortText = "  Tisch ";
         b.SalesNumber = " V-1 ";
       },
       [](const TDMqvo& q) {
         EXPECT_EQ(q.Kurztext(), "Tisch");
         EXPECT_EQ(q.Artikelnummer(), "V-1");
       }},
      {"GS gives L", [](TArtivonArticleBasics& b) { b.PriceType = "GS"; },
       [](const TDMqvo& q) { EXPECT_EQ(q.PriceTyp(), "L"); }},
      {"gs gives A", [](TArtivonArticleBasics& b) { b.PriceType = "gs"; },
       [](const TDMqvo& q) { EXPECT_EQ(q.PriceTyp(), "A"); }},
      {"empty gives A", [](TArtivonArticleBasics& b) { b.PriceType = ""; },
       [](const TDMqvo& q) { EXPECT_EQ(q.PriceTyp(), "A"); }},
      {"other gives A", [](TArtivonArticleBasics& b) { b.PriceType = "LP"; },
       [](const TDMqvo& q) { EXPECT_EQ(q.PriceTyp(), "A"); }},
      {"OCD21 is an OFML article", [](TArtivonArticleBasics& b) { b.Type = "OCD21"; },
       [](const TDMqvo& q) { EXPECT_EQ(q.ArticleType(), TArtikeltyp::atOFML21); }},
      {"FOS and all else", [](TArtivonArticleBasics& b) { b.Type = "ocd21"; },
       [](const TDMqvo& q) { EXPECT_EQ(q.ArticleType(), TArtikeltyp::atFOS); }},
      {"IDs upper case and cut", [](TArtivonArticleBasics& b) {
         // 304 characters in all. The limit of 160 leaves "KEL-" and 156 of the x, which is the
         // length expected below.
         b.ManufacturerID = "kel-" + std::string(300, 'x');
         b.ConcernID = "grp";
         b.SeriesID = std::string(200, 's');
         b.Version = std::string(60, 'v');
         b.CurrencyName = "schweizer franken";
       },
       [](const TDMqvo& q) {
         EXPECT_EQ(q.HerstID(), "KEL-" + std::string(156, 'X'));
         EXPECT_EQ(q.Konzern(), "GRP");
         // Unlike the manufacturer and concern IDs, the series ID keeps its lower case; it shares
         // the limit of 160.
         EXPECT_EQ(q.SerieID(), std::string(160, 's'));
         EXPECT_EQ(q.ArtikelVersion(), std::string(50, 'v'));
         // Cut to ten characters with the case kept. The tenth is the blank between the two words,
         // and it stays, so there is no trimming after the cut.
         EXPECT_EQ(q.Currency(), "schweizer ");
       }},
      {"umlauts are cut as characters", [](TArtivonArticleBasics& b) { b.BasicArticleNumber = std::string("Ä") + std::string(40, 'b'); },
       [](const TDMqvo& q) { EXPECT_EQ(q.Matchcode(), "Ä" + std::string(29, 'b')); }},
  };
  // Each case starts from the fixture's article. The umlaut case counts characters and not bytes:
  // "Ä" takes two bytes in UTF-8 but is one of the 30, which leaves room for 29 b.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept so that one case's changes do not reach the next. A failed ASSERT skips the restore,
    // but it ends the test as well.
    TArtivonArticleBasics saved = fake_->basics;
    c.set(fake_->basics);
    Keys("ROOT;LOC;FOS;ABC;B=1");
    ASSERT_TRUE(qvo_->ArtikelAktualisieren());
    EXPECT_EQ(qvo_->ArtikelCount(), 1);
    EXPECT_EQ(qvo_->Preis(), Currency::FromRaw(1234500));
    c.check(*qvo_);
    fake_->basics = saved;
  }
}

TEST_F(DMqvoTest, HelpersAskArticleZeroAndClearTheirOutputs) {
  // The outputs start with old contents. As the fake only appends, {1} and {2} can come out only
  // if the module empties them first.
  TArtivonBytes blocks{9, 9}, versions{9};
  qvo_->GetFOSBlockList(blocks, versions);
  EXPECT_EQ(blocks, TArtivonBytes{1});
  EXPECT_EQ(versions, TArtivonBytes{2});
  TArtivonBytes layers{9};
  qvo_->GetFOSGraphicLayerExt(layers);
  EXPECT_EQ(layers, TArtivonBytes{7});
  std::string a = "alt", b = "alt";
  qvo_->GetOCDBlockXML(a, b);
  EXPECT_EQ(a, "2d");
  EXPECT_EQ(b, "3d");
  EXPECT_EQ(qvo_->GetEditableProperties(), "ROOT;X");
  // The fake reports 0 profiles here and 2 below; the module turns the count into a yes or no.
  EXPECT_FALSE(qvo_->HasCopyProfil("ABC"));
  fake_->copyProfiles = 2;
  EXPECT_TRUE(qvo_->HasCopyProfil("ABC"));
  EXPECT_EQ(&qvo_->GetControlInterface(), fake_);
}

TEST_F(DMqvoTest, WithoutControlTheOperationsSayWhy) {
  // The factory's exception is expected to reach the caller with its text unchanged, since that
  // text is what tells the user why nothing opens.
  TDMqvo none([]() -> std::unique_ptr<IArtivonX> { throw std::runtime_error("Die Bibliothek fehlt."); });
  RecordingViewer viewer;
  try {
    none.ArtikelAuswaehlenBlockViewer(viewer);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Die Bibliothek fehlt.");
  }
  // Asking for the count must work without a control, while the next operation has to fail again
  // instead of passing silently.
  EXPECT_EQ(none.ArtikelCount(), 0);
  EXPECT_THROW(none.ArtikelAktualisieren(), std::runtime_error);
}

// ---- supplier lookup

TEST_F(DMqvoTest, SupplierLookupCachesByTheExactIDAndSkipsCopies) {
  // a copy of the supplier inside a project carries the same code, and is no master address
  Exec(tenant_, {"insert into T_ADR (ID, PROJ_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, ADR_FOS_ID) values "
                 "('lief-kopie', 'p1', 1, 'L-1', 'LIEF', 'N', 'fos-abc')"});
  // Two addresses carry the code now. The copy has a PROJ_ID and must be passed over.
  EXPECT_EQ(qvo_->GetLieferantIDByFOS("ABC").str(), "lief");
  ASSERT_EQ(qvo_->LieferantenCache().size(), 1u);
  // The lookup has to end its transaction itself; the changes made next go through a separate
  // statement call.
  EXPECT_FALSE(qvo_->Transaction().Active());
  // the code moves to another supplier: the cached ID stays for "ABC" alone
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', "
                 "'LIEF2', 'N')",
                 "update T_ADR set ADR_FOS_ID=null where ID in ('lief', 'lief-kopie')",
                 "update T_ADR set ADR_FOS_ID='fos-abc' where ID='lief2'"});
  // Served from the cache, although the table now names lief2. The cache is not refreshed when
  // addresses change.
  EXPECT_EQ(qvo_->GetLieferantIDByFOS("ABC").str(), "lief");
  // The other spelling misses the cache and goes to the table, where "abc" finds the code stored
  // as "ABC". The search ignores case, the cache key does not.
  EXPECT_EQ(qvo_->GetLieferantIDByFOS("abc").str(), "lief2");
  ASSERT_EQ(qvo_->LieferantenCache().size(), 2u);
  EXPECT_EQ(qvo_->LieferantenCache()[1].HerstID, "abc");
  // not found: empty and not cached
  EXPECT_TRUE(qvo_->GetLieferantIDByFOS("XYZ").empty());
  // A miss must not be remembered, or a manufacturer created right after the question would stay
  // unknown to the module.
  EXPECT_EQ(qvo_->LieferantenCache().size(), 2u);
}

// ---- choosing an article

TEST_F(DMqvoTest, CancellingLeavesNothingChosenAndChecksNothing) {
  close_ = false;
  // This manufacturer and the currency below are both unknown to the tenant, so either check would
  // leave a trace if it ran after a cancel.
  fake_->basics.ManufacturerID = "NEU";
  fake_->basics.CurrencyName = "CHF";
  RecordingViewer viewer;
  qvo_->ArtikelAuswaehlenBlockViewer(viewer);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(qvo_->ArtikelCount(), 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(qvo_->LieferantenCache().empty());
  // Reading the article would show up as ArticleCount or ArticleBasics, so neither name may occur.
  for (const std::string& c : fake_->calls) EXPECT_EQ(c.find("Article"), std::string::npos) << c;
  EXPECT_EQ(Q("select count(*) from T_ADR_WAEHRUNG where KUERZEL='CHF'"), "0");
}

TEST_F(DMqvoTest, AChosenArticleIsReadAndItsManufacturerAndCurrencyChecked) {
  RecordingViewer viewer;
  qvo_->ArtikelAuswaehlenBlockViewer(viewer);
  EXPECT_EQ(qvo_->ArtikelCount(), 1);
  EXPECT_EQ(qvo_->HerstID(), "ABC");
  EXPECT_EQ(qvo_->Hersteller(), "ABC Möbel");
  EXPECT_EQ(qvo_->Artikel().Artikelnummer, "V-100");
  // supplier known, EUR exists: nothing asked
  EXPECT_TRUE(messages_.empty());
  // The manufacturer check uses the same lookup as GetLieferantIDByFOS, which leaves its result in
  // the cache.
  ASSERT_EQ(qvo_->LieferantenCache().size(), 1u);
  EXPECT_EQ(qvo_->LieferantenCache()[0].LieferantID, "lief");
  EXPECT_FALSE(qvo_->Transaction().Active());
}

// The ID "_Z" in either case switches off both checks: no address is asked for, an unknown
// currency is not inserted, and an empty one stays empty instead of becoming the tenant's default.
TEST_F(DMqvoTest, ManufacturerZNeverAsks) {
  for (const char* z : {"_Z", "_z"}) {
    SCOPED_TRACE(z);
    fake_->basics.ManufacturerID = z;
    for (const char* w : {"CHF", ""}) {
      fake_->basics.CurrencyName = w;
      RecordingViewer viewer;
      qvo_->ArtikelAuswaehlenBlockViewer(viewer);
      EXPECT_EQ(qvo_->ArtikelCount(), 1);
      EXPECT_EQ(qvo_->Currency(), w);
    }
  }
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(created_.empty());
  EXPECT_TRUE(optionen_.empty());
  EXPECT_EQ(Q("select count(*) from T_ADR_WAEHRUNG"), "1");
}

// Yes opens the editor, No saves the address without it, and any other answer refuses the article.
// A cancelled editor refuses it too, with a longer message.
TEST_F(DMqvoTest, AMissingManufacturerIsMadeOrTheArticleRefused) {
  const std::string frage =
      "Die Herstelleranschrift dieses Artikels wurde nicht gefunden. Möchten Sie die Adresse jetzt anlegen?";
  struct Case {
    int answer;
    bool editorOk;
    std::string created, error;
  };
  const std::vector<Case> cases = {
      {mrYes, true, "edit NEU Neu AG", ""},
      {mrYes, false, "edit NEU Neu AG", "Fehler beim Anlegen des Herstellers! Artikel kann nicht übernommen werden."},
      {mrNo, true, "create NEU Neu AG", ""},
      {mrAbort, true, "", "Artikel kann nicht übernommen werden."},
  };
  // Given in lower case, yet the address dialogs are expected to receive "NEU", the ID as the
  // module stores it.
  fake_->basics.ManufacturerID = "neu";
  fake_->basics.ManufacturerName = "Neu AG";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer) + (c.editorOk ? "" : " cancelled"));
    messages_.clear();
    created_.clear();
    answer_ = c.answer;
    editorOk_ = c.editorOk;
    RecordingViewer viewer;
    std::string error;
    try {
      qvo_->ArtikelAuswaehlenBlockViewer(viewer);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    // The question returns in every case because the recording callbacks save no address, so the
    // manufacturer is still missing the next time.
    EXPECT_EQ(messages_, std::vector<std::string>{frage});
    EXPECT_EQ(created_, c.created.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.created});
  }
}

TEST_F(DMqvoTest, AMissingManufacturerSavedWithoutEditingIsFoundAfterwards) {
  // Without the callback the module saves the address itself, for which the global data module is
  // set during the call. It is cleared afterwards, because dm_ ends with the fixture and the
  // global does not.
  DMMain = dm_.get();
  qvo_->Dialoge().CreateHerstellerAdresse = nullptr;
  answer_ = mrNo;
  fake_->basics.ManufacturerID = "neu";
  fake_->basics.ManufacturerName = "Neu AG";
  RecordingViewer viewer;
  qvo_->ArtikelAuswaehlenBlockViewer(viewer);
  DMMain = nullptr;
  EXPECT_EQ(qvo_->ArtikelCount(), 1);
  EXPECT_EQ(Q("select count(*) from T_ADR a join T_ADR_FOS f on f.ID=a.ADR_FOS_ID where f.FOS='NEU' and "
              "a.ADR_TYP=1 and a.PROJ_ID is null"),
            "1");
  // The lookup before the question missed and was not cached, so the new address is found now.
  EXPECT_FALSE(qvo_->GetLieferantIDByFOS("NEU").empty());
}

// ---- the article editor's "aus Artivon übernehmen"

TEST_F(DMqvoTest, TheArticleEditorTakesTheChosenArticleWithItsSupplier) {
  // The slots are shared by the whole process and this one captures the fixture. Both are emptied
  // after the call so that no later test reaches a destroyed module.
  SharedSlots().DMqvo = [this]() -> IDMqvo& { return *qvo_; };
  SharedSlots().BlockViewer = [] { return std::make_unique<RecordingViewer>(); };
  TDMArtikel a(*dm_);
  a.Open("-1", "");
  a.BeginEdit("", false, "", Currency(19));
  a.ArtikelAusKonfiguratorUebernehmen();
  SharedSlots().DMqvo = nullptr;
  SharedSlots().BlockViewer = nullptr;
  EXPECT_EQ(a.Artikel.AsString("ARTIKELNUMMER_E"), "V-100");
  // The match code comes from the base number, while the article number above is the sales number
  // V-100.
  EXPECT_EQ(a.Artikel.AsString("MATCHCODE"), "TISCH-100");
  EXPECT_EQ(a.Artikel.AsString("KURZTEXT"), "Schreibtisch");
  EXPECT_EQ(a.Artikel.AsString("COMQVO_HERST_ID"), "ABC");
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_LISTE"), Currency::FromRaw(1234500));
  // the manufacturer's supplier with the catalogue's number and price
  ASSERT_EQ(a.Kondition->CDSKondition.RecordCount(), 1u);
  EXPECT_EQ(a.Kondition->CDSKondition.AsString("ADR_ID"), "lief");
  EXPECT_EQ(a.Kondition->CDSKondition.AsString("ARTIKELNUMMER"), "V-100");
}

// ---- currencies

TEST_F(DMqvoTest, AnUnknownCurrencyIsInsertedOnceWithFactorOneAndItsFactorAsked) {
  fake_->basics.CurrencyName = "CHF";
  // The first round inserts CHF and asks for its factor. The second finds the row, so one message
  // and one visit to the options are all that may be recorded.
  for (int i = 0; i < 2; ++i) {
    RecordingViewer viewer;
    qvo_->ArtikelAuswaehlenBlockViewer(viewer);
  }
  EXPECT_EQ(messages_,
            std::vector<std::string>{"Der Artikelpreis ist in CHF angegeben. Bitte geben Sie den dafür passenden "
                                     "Faktor ein."});
  EXPECT_EQ(optionen_, std::vector<int>{1});
  // Factor and default flag are joined into one value to compare: the new currency counts 1.00
  // until the user changes it, does not become the default, and belongs to no single address.
  EXPECT_EQ(Q("select FAKTOR || ' ' || DEFAULTW from T_ADR_WAEHRUNG where KUERZEL='CHF' and ADR_ID is null"),
            "1.00 N");
}

TEST_F(DMqvoTest, AnEmptyCurrencyIsTheTenantsDefaultAndWithoutOneTheArticleIsRefused) {
  // Both an empty name and one of blanks only are replaced by the default EUR, without a question
  // and without a new row.
  for (const char* w : {"", "   "}) {
    fake_->basics.CurrencyName = w;
    RecordingViewer viewer;
    qvo_->ArtikelAuswaehlenBlockViewer(viewer);
    EXPECT_EQ(qvo_->Currency(), "EUR");
  }
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Q("select count(*) from T_ADR_WAEHRUNG"), "1");

  // Takes the default away, so there is nothing left to fall back on and the article has to be
  // refused.
  Exec(tenant_, {"update T_ADR_WAEHRUNG set DEFAULTW='N'"});
  fake_->basics.CurrencyName = "";
  RecordingViewer viewer;
  try {
    qvo_->ArtikelAuswaehlenBlockViewer(viewer);
    FAIL() << "taken without currency";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Der Artikelpreis hat keine Währung, und der Mandant hat keine Standardwährung. Artikel "
                           "kann nicht übernommen werden.");
  }
  // The refusal must come before any insert, or a currency without a name would remain in the
  // table.
  EXPECT_EQ(Q("select count(*) from T_ADR_WAEHRUNG where trim(KUERZEL)=''"), "0");
}

TEST_F(DMqvoTest, AFailedStatementRollsTheModulesTransactionBack) {
  // eleven characters do not fit the code column
  EXPECT_THROW(qvo_->InsertWaehrung("ZU-LANG-123"), db::EDatabaseError);
  // A transaction left open by the failed insert would get in the way of the valid insert that
  // follows.
  EXPECT_FALSE(qvo_->Transaction().Active());
  EXPECT_EQ(Q("select count(*) from T_ADR_WAEHRUNG"), "1");
  // the module goes on working
  qvo_->InsertWaehrung("CHF");
  EXPECT_TRUE(qvo_->WaehrungExists("CHF"));
  EXPECT_FALSE(qvo_->WaehrungExists("USD"));
  EXPECT_FALSE(qvo_->Transaction().Active());
}

// ---- the dialog

TEST_F(DMqvoTest, TheLastPathIsRestoredOnlyAtTheFirstOpening) {
  qvoConfig->FirstArtivonStart = true;
  qvoConfig->SetArtivonGotoLastPath(true);
  qvoConfig->SetArtivonLastSelectedPath("ROOT;NET;OCD;KEL;");
  // Cancelling is enough here: both restoring the path and saving the last one happen whichever
  // button closes the dialog.
  close_ = false;
  for (int i = 0; i < 3; ++i) {
    RecordingViewer viewer;
    qvo_->ArtikelAuswaehlenBlockViewer(viewer);
  }
  std::vector<std::string> gotos;
  for (const std::string& c : fake_->calls)
    if (c.rfind("Goto ", 0) == 0) gotos.push_back(c);
  // Three openings, one jump. The first clears the flag, so the later ones stay where the control
  // was left.
  EXPECT_EQ(gotos, std::vector<std::string>{"Goto ROOT;NET;OCD;KEL;"});
  EXPECT_FALSE(qvoConfig->FirstArtivonStart);
  // closing keeps the control's last path
  EXPECT_EQ(qvoConfig->GetArtivonLastSelectedPath(), "ROOT;NET;OCD;KEL;TISCHE;");

  // with the setting off the first opening goes nowhere, and the field is cleared all the same
  qvoConfig->FirstArtivonStart = true;
  qvoConfig->SetArtivonGotoLastPath(false);
  fake_->calls.clear();
  RecordingViewer viewer;
  qvo_->ArtikelAuswaehlenBlockViewer(viewer);
  for (const std::string& c : fake_->calls) EXPECT_NE(c.rfind("Goto ", 0), 0u) << c;
  EXPECT_FALSE(qvoConfig->FirstArtivonStart);
  // The configuration outlives the test, so the setting is put back for those that follow.
  qvoConfig->SetArtivonGotoLastPath(true);
}

TEST_F(DMqvoTest, TheDialogCouplesTheViewerAndHandsTheControlBackUncoupled) {
  RecordingViewer viewer;
  // Plays the control from inside the open dialog: draws, moves the preview and then chooses an
  // article.
  whileShown_ = [&](TFormArtivon& f) {
    EXPECT_EQ(f.windowTitle(), "Artivon");
    EXPECT_EQ(f.Viewer(), &viewer);
    ASSERT_TRUE(fake_->events.Onvqvox_GLArtivonDraw2);
    std::string type = "FOS";
    fake_->events.Onvqvox_GLArtivonDraw2(0, type);
    fake_->events.Onvqvox_GLArtivonUpdatePosition(0);
    // the control's choice closes the dialog with OK
    ASSERT_TRUE(fake_->events.Onvqvox_LoadArticle);
    // Closes the dialog with OK from within the event, which is why the fixture looks at the
    // visibility before pressing a button.
    fake_->events.Onvqvox_LoadArticle();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), mrOk);
  };
  qvo_->ArtikelAuswaehlenBlockViewer(viewer);
  EXPECT_EQ(qvo_->ArtikelCount(), 1);
  // The order matters: the viewer gets the control before the first drawing and gives it back
  // after the last.
  EXPECT_EQ(viewer.calls, (std::vector<std::string>{"ArtivonOpen", "Draw2 FOS", "UpdatePosition", "ArtivonClose"}));
  // The control lives on in the module after the dialog is gone, so a handler left behind would
  // call into a destroyed form.
  EXPECT_FALSE(fake_->events.Onvqvox_LoadArticle);
  EXPECT_FALSE(fake_->events.Onvqvox_ClearBlockPool);
  EXPECT_FALSE(fake_->events.Onvqvox_GLArtivonDraw2);
  EXPECT_FALSE(fake_->events.Onvqvox_GLArtivonUpdatePosition);
}

// Attaching means that the planner's client holds the control. Each way in has to undo it, since
// the control stays in the module for the next call.
TEST_F(DMqvoTest, ThePlannerIsAttachedWhileTheDialogsRun) {
  TSalesInterface bridge(nullptr);
  // the choosing dialog: attached for its lifetime, the control's pool clean-up reaches the planner
  whileShown_ = [&](TFormArtivon& f) {
    EXPECT_EQ(f.Bridge(), &bridge);
    EXPECT_EQ(bridge.ArtivonClient().Control(), fake_);
    ASSERT_TRUE(fake_->events.Onvqvox_ClearBlockPool);
    fake_->events.Onvqvox_ClearBlockPool();
  };
  close_ = false;
  qvo_->ArtikelAuswaehlen(&bridge);
  EXPECT_EQ(bridge.ArtivonClient().Control(), nullptr);
  EXPECT_FALSE(fake_->events.Onvqvox_ClearBlockPool);
  // the edit and check dialogs: attached during the control's call only
  std::vector<bool> attached;
  // Notes the state at the moment the control is called, the only time the planner can be seen
  // attached during edit and check.
  fake_->answer = [&](const TArtivonArticleKeys&) {
    attached.push_back(bridge.ArtivonClient().Control() == fake_);
    return 1;
  };
  Keys("ROOT;LOC;FOS;ABC;B=1");
  EXPECT_EQ(qvo_->ArtikelBearbeiten(&bridge), 1);
  EXPECT_EQ(qvo_->ArtikelPruefen(&bridge), 1);
  EXPECT_EQ(attached, (std::vector<bool>{true, true}));
  EXPECT_EQ(bridge.ArtivonClient().Control(), nullptr);
  // profile and refresh run without the planner
  EXPECT_TRUE(qvo_->MerkmaleAnwenden());
  // The profile call and the refresh above share the same answer function, so the last entry
  // belongs to a run that was given no planner.
  EXPECT_EQ(attached.back(), false);
}

TEST_F(DMqvoTest, TheButtonsCloseWithOkAndAbort) {
  for (const auto& [name, result] : std::vector<std::pair<QString, int>>{{"SpeedButton1", mrOk}, {"SpeedButton2", mrAbort}}) {
    // Works without the module: the form is coupled to the fake directly, and a null viewer is
    // accepted.
    TFormArtivon f;
    f.CoupleToBlockViewer(*fake_, nullptr);
    f.show();
    QApplication::processEvents();
    auto* b = f.findChild<QToolButton*>(name);
    ASSERT_TRUE(b);
    // Goes through the button itself, so the connection between button and handler is tested too,
    // which the fixture bypasses by calling the handlers directly.
    b->click();
    EXPECT_EQ(f.result(), result) << name.toStdString();
  }
}

}  // namespace
