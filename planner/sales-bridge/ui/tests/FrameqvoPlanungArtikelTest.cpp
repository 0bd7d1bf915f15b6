// Configured catalogue articles from the planning of a document, on a real
// tenant with the real planner: inserted as graphic and line in one undo
// step, edited with the graphic rebuilt in place, copied property profiles
// applied to many graphics at once, and the line page's article actions.
// The configurator control is a recording fake, so no dialog blocks.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTabBar>

#include "GLInteractor.h"
#include "GLObjectContainer.h"
#include "GLSceneImports.h"
#include "MyGLGraphic.h"
#include "OrdersTestSupport.h"
#include "PlannerMainWindow.h"
#include "PlanungEditorTestSupport.h"
#include "PlannerTestSupport.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitDMqvo.h"
#include "UnitFormArtivon.h"
#include "UnitFrameVorgangszeilen.h"
#include "UnitFrameqvoPlanung.h"
#include "UnitVorgangEdit.h"
#include "SharedSlots.h"

#include <utility>

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

const std::string Tisch3D = "<l><e><odb3dI><OEx>1</OEx><OCrI><ICt>imp\n1\n1\n1\ntisch</ICt><ImpI><IMf>ABC</IMf>"
                            "<ISe>S1</ISe></ImpI></OCrI></odb3dI></e></l>";

// The configurator: one article as the test sets it, ODB blocks answered
// with a cube, every keyed call written down.
struct FakeArtivon : IArtivonX, testing_support::TCubeGraphics {
  TArtivonXEvents events;
  TArtivonArticleBasics basics;
  std::vector<std::string> calls;
  // result of the edit, check, profile and refresh calls
  std::function<int(const std::string& call, const TArtivonArticleKeys&)> answer =
      [](const std::string&, const TArtivonArticleKeys&) { return 1; };

  int Keyed(const std::string& name, const TArtivonArticleKeys& k) {
    calls.push_back(name + " " + k.ReInitString);
    return answer(name, k);
  }
  TArtivonXEvents& Events() override { return events; }
  int vqvox_ArticleCount() override { return 1; }
  TArtivonArticleBasics vqvox_ArticleBasics(int) override { return basics; }
  int vqvox_ArticleEditDialog(const TArtivonArticleKeys& k) override { return Keyed("Edit", k); }
  // parts-list articles come without blocks
  void vqvox_ArticleFOSBlockList(int, TArtivonBytes& b, TArtivonBytes& v) override {
    b.clear();
    v.clear();
  }
  TArtivonBytes vqvox_ArticleFOSGraphicLayerExt(int) override { return {}; }
  void vqvox_ArticleOCDBlockXML(int, std::string& odb2D, std::string& odb3D) override {
    odb2D.clear();
    odb3D = Tisch3D;
  }
  int vqvox_ArticleCheckDialog(const TArtivonArticleKeys& k) override { return Keyed("Check", k); }
  int vqvox_ArticleCopyProfil(const TArtivonArticleKeys& k) override { return Keyed("CopyProfil", k); }
  int vqvox_ArticleRefresh(const TArtivonArticleKeys& k) override { return Keyed("Refresh", k); }
  int vqvox_CountCopyProfilManufID(const std::string&) override { return 1; }
  std::string vqvox_GetEditablePropertiesForPlausiPruefung(int) override { return "ROOT;FARBE=rot;\"rot\";x"; }
  void vqvox_GotoNamePath(const std::string&) override {}
  std::string vqvox_GetLastSelectedNamePath() override { return {}; }
};

class FrameqvoPlanungArtikelTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    Exec(tenant_, {"insert into T_ADR_FOS (ID, FOS) values ('fos-abc', 'ABC')",
                   "update T_ADR set ADR_FOS_ID='fos-abc' where ID='lief'"});
    RegisterSalesPlanung();
    DMMain = dm_.get();
    fake_ = new FakeArtivon;
    Artikel("OCD21", "TISCH-100", 123.45);
    TDMqvoDialoge d;
    // the dialog closes with OK at once
    d.ShowArtivon = [this](TFormArtivon&) {
      // once: a step that runs what the user may do meanwhile
      if (auto w = std::exchange(waehrendDialog_, nullptr)) w();
      return int(mrOk);
    };
    d.Message = [this](const std::string& t, TMsgDlgType, TMsgDlgButtons) {
      messages_.push_back(t);
      return int(mrOk);
    };
    d.ShowOptionen = [](int) {};
    PlannerSalesBridgeUiSlots().DMqvo = [this, d] {
      return std::make_unique<TDMqvo>([this] { return std::unique_ptr<IArtivonX>(fake_); }, d);
    };
    FreeDMqvo();
    GetDMqvo().SetDatabase(dm_->IBDatabase1);
  }
  void TearDown() override {
    FreeDMqvo();
    PlannerSalesBridgeUiSlots() = {};
    SalesOrdersUiSlots().PlanungsFrame = nullptr;
    SharedSlots().CopyPlanungGrafiken = nullptr;
    DMMain = nullptr;
    OrdersDbTest::TearDown();
  }
  void Artikel(const std::string& type, const std::string& nummer, double preis) {
    fake_->basics.Type = type;
    fake_->basics.ManufacturerID = "ABC";
    fake_->basics.ManufacturerName = "ABC Möbel";
    fake_->basics.SeriesID = "S1";
    fake_->basics.BasicArticleNumber = nummer;
    fake_->basics.SalesNumber = nummer;
    fake_->basics.ShortText = "Tisch " + nummer;
    fake_->basics.CurrencyName = "EUR";
    fake_->basics.ReInitString = "ROOT;LOC;OCD;ABC;" + nummer;
    fake_->basics.SalesPrice = Currency(preis);
  }
  std::unique_ptr<TFormVorgangEdit> Editor(const std::string& id) {
    auto f = ShownEditor(*dm_, dialogs_, mrNo, id);
    // what the planner tells is written down with the rest
    Planner(*f).ShowError = [this](const QString& t) { dialogs_.Errors.push_back(t.toStdString()); };
    return f;
  }
  static TFrameqvoPlanung& Planung(TFormVorgangEdit& f) { return dynamic_cast<TFrameqvoPlanung&>(*f.FrameqvoPlanung1); }
  static TForm_Main& Planner(TFormVorgangEdit& f) { return Planung(f).SalesInterface()->MainWindow(); }
  static int Grafiken(TFormVorgangEdit& f) { return Planner(f).SceneManager().Sceneqvo->Count(); }
  static TDMVZ& VZ(TFormVorgangEdit& f) { return f.FrameVorgangszeilen1->VZ(); }
  static const TVZZeile* ZeileZu(TFormVorgangEdit& f, std::int32_t grafik) {
    for (const TVZZeile& z : VZ(f).Zeilen())
      if (z.GRAFIK_ID.value_or(0) == grafik) return &z;
    return nullptr;
  }
  // An article inserted from the planner, its graphic's ID.
  std::int32_t Einfuegen(TFormVorgangEdit& f, const std::string& nummer, double preis) {
    Artikel("OCD21", nummer, preis);
    Planner(f).Action("Artivon_Open")->trigger();
    TGLSceneManager& m = Planner(f).SceneManager();
    return dynamic_cast<TGLObjectContainer&>(*m.Sceneqvo->Children(m.Sceneqvo->Count() - 1)).ID();
  }
  std::size_t Calls(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& c : fake_->calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  FakeArtivon* fake_ = nullptr;
  // runs while the configurator dialog is open
  std::function<void()> waehrendDialog_;
  TRecordingDialogs dialogs_;
  std::vector<std::string> messages_;
};

// From the planner (hung at the mouse, labels refreshed) and from the line
// page (neither): a graphic with its line, one undo step for both.
TEST_F(FrameqvoPlanungArtikelTest, AnInsertedArticleIsGraphicAndLineAndOneUndoTakesBoth) {
  for (const bool interactive : {true, false}) {
    SCOPED_TRACE(interactive ? "from the planner" : "from the line page");
    auto f = Editor("v1");
    int refreshed = 0;
    const auto refresh = f->FrameqvoPlanung1->OnRefresh2DBeschriftung;
    f->FrameqvoPlanung1->OnRefresh2DBeschriftung = [&] {
      ++refreshed;
      refresh();
    };
    const int vorher = Grafiken(*f);
    Artikel("OCD21", "TISCH-100", 123.45);
    if (interactive) {
      Planner(*f).Action("Artivon_Open")->trigger();
    } else {
      f->FrameVorgangszeilen1->JvgPageControlSales->setCurrentIndex(1);
      QApplication::processEvents();
      QAction* artivon = f->FrameVorgangszeilen1->Action("A_Artivon");
      ASSERT_TRUE(artivon->isEnabled());
      artivon->trigger();
    }
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    ASSERT_EQ(Grafiken(*f), vorher + 1);
    TGLSceneManager& m = Planner(*f).SceneManager();
    gl::TGLBaseSceneObject* neu = m.Sceneqvo->Children(m.Sceneqvo->Count() - 1);
    const std::int32_t id = dynamic_cast<TGLObjectContainer&>(*neu).ID();
    ASSERT_EQ(VZ(*f).Zeilen().size(), 1u);
    const TVZZeile& z = VZ(*f).Zeilen()[0];
    EXPECT_EQ(z.GRAFIK_ID.value_or(0), id);
    EXPECT_EQ(z.ARTIKELNUMMER_H, "TISCH-100");
    ASSERT_TRUE(z.LISTENPREIS);
    EXPECT_EQ(*z.LISTENPREIS, Currency(123.45));
    EXPECT_EQ(z.REINIT_STRING, "ROOT;LOC;OCD;ABC;TISCH-100");
    QImage bild;
    ASSERT_TRUE(bild.loadFromData(z.BILD.data(), static_cast<int>(z.BILD.size()), "JPG")) << "the line's picture";
    EXPECT_EQ(bild.size(), QSize(200, 150));
    EXPECT_EQ(Planner(*f).Interactor().ObjectLoaded, interactive ? neu : nullptr);
    EXPECT_EQ(refreshed, interactive ? 1 : 0);

    ASSERT_FALSE(f->Undo.Transactions.empty());
    EXPECT_EQ(f->Undo.Transactions.back()->Name, "Artikel einfügen");
    f->FrameVorgangszeilen1->Action("A_Undo")->trigger();
    EXPECT_EQ(Grafiken(*f), vorher) << "the graphic went with the undo";
    EXPECT_TRUE(VZ(*f).Zeilen().empty()) << "and its line";
    EXPECT_EQ(Planner(*f).Interactor().ObjectLoaded, nullptr) << "nothing gone hangs at the mouse";
  }
}

TEST_F(FrameqvoPlanungArtikelTest, APartsListWithoutBlocksIsALineWithoutGraphic) {
  auto f = Editor("v1");
  const int vorher = Grafiken(*f);
  Artikel("FOS", "REGAL-7", 80);
  Planner(*f).Action("Artivon_Open")->trigger();
  ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
  EXPECT_EQ(Grafiken(*f), vorher);
  ASSERT_EQ(VZ(*f).Zeilen().size(), 1u);
  EXPECT_FALSE(VZ(*f).Zeilen()[0].GRAFIK_ID) << "GRAFIK_ID null";
  EXPECT_EQ(VZ(*f).Zeilen()[0].ARTIKELNUMMER_H, "REGAL-7");
}

// The configurator's edit dialog on the line of a graphic and on a line
// without one; each is one undo step back to the old article.
TEST_F(FrameqvoPlanungArtikelTest, AnEditedArticleChangesItsLineAndRebuildsItsGraphicInPlace) {
  auto f = Editor("v1");
  const std::int32_t id = Einfuegen(*f, "TISCH-100", 100);
  TGLSceneManager& m = Planner(*f).SceneManager();
  auto* g = dynamic_cast<TMyGLGraphic*>(m.FindObjectByID(id));
  ASSERT_TRUE(g);
  g->SetPosition(2, 3, 0);
  g->SetColor2D(0x123456);
  const int grafiken = Grafiken(*f);

  Artikel("OCD21", "TISCH-100", 150);
  fake_->basics.SalesNumber = "TISCH-100-EICHE";
  Planner(*f).SceneManager().Messages->OnInvoiceProperties(id);
  ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
  ASSERT_EQ(Calls("Edit"), 1u);
  EXPECT_EQ(fake_->calls.back(), "Edit ROOT;LOC;OCD;ABC;TISCH-100") << "asked with the line's stored keys";
  const TVZZeile* z = ZeileZu(*f, id);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->LISTENPREIS.value_or(Currency()), Currency(150)) << "the edited article's price";
  EXPECT_EQ(z->ARTIKELNUMMER_H, "TISCH-100-EICHE");
  EXPECT_EQ(Grafiken(*f), grafiken) << "rebuilt, not added";
  g = dynamic_cast<TMyGLGraphic*>(m.FindObjectByID(id));
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(g->Position()[0], 2);
  EXPECT_FLOAT_EQ(g->Position()[1], 3);
  EXPECT_EQ(g->Color2D(), 0x123456);
  EXPECT_EQ(f->Undo.Transactions.back()->Name, "Artikel bearbeiten");
  f->Undo.Undo();
  z = ZeileZu(*f, id);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->LISTENPREIS.value_or(Currency()), Currency(100)) << "undone: the old price";

  // a line whose graphic is gone from the plan: no new graphic under its old ID
  const std::int32_t weg = Einfuegen(*f, "TISCH-300", 100);
  ASSERT_TRUE(Planung(*f).SalesInterface()->DeleteObject(weg));
  const int ohneWeg = Grafiken(*f);
  Artikel("OCD21", "TISCH-300", 160);
  Planung(*f).FakturaeigenschaftenBearbeiten(weg, "");
  EXPECT_EQ(Grafiken(*f), ohneWeg);
  ASSERT_TRUE(ZeileZu(*f, weg));
  EXPECT_EQ(ZeileZu(*f, weg)->LISTENPREIS.value_or(Currency()), Currency(160));

  // a line without graphic: the planner stays as it is, the picture too
  TDMVZ& vz = VZ(*f);
  const TUID ohne = vz.InsertFOSArtikel([] {
    TFOSArtikel a;
    a.Artikelnummer = "STUHL-1";
    a.HerstID = "ABC";
    a.SerieID = "S1";
    a.BasisArtNr = "STUHL-1";
    a.Reinit = "ROOT;LOC;OCD;ABC;STUHL-1";
    a.Listenpreis = Currency(40);
    a.Bild = {1, 2, 3};
    a.Waehrung = "EUR";
    return a;
  }(), 0, "1", "");
  const std::size_t rueckgaengig = f->Undo.Transactions.size();
  const std::size_t objekte = static_cast<std::size_t>(Grafiken(*f));
  Artikel("OCD21", "STUHL-1", 45);
  f->FrameVorgangszeilen1->JvgPageControlSales->setCurrentIndex(1);
  QApplication::processEvents();
  for (int r = 0; r < static_cast<int>(vz.Zeilen().size()); ++r)
    if (vz.Zeilen()[static_cast<std::size_t>(r)].ID == ohne) vz.Locate(ohne);
  f->FrameVorgangszeilen1->UpdateActions();
  QAction* faktura = f->FrameVorgangszeilen1->Action("A_Faktura");
  ASSERT_TRUE(faktura->isEnabled());
  faktura->trigger();
  ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
  const TVZZeile* s = nullptr;
  for (const TVZZeile& l : vz.Zeilen())
    if (l.ID == ohne) s = &l;
  ASSERT_TRUE(s);
  EXPECT_EQ(s->LISTENPREIS.value_or(Currency()), Currency(45));
  EXPECT_EQ(s->BILD, (db::TBytes{1, 2, 3})) << "no picture of a graphic replaces the line's own";
  EXPECT_EQ(static_cast<std::size_t>(Grafiken(*f)), objekte);
  ASSERT_EQ(f->Undo.Transactions.size(), rueckgaengig + 1);
  EXPECT_EQ(f->Undo.Transactions.back()->Count(), 1) << "only the line's item, nothing of the planner";
}

TEST_F(FrameqvoPlanungArtikelTest, SpecialMakesAndMissingCatalogueDataAreTold) {
  auto f = Editor("v1");
  const std::int32_t id = Einfuegen(*f, "TISCH-100", 100);
  // the control does not find the article
  fake_->answer = [](const std::string&, const TArtivonArticleKeys&) { return 0; };
  Planung(*f).FakturaeigenschaftenBearbeiten(id, "");
  ASSERT_EQ(dialogs_.Infos.size(), 1u);
  EXPECT_EQ(dialogs_.Infos[0].rfind("Fakturaeigenschaften nicht möglich. Es wurden keine Herstellerdaten", 0), 0u);
  // the check dialog tells nothing
  Planung(*f).ArtikelPruefen(id, "");
  EXPECT_EQ(dialogs_.Infos.size(), 1u);
  VZ(*f).SetSonderanfertigung({ZeileZu(*f, id)->ART_ID}, true, true, "", "");
  const std::size_t calls = fake_->calls.size();
  Planung(*f).FakturaeigenschaftenBearbeiten(id, "");
  ASSERT_EQ(dialogs_.Infos.size(), 2u);
  EXPECT_EQ(dialogs_.Infos[1], "Artikel ist eine Sonderanfertigung! Fakturaeigenschaften nicht möglich.");
  EXPECT_EQ(fake_->calls.size(), calls) << "a special make never reaches the configurator";
}

// "Merkmale anwenden" from the plan: three graphics of one article ask the
// control once; a failure forgets the cached keys; a batch counts failures
// and special makes and tells both.
TEST_F(FrameqvoPlanungArtikelTest, ACopiedProfileOnManyGraphics) {
  auto f = Editor("v1");
  std::vector<std::int32_t> tische;
  for (int i = 0; i < 3; ++i) tische.push_back(Einfuegen(*f, "TISCH-100", 100));
  Artikel("OCD21", "TISCH-100", 130);
  fake_->calls.clear();
  Planner(*f).SceneManager().Messages->OnApplyFeatures(tische);
  EXPECT_EQ(Calls("CopyProfil"), 1u) << "one article, one call";
  for (std::int32_t id : tische) EXPECT_EQ(ZeileZu(*f, id)->LISTENPREIS.value_or(Currency()), Currency(130));
  EXPECT_TRUE(dialogs_.Errors.empty());
  EXPECT_TRUE(dialogs_.Infos.empty());

  // a failed application forgets the keys: the next graphic of the same article asks again
  fake_->calls.clear();
  fake_->answer = [](const std::string&, const TArtivonArticleKeys&) { return 0; };
  Planung(*f).ClearMerkmalCache();
  bool sonder = false;
  EXPECT_FALSE(Planung(*f).MerkmaleAnwenden(tische[0], "", sonder));
  EXPECT_TRUE(Planung(*f).MerkmalCacheReInit.empty());
  EXPECT_FALSE(Planung(*f).MerkmaleAnwenden(tische[1], "", sonder));
  EXPECT_EQ(Calls("CopyProfil"), 2u);

  // five graphics: one a special make, one without re-init string, one without line
  fake_->answer = [](const std::string&, const TArtivonArticleKeys&) { return 1; };
  const std::int32_t sonderID = Einfuegen(*f, "SONDER-1", 10), ohneReinit = Einfuegen(*f, "OHNE-1", 10);
  VZ(*f).SetSonderanfertigung({ZeileZu(*f, sonderID)->ART_ID}, true, true, "", "");
  {
    TFOSArtikel a;
    a.Artikelnummer = "OHNE-1";
    a.HerstID = "ABC";
    a.Listenpreis = Currency(10);
    VZ(*f).UpdateFOSArtikel(a, ZeileZu(*f, ohneReinit)->ID, "", true);
  }
  auto* ohneZeile = testing_support::AddCubeGraphic(Planner(*f).SceneManager(), "Frei");
  ohneZeile->SetID(Planner(*f).SceneManager().GetFreeID());
  Planner(*f).SceneManager().Messages->OnApplyFeatures({tische[0], sonderID, tische[1], ohneReinit, ohneZeile->ID()});
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0], "Bei mind. 2 Artikel(n) trat ein Fehler beim Zuweisen der kopierten Merkmale auf!");
  ASSERT_EQ(dialogs_.Infos.size(), 1u);
  EXPECT_EQ(dialogs_.Infos[0],
            "Die Auswahl enthielt 1 Sonderanfertigung(en). Auf diese Artikel wurden die Merkmale NICHT kopiert!");
}

// The line page's batch actions: refresh all articles and check their
// configurations through the configurator.
TEST_F(FrameqvoPlanungArtikelTest, TheLinePageRefreshesAndChecksThroughThePlanning) {
  auto f = Editor("v1");
  const std::int32_t a = Einfuegen(*f, "TISCH-100", 100), b = Einfuegen(*f, "TISCH-200", 100);
  f->FrameVorgangszeilen1->JvgPageControlSales->setCurrentIndex(1);
  QApplication::processEvents();
  Artikel("OCD21", "TISCH-100", 111);
  fake_->answer = [](const std::string& call, const TArtivonArticleKeys& k) {
    return call == "Refresh" && k.ReInitString.find("TISCH-200") != std::string::npos ? 0 : 1;
  };
  f->FrameVorgangszeilen1->UpdateActions();
  QAction* refresh = f->FrameVorgangszeilen1->Action("A_ArticleRefresh");
  ASSERT_TRUE(refresh->isEnabled());
  refresh->trigger();
  EXPECT_EQ(ZeileZu(*f, a)->LISTENPREIS.value_or(Currency()), Currency(111));
  EXPECT_EQ(ZeileZu(*f, b)->LISTENPREIS.value_or(Currency()), Currency(100)) << "not found: left as it was";
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0], "Folgende Positione(n) konnte(n) nicht aktualisiert werden: " + ZeileZu(*f, b)->POSITION + "; ");

  // the copied profile on the selected rows, each article asked once
  fake_->answer = [](const std::string&, const TArtivonArticleKeys&) { return 1; };
  fake_->calls.clear();
  Artikel("OCD21", "TISCH-100", 140);
  f->FrameVorgangszeilen1->SelectRows(0, 2);
  f->FrameVorgangszeilen1->UpdateActions();
  QAction* profil = f->FrameVorgangszeilen1->Action("A_ArticleCopyProfile");
  ASSERT_TRUE(profil->isEnabled());
  profil->trigger();
  EXPECT_EQ(Calls("CopyProfil"), 2u);
  EXPECT_EQ(ZeileZu(*f, a)->LISTENPREIS.value_or(Currency()), Currency(140));
  EXPECT_EQ(ZeileZu(*f, b)->LISTENPREIS.value_or(Currency()), Currency(140));
  EXPECT_EQ(dialogs_.Errors.size(), 1u) << "nothing failed this time";

  // every line reads the same editable properties: nothing differs
  f->FrameVorgangszeilen1->Action("A_Plausi")->trigger();
  ASSERT_EQ(dialogs_.Infos.size(), 1u);
  EXPECT_EQ(dialogs_.Infos[0], "Keine Unstimmigkeiten in der Konfiguration gefunden.");
}

// A line that cannot be written after the graphic was placed: the step is
// taken back, graphic and history as before, and the user is told.
TEST_F(FrameqvoPlanungArtikelTest, ALineThatCannotBeWrittenTakesItsGraphicBack) {
  auto f = Editor("v1");
  Exec(tenant_, {"create exception E_ZEILE_ABGELEHNT 'Zeile abgelehnt'",
                 "grant usage on exception E_ZEILE_ABGELEHNT to public",
                 "create trigger T_ZEILE_ABGELEHNT for T_VORGANGSZEILEN before insert as begin "
                 "exception E_ZEILE_ABGELEHNT; end"});
  // the editor's connection sees the new trigger from its next statement on
  const int vorher = Grafiken(*f);
  const std::size_t schritte = f->Undo.Transactions.size();
  Planner(*f).Action("Artivon_Open")->trigger();
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_NE(dialogs_.Errors[0].find("Zeile abgelehnt"), std::string::npos) << dialogs_.Errors[0];
  EXPECT_EQ(Grafiken(*f), vorher);
  EXPECT_TRUE(VZ(*f).Zeilen().empty());
  EXPECT_FALSE(f->Undo.InTransaction());
  EXPECT_EQ(f->Undo.Transactions.size(), schritte) << "no step left in the history";
  EXPECT_EQ(Planner(*f).Interactor().ObjectLoaded, nullptr);
}

}  // namespace

namespace {

// While the planning is busy (a graphic hangs at the mouse, or the
// configurator dialog of an insert is open) the line page's paste and
// insert do nothing; afterwards they work again.
TEST_F(FrameqvoPlanungArtikelTest, TheLinePageNeitherPastesNorInsertsWhileThePlanningIsBusy) {
  struct {
    const char* why;
    bool imDialog;  // busy inside the configurator dialog, else with the graphic at the mouse
  } cases[] = {{"a graphic hangs at the mouse", false}, {"the configurator dialog is open", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto f = Editor("v1");
    auto& seite = *f->FrameVorgangszeilen1;
    seite.JvgPageControlSales->setCurrentIndex(1);
    QApplication::processEvents();
    Artikel("OCD21", "TISCH-100", 100);
    seite.Action("A_Artivon")->trigger();
    ASSERT_EQ(VZ(*f).Zeilen().size(), 1u);
    seite.SelectRows(0, 1);
    seite.Action("A_FastCopy")->trigger();
    auto& planung = Planung(*f);

    bool geprueft = false;
    const auto probe = [&] {
      geprueft = true;
      EXPECT_TRUE(planung.IsBusy());
      const std::size_t zeilen = VZ(*f).Zeilen().size();
      const int grafiken = Grafiken(*f);
      seite.UpdateActions();
      for (const char* a : {"A_Artivon", "A_FastPaste"}) {
        ASSERT_TRUE(seite.Action(a)->isEnabled()) << a << ": the handler itself must refuse";
        seite.Action(a)->trigger();
        EXPECT_EQ(VZ(*f).Zeilen().size(), zeilen) << a;
        EXPECT_EQ(Grafiken(*f), grafiken) << a;
      }
    };
    if (c.imDialog) waehrendDialog_ = probe;
    Planner(*f).Action("Artivon_Open")->trigger();
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    ASSERT_NE(Planner(*f).Interactor().ObjectLoaded, nullptr);
    if (!c.imDialog) probe();
    EXPECT_TRUE(geprueft);
    ASSERT_EQ(VZ(*f).Zeilen().size(), 2u);

    // dropped: the planning is free again
    Planner(*f).Interactor().ObjectLoaded = nullptr;
    EXPECT_FALSE(planung.IsBusy());
    seite.UpdateActions();
    seite.Action("A_FastPaste")->trigger();
    EXPECT_EQ(VZ(*f).Zeilen().size(), 3u) << "pasted";
    Planner(*f).Interactor().ObjectLoaded = nullptr;
    seite.Action("A_Artivon")->trigger();
    EXPECT_EQ(VZ(*f).Zeilen().size(), 4u) << "inserted";
  }
}

}  // namespace
