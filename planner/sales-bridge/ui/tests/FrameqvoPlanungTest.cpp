// The planning page of the document editor on a real tenant with the real
// planner: graphics and lines in step both ways, the planning stored with
// the document and read back, and graphics copied between the stored
// plannings of two documents in the order they were asked for.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "BZip2Streams.h"
#include "GLSceneViewerWidget.h"
#include "LegacyTestFiles.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"
#include "PlanungEditorTestSupport.h"
#include "PlannerTestSupport.h"
#include "SalesExportPlanning.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "UiTestSupport.h"
#include "UnitBlanks.h"
#include "UnitDMMain.h"
#include "UnitDMPlanungen.h"
#include "UnitDMVZ.h"
#include "UnitDMVorgangExport.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameVorgangszeilen.h"
#include "UnitFrameqvoPlanung.h"
#include "UnitVorgangEdit.h"
#include "SharedSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class FrameqvoPlanungTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                   "MATCHCODE, ARCHIV) values ('v2', 'p1', 'kunde', 'k-anna', -1, 'AN-2', 'ZWEI', 'N')"});
    RegisterSalesPlanung();
    DMMain = dm_.get();
  }
  void TearDown() override {
    SalesOrdersUiSlots().PlanungsFrame = nullptr;
    SharedSlots().CopyPlanungGrafiken = nullptr;
    DMMain = nullptr;
    OrdersDbTest::TearDown();
  }
  std::unique_ptr<TFormVorgangEdit> Editor(const std::string& id) { return ShownEditor(*dm_, dialogs_, mrYes, id); }
  static TFrameqvoPlanung& Planung(TFormVorgangEdit& f) { return dynamic_cast<TFrameqvoPlanung&>(*f.FrameqvoPlanung1); }
  static TForm_Main& Planner(TFormVorgangEdit& f) { return Planung(f).SalesInterface()->MainWindow(); }
  // A placed graphic with its document line, as the insertion of an article makes them.
  static int Place(TFormVorgangEdit& f, const std::string& nummer, double preis) {
    TGLSceneManager& m = Planner(f).SceneManager();
    auto* g = testing_support::AddCubeGraphic(m, "Block-" + nummer);
    g->SetID(m.GetFreeID());
    g->ObjectText = nummer;
    // told apart by their place in the plan
    g->SetPosition(static_cast<float>(m.Sceneqvo->Count()), 0, 0);
    TFOSArtikel a;
    a.Artikelnummer = nummer;
    a.Kurztext = "Artikel " + nummer;
    a.Listenpreis = Currency(preis);
    a.Waehrung = "EUR";
    f.FrameVorgangszeilen1->VZ().InsertFOSArtikel(a, g->ID(), "1", "");
    return g->ID();
  }
  // Graphic id -> article number of the document's lines, as stored.
  std::map<int, std::string> StoredLines(const std::string& vorgang) {
    std::map<int, std::string> lines;
    for (int grafik = 1; grafik <= 20; ++grafik) {
      const std::string n = Q("select a.ARTIKELNUMMER_H from T_VORGANGSZEILEN z join T_ART a on a.ID=z.ART_ID "
                              "where z.VORGANG_ID='" + vorgang + "' and z.GRAFIK_ID=" + std::to_string(grafik));
      if (!n.empty()) lines[grafik] = n;
    }
    return lines;
  }
  TRecordingDialogs dialogs_;
  std::map<int, float> orte_;
};

TEST_F(FrameqvoPlanungTest, GraphicsAndLinesStayInStepAndComeBackAfterSaving) {
  std::map<int, std::string> placed;
  std::vector<int> alle;
  {
    auto f = Editor("v1");
    ASSERT_TRUE(f->FrameqvoPlanung1);
    // a quote opens on its plan; the line page is one tab away
    EXPECT_TRUE(f->FrameqvoPlanung1->isVisible());
    EXPECT_FALSE(f->FrameVorgangszeilen1->isVisible());
    for (const auto& [n, p] : std::vector<std::pair<std::string, double>>{{"T-1", 100}, {"T-2", 250}, {"T-3", 40}})
      placed[Place(*f, n, p)] = n;
    for (const auto& [id, n] : placed) alle.push_back(id);
    TDMVZ& vz = f->FrameVorgangszeilen1->VZ();
    ASSERT_EQ(vz.Zeilen().size(), 3u);
    for (const auto& z : vz.Zeilen()) {
      ASSERT_TRUE(z.GRAFIK_ID);
      EXPECT_EQ(placed.at(*z.GRAFIK_ID), z.ARTIKELNUMMER_H);
      EXPECT_TRUE(vz.CountGrafikZeilen(*z.GRAFIK_ID));
    }
    Screenshot(*f, "planung-editor");

    // deleted in the plan: the planner hands the delete to the document, line and graphic go
    auto it = placed.begin();
    const int imPlan = it->first;
    TGLSceneManager& m = Planner(*f).SceneManager();
    const QString summeVorher = f->FrameVorgangszeilen1->SummenWerte[0]->text();
    m.Slots.SelectObject(m.FindObjectByID(imPlan));
    ASSERT_EQ(m.GetSelectedIDs(), std::vector<int>{imPlan});
    m.DeleteSelected();
    QApplication::processEvents();
    EXPECT_FALSE(Planung(*f).ObjectExists(imPlan));
    EXPECT_FALSE(vz.CountGrafikZeilen(imPlan));
    EXPECT_NE(f->FrameVorgangszeilen1->SummenWerte[0]->text(), summeVorher) << "the totals follow the deleted line";
    placed.erase(it);

    // deleted in the line grid: its graphic goes from the plan
    f->FrameVorgangszeilen1->JvgPageControlSales->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(f->FrameVorgangszeilen1->isVisible());
    EXPECT_FALSE(f->FrameqvoPlanung1->isVisible());
    const int inZeilen = placed.begin()->first;
    int row = 0;
    while (vz.Zeilen()[static_cast<std::size_t>(row)].GRAFIK_ID != inZeilen) ++row;
    f->FrameVorgangszeilen1->SelectRows(row, 1);
    f->FrameVorgangszeilen1->DeleteSelected();
    EXPECT_FALSE(Planung(*f).ObjectExists(inZeilen));
    EXPECT_EQ(vz.Zeilen().size(), 1u);
    placed.erase(placed.begin());

    QApplication::processEvents();
    EXPECT_EQ(f->FrameVorgangszeilen1->Model->rowCount(), 1);
    Screenshot(*f, "planung-zeilen");
    f->SwitchView(2);
    QApplication::processEvents();
    EXPECT_EQ(Planner(*f).Tabs()->currentIndex(), 2);
    Screenshot(*f, "planung-3d");
    f->SwitchView(1);

    EXPECT_TRUE(f->IsModified());
    f->close();  // "Ja" to the save question
  }
  EXPECT_EQ(StoredLines("v1"), placed);
  EXPECT_EQ(Q("select VERSION from T_PLANUNGEN where PROJ_ID='p1' and VORGANG_ID='v1'"), "1");
  EXPECT_NE(Q("select octet_length(BMP2D) from T_PLANUNGEN where VORGANG_ID='v1'"), "");

  // reopened: the plan holds exactly the graphics of the lines
  auto f = Editor("v1");
  const int bleibt = placed.begin()->first;
  EXPECT_TRUE(Planung(*f).ObjectExists(bleibt));
  for (int id : alle) {
    if (id != bleibt) {
      EXPECT_FALSE(Planung(*f).ObjectExists(id)) << id;
    }
  }
  EXPECT_FALSE(f->IsModified());
}

// The planner's shortcuts on a quote's planning page: the keys its menus
// show reach its commands wherever the focus is in the planner.
TEST_F(FrameqvoPlanungTest, ThePlannersShortcutsWorkOnThePlanningPage) {
  auto f = Editor("v1");
  f->activateWindow();
  QApplication::processEvents();
  TForm_Main& w = Planner(*f);
  std::map<std::string, int> fired;
  for (const char* a : {"SaveScene", "Undo_Action", "Delete_Selected"})
    QObject::connect(w.Action(a), &QAction::triggered, [&fired, a] { ++fired[a]; });
  TMyGLGraphic* g = testing_support::AddCubeGraphic(w.SceneManager(), "Tisch");
  w.Undo().BeginTransaction("Verschiebung");
  w.Undo().AddItem(2, 0, std::make_unique<TGLUndoObject>(g, &w.Undo(), true));
  w.Undo().EndTransaction();
  ASSERT_TRUE(w.Action("Undo_Action")->isEnabled());
  QWidget* view = w.Viewer()->focusProxy() ? w.Viewer()->focusProxy() : w.Viewer();
  view->setFocus();
  QApplication::processEvents();
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(fired["Undo_Action"], 1);
  EXPECT_EQ(fired["Delete_Selected"], 1);
  f->Ask = [](const QString&, unsigned) { return int(mrNo); };
  QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fired["SaveScene"], 1);
}

TEST_F(FrameqvoPlanungTest, CopiedGraphicsAnswerInTheOrderAsked) {
  std::vector<int> ids;
  {
    auto f = Editor("v1");
    for (const char* n : {"K-1", "K-2", "K-3"}) ids.push_back(Place(*f, n, 10));
    for (int id : ids) orte_[id] = Planner(*f).SceneManager().FindObjectByID(id)->Position()[0];
    f->close();
  }
  ASSERT_EQ(ids.size(), 3u);
  // asked against the order of the block: the answer pairs by the asked ids
  const std::vector<std::int32_t> gefragt = {ids[2], ids[0], 999};
  std::vector<std::int32_t> neu;
  {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    neu = SharedSlots().CopyPlanungGrafiken("v1", "p1", "v2", "p1", gefragt, t);
    t.Commit();
  }
  ASSERT_EQ(neu.size(), gefragt.size());
  EXPECT_EQ(neu[2], 0) << "a graphic the source does not have is not copied";
  auto f = Editor("v2");
  TGLSceneManager& m = Planner(*f).SceneManager();
  auto* erste = m.FindObjectByID(neu[0]);
  auto* zweite = m.FindObjectByID(neu[1]);
  ASSERT_TRUE(erste && zweite);
  // the block is placed as a whole: the copies keep their distance, so a swapped answer shows
  EXPECT_FLOAT_EQ(erste->Position()[0] - zweite->Position()[0], orte_.at(gefragt[0]) - orte_.at(gefragt[1]));
}

TEST_F(FrameqvoPlanungTest, APlanningThatCannotBeStoredKeepsTheEditorOpenAndStoresNothing) {
  {
    auto f = Editor("v1");
    Place(*f, "S-1", 10);
    f->close();
  }
  const std::string planung = "select VERSION || ' ' || octet_length(PLANUNG_BIN) from T_PLANUNGEN where VORGANG_ID='v1'";
  const std::string zeilen = "select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'";
  const std::string vorher = Q(planung);
  ASSERT_EQ(Q(zeilen), "1");
  auto f = Editor("v1");
  Place(*f, "S-2", 20);
  {
    // another workstation holds the planning record
    TDMMain dm2;
    dm2.ConnectMandant(tenant_);
    db::TTransaction other(&dm2.IBDatabase1);
    other.Start();
    db::TStatement st(&other, "update T_PLANUNGEN set TITEL = 'x'");
    st.Execute();
    f->close();  // "Ja": the planning cannot be written
    QApplication::processEvents();
    EXPECT_TRUE(f->isVisible()) << "the editor stays open with what was planned";
    EXPECT_EQ(dialogs_.Errors.size(), 1u);
    other.Rollback();
  }
  EXPECT_EQ(Q(planung), vorher);
  EXPECT_EQ(Q(zeilen), "1") << "the lines are not stored without their planning";
  // once the record is free again, the same close stores both
  f->close();
  EXPECT_EQ(Q(zeilen), "2");
  EXPECT_NE(Q(planung), vorher);
}

// An older planning file in the import's off-screen planner: its graphics
// found by id, one graphic's preview as a small JPEG, the scene stored as
// a stream the planning frame opens; unreadable files raise.
TEST(qvoPlanungImport, LoadsTheFileAndDrawsAndStoresItsGraphics) {
  using namespace legacytest;
  QTemporaryDir dir;
  TLines lines = {"Kelmoria d"};
  Append(lines, Pool({PoolBlock("TISCH", SquareFace()), PoolBlock("STUHL", SquareFace(2000))}));
  Append(lines, Object("tblockpoly", 7, {Insert("TISCH")}, {}));
  Append(lines, Object("tblockpoly", 9, {Insert("STUHL")}, {}));
  const std::string good = dir.filePath("plan.qvo").toStdString(), bad = dir.filePath("kaputt.qvo").toStdString();
  for (const auto& [file, bytes] : {std::pair{good, Container(lines)}, std::pair{bad, Container(lines).substr(0, 120)}}) {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  TqvoPlanungImport planung;
  planung.LoadqvoPlanungFile(good);
  EXPECT_TRUE(planung.ObjectExists(7));
  EXPECT_TRUE(planung.ObjectExists(9));
  EXPECT_FALSE(planung.ObjectExists(8));
  EXPECT_FALSE(planung.ObjectExists(0));

  const db::TBytes bild = planung.GetBitmap(7);
  ASSERT_GT(bild.size(), 2u);
  EXPECT_EQ(bild[0], 0xFF);
  EXPECT_EQ(bild[1], 0xD8) << "a JPEG";
  QImage gelesen;
  ASSERT_TRUE(gelesen.loadFromData(bild.data(), static_cast<int>(bild.size()), "JPG"));
  EXPECT_EQ(gelesen.size(), QSize(200, 150));
  EXPECT_TRUE(planung.GetBitmap(8).empty());

  const db::TBytes szene = planung.SaveSceneToStream();
  ASSERT_FALSE(szene.empty());
  TSalesInterface zurueck(nullptr);
  TMemoryStream s(std::string(szene.begin(), szene.end()));
  ASSERT_TRUE(zurueck.LoadSceneStream(s)) << zurueck.LastMessage();
  EXPECT_TRUE(zurueck.ObjectExists(7));
  EXPECT_TRUE(zurueck.ObjectExists(9));

  for (const std::string& file : {bad, dir.filePath("fehlt.qvo").toStdString()}) {
    TqvoPlanungImport andere;
    try {
      andere.LoadqvoPlanungFile(file);
      ADD_FAILURE() << file;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}

// One graphic's preview is zoomed onto it: a small graphic far from the 3D
// view's camera fills the picture's middle, the others do not show, and
// the 3D view keeps its camera.
TEST(qvoPlanungImport, APreviewShowsItsGraphicLargeInTheMiddle) {
  TSalesInterface bridge(nullptr);
  TGLSceneManager& m = bridge.MainWindow().SceneManager();
  auto* klein = testing_support::AddCubeGraphic(m, "KLEIN");
  klein->SetID(m.GetFreeID());
  klein->SetScale({0.25f, 0.25f, 0.25f});
  klein->SetPosition(9, -7, 0);
  auto* gross = testing_support::AddCubeGraphic(m, "GROSS");
  gross->SetID(m.GetFreeID());
  gross->SetScale({3, 3, 3});
  gross->SetPosition(-4, 2, 0);
  bridge.MainWindow().SetPage(2, true);
  gl::TGLCamera* kamera = bridge.MainWindow().Viewer()->Camera();
  ASSERT_NE(kamera, nullptr);
  const gl::TMatrix vorher = kamera->LocalMatrix();

  struct Fall {
    const char* name;
    int id;
  };
  for (const Fall& c : {Fall{"klein und fern", klein->ID()}, Fall{"gross", gross->ID()}}) {
    QImage bild(200, 150, QImage::Format_RGB888);
    bild.fill(Qt::white);
    ASSERT_TRUE(bridge.GetObjectBitmap(c.id, bild)) << c.name;
    if (const char* dir = std::getenv("KELMORIA_SCREENSHOTS"); dir && *dir)
      bild.save(QString::fromUtf8(dir) + "/vorschau-" + QString::number(c.id) + ".png");
    const QRgb grund = bild.pixel(0, 0);
    int belegt = 0, links = bild.width(), rechts = -1, oben = bild.height(), unten = -1;
    for (int y = 0; y < bild.height(); ++y)
      for (int x = 0; x < bild.width(); ++x)
        if (bild.pixel(x, y) != grund) {
          ++belegt;
          links = std::min(links, x), rechts = std::max(rechts, x);
          oben = std::min(oben, y), unten = std::max(unten, y);
        }
    EXPECT_GT(belegt, bild.width() * bild.height() / 6) << c.name;
    EXPECT_GT(unten - oben, bild.height() / 3) << c.name;
    EXPECT_NEAR((links + rechts) / 2.0, bild.width() / 2.0, bild.width() / 8.0) << c.name;
    EXPECT_NEAR((oben + unten) / 2.0, bild.height() / 2.0, bild.height() / 8.0) << c.name;
    EXPECT_TRUE(klein->Visible && gross->Visible) << "shown again after";
    const gl::TMatrix nachher = kamera->LocalMatrix();
    for (std::size_t i = 0; i < 4; ++i)
      for (std::size_t j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(nachher[i][j], vorher[i][j]) << c.name;
  }
  QImage leer(200, 150, QImage::Format_RGB888);
  EXPECT_FALSE(bridge.GetObjectBitmap(4711, leer));
}

// ---- clipboard, block files and line pictures ------------------------------------

class PlanungZeilenTest : public FrameqvoPlanungTest {
 protected:
  void SetUp() override {
    FrameqvoPlanungTest::SetUp();
    // lines travel through the order exchange, as in the program
    RegisterVorgangTabellenImport();
  }
  void TearDown() override {
    SharedSlots().Export = nullptr;
    FrameqvoPlanungTest::TearDown();
  }
  // The graphics' block document, as the planner hands it to its host.
  static TMemoryStream Block(TFormVorgangEdit& f, const std::vector<int>& ids) {
    TMemoryStream s;
    EXPECT_TRUE(Planung(f).SalesInterface()->SaveToBlockStream(false, &s, ids, false));
    s.SetPosition(0);
    return s;
  }
  // Graphic ids of the document's lines, in line order.
  static std::vector<int> ZeilenGrafiken(TFormVorgangEdit& f) {
    std::vector<int> g;
    for (const auto& z : f.FrameVorgangszeilen1->VZ().Zeilen()) g.push_back(z.GRAFIK_ID.value_or(0));
    return g;
  }
};

TEST_F(PlanungZeilenTest, ThePlannersClipboardBringsGraphicsAndLinesBackAsOneUndoStep) {
  auto f = Editor("v1");
  const std::vector<int> original = {Place(*f, "C-1", 10), Place(*f, "C-2", 20)};
  TSalesInterface& bridge = *Planung(*f).SalesInterface();
  TMemoryStream block = Block(*f, original);
  bridge.Messages().OnCopyToClipboard(original, &block);
  ASSERT_TRUE(f->FrameVorgangszeilen1->VZ().HasZwischenablage());

  // pasted in the planner: the same articles on new graphics
  Planner(*f).UpdateHostActions();
  QAction* einfuegen = Planner(*f).Action("LoadFromClipboard");
  ASSERT_TRUE(einfuegen->isEnabled());
  einfuegen->trigger();
  QApplication::processEvents();
  const std::vector<int> g = ZeilenGrafiken(*f);
  ASSERT_EQ(g.size(), 4u);
  std::set<int> neu;
  for (std::size_t i = 2; i < g.size(); ++i) {
    EXPECT_TRUE(Planung(*f).ObjectExists(g[i])) << g[i];
    EXPECT_EQ(std::count(original.begin(), original.end(), g[i]), 0) << "a pasted line keeps no original's graphic";
    neu.insert(g[i]);
  }
  EXPECT_EQ(neu.size(), 2u);
  EXPECT_EQ(f->FrameVorgangszeilen1->VZ().Zeilen()[2].ARTIKELNUMMER_H, "C-1");
  EXPECT_EQ(f->FrameVorgangszeilen1->VZ().Zeilen()[3].ARTIKELNUMMER_H, "C-2");

  // the planner's undo takes lines and graphics back in one step
  ASSERT_EQ(f->Undo.Transactions.back()->Name, "Einfügen");
  Planner(*f).Action("Undo_Action")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(ZeilenGrafiken(*f), original);
  for (int id : neu) EXPECT_FALSE(Planung(*f).ObjectExists(id)) << id;
  for (int id : original) EXPECT_TRUE(Planung(*f).ObjectExists(id)) << id;
}

TEST_F(PlanungZeilenTest, AFastCopyInThePlanCopiesTheGraphicsWithTheirLines) {
  auto f = Editor("v1");
  const int a = Place(*f, "F-1", 10);
  TSalesInterface& bridge = *Planung(*f).SalesInterface();
  bridge.Messages().OnCopyObjects({a});
  bridge.Messages().OnPaste(&Planner(*f));
  const std::vector<int> g = ZeilenGrafiken(*f);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0], a);
  EXPECT_NE(g[1], a);
  EXPECT_TRUE(Planung(*f).ObjectExists(g[1]));
  f->Undo.Undo();
  EXPECT_EQ(ZeilenGrafiken(*f), std::vector<int>{a});
  EXPECT_FALSE(Planung(*f).ObjectExists(g[1]));
}

TEST_F(PlanungZeilenTest, ASalesBlockFileCarriesGraphicsAndLinesIntoAnotherDocument) {
  QTemporaryDir dir;
  const std::string datei = dir.filePath("tisch.qvvsb").toStdString();
  {
    auto f = Editor("v1");
    const std::vector<int> ids = {Place(*f, "B-1", 100), Place(*f, "B-2", 50)};
    TMemoryStream block = Block(*f, ids);
    Planung(*f).SalesInterface()->Messages().OnSaveBlock(ids, datei, &block);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(datei)));
    f->close();
  }
  auto f = Editor("v2");
  TSalesInterface& bridge = *Planung(*f).SalesInterface();
  std::string fehler;
  Planner(*f).ShowError = [&](const QString& t) { fehler = t.toStdString(); };
  // a file that is gone changes nothing
  bridge.Messages().OnLoadBlock(dir.filePath("fehlt.qvvsb").toStdString());
  EXPECT_TRUE(f->FrameVorgangszeilen1->VZ().Zeilen().empty());
  bridge.Messages().OnLoadBlock(datei);
  EXPECT_EQ(fehler, "");
  const auto& z = f->FrameVorgangszeilen1->VZ().Zeilen();
  ASSERT_EQ(z.size(), 2u);
  std::set<std::string> nummern;
  for (const auto& zeile : z) {
    ASSERT_TRUE(zeile.GRAFIK_ID);
    EXPECT_TRUE(Planung(*f).ObjectExists(*zeile.GRAFIK_ID));
    nummern.insert(zeile.ARTIKELNUMMER_H);
  }
  EXPECT_EQ(nummern, (std::set<std::string>{"B-1", "B-2"}));
  const std::vector<int> g = ZeilenGrafiken(*f);
  ASSERT_EQ(f->Undo.Transactions.back()->Name, "Block laden");
  f->Undo.Undo();
  EXPECT_TRUE(f->FrameVorgangszeilen1->VZ().Zeilen().empty());
  for (int id : g) EXPECT_FALSE(Planung(*f).ObjectExists(id)) << id;
}

// "3D Bild ändern" of the line page: the planner's article view answers.
TEST_F(PlanungZeilenTest, TheArticleViewRenewsLinePicturesAsAnswered) {
  struct Fall {
    const char* name;
    int antwort;  // of the article view; 0: a line without graphic
    bool ersteNeu, zweiteNeu;
  };
  // read in the editor's transaction: nothing is stored yet
  auto bild = [](TDMVZ& vz, const std::string& nummer) {
    db::TStatement st(&vz.Transaction(), "select a.BILD from T_VORGANGSZEILEN z join T_ART a on a.ID=z.ART_ID "
                                         "where z.VORGANG_ID=:V and a.ARTIKELNUMMER_H=:N");
    st.Param("V").SetString("v1");
    st.Param("N").SetString(nummer);
    return st.Open() && !st.Field(0).IsNull() ? st.Field(0).AsBytes() : db::TBytes();
  };
  for (const Fall& c : {Fall{"Ok", 1, true, false}, Fall{"Alle", 8, true, true},
                        Fall{"Abbrechen", 2, false, false}, Fall{"ohne Grafik", 0, false, false}}) {
    SCOPED_TRACE(c.name);
    auto f = Editor("v1");
    TDMVZ& vz = f->FrameVorgangszeilen1->VZ();
    const std::string n1 = std::string("P1-") + c.name, n2 = std::string("P2-") + c.name;
    Place(*f, n1, 10);
    Place(*f, n2, 10);
    int gefragt = 0;
    Planung(*f).SalesInterface()->RunArticleView = [&](QDialog& d) {
      ++gefragt;
      EXPECT_EQ(d.windowTitle(), "Artikelansicht");
      return c.antwort;
    };
    f->SwitchView(1);
    int row = 0;
    while (vz.Zeilen()[static_cast<std::size_t>(row)].ARTIKELNUMMER_H != n1) ++row;
    if (c.antwort == 0) {
      // the line's graphic went from the plan and the line forgot it
      vz.FakturaAbtrennen({*vz.Zeilen()[static_cast<std::size_t>(row)].GRAFIK_ID});
    }
    vz.ModifiedEx = false;
    f->FrameVorgangszeilen1->SelectRows(row, 1);
    f->FrameVorgangszeilen1->Bild3DAendern();
    EXPECT_EQ(gefragt, c.antwort == 0 ? 0 : 1);
    EXPECT_TRUE(vz.ModifiedEx) << "the document counts as changed";
    const db::TBytes erste = bild(vz, n1);
    EXPECT_EQ(!erste.empty(), c.ersteNeu);
    EXPECT_EQ(!bild(vz, n2).empty(), c.zweiteNeu);
    if (c.ersteNeu) {
      QImage gelesen;
      ASSERT_TRUE(gelesen.loadFromData(erste.data(), static_cast<int>(erste.size()), "JPG"));
      EXPECT_EQ(gelesen.size(), QSize(200, 150));
    }
    // the article editor's way: the preview only after "Ok"
    if (c.antwort != 0) {
      const TPlanungBytes vorschau =
          Planung(*f).GetGrafikBitmap(std::to_string(*vz.Zeilen()[static_cast<std::size_t>(row)].GRAFIK_ID));
      EXPECT_EQ(!vorschau.empty(), c.antwort == 1);
    }
    f->Ask = [](const QString&, unsigned) { return int(mrNo); };
    f->close();
  }
}

// The planning-only mode: the working document saved to a file and opened
// again from the planner's "Neu öffnen", which the sales mode hides.
TEST_F(PlanungZeilenTest, ThePlanningOnlyEditorOpensItsFilesThroughThePlannersRecentFiles) {
  QTemporaryDir dir;
  SalesOrdersSlots().PlanungsdateiSchreiben = [this](const std::string& id, const std::string& file) {
    TDMVorgangExport ex;
    ASSERT_TRUE(ex.ExportVorgang(dm_->IBDatabase1, TUID(id), true, file));
  };
  SalesOrdersSlots().PlanungsdateiLesen = [this](const std::string& file) {
    TDMVorgangExport ex;
    return ex.ImportVorgangFromFile(dm_->IBDatabase1, file, true).str();
  };
  struct TZurueck {
    ~TZurueck() {
      qvoConfig->ForceSalesLight = false;
      SalesOrdersSlots().PlanungsdateiSchreiben = nullptr;
      SalesOrdersSlots().PlanungsdateiLesen = nullptr;
    }
  } zurueck;
  auto neuOeffnen = [](TForm_Main& planner) -> QMenu* {
    for (QMenu* m : planner.findChildren<QMenu*>())
      if (m->objectName() == "NeuOeffnen2D") {
        // filled when its "Datei" menu opens
        if (auto* datei = qobject_cast<QMenu*>(m->parentWidget())) emit datei->aboutToShow();
        return m;
      }
    return nullptr;
  };
  {
    // the sales mode opens plannings only through its documents
    auto f = Editor("v2");
    QMenu* m = neuOeffnen(Planner(*f));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->menuAction()->isVisible());
    f->Ask = [](const QString&, unsigned) { return int(mrNo); };
    f->close();
  }

  qvoConfig->ForceSalesLight = true;
  {
    // the main window's one child, as the planning-only start shows it: loaded at once, on its plan
    QMdiArea area;
    area.resize(1280, 800);
    area.show();
    auto* kind = new TFormVorgangEdit(*dm_, nullptr, &dialogs_, &area);
    kind->Ask = [](const QString&, unsigned) { return int(mrNo); };
    kind->OpenVorgang("v2");
    kind->show();
    QApplication::processEvents();
    ASSERT_TRUE(kind->Head().Current());
    EXPECT_EQ(kind->Head().Current()->VORGANGSNUMMER, "AN-2");
    EXPECT_TRUE(kind->FrameqvoPlanung1->isVisible());
    EXPECT_TRUE(Planner(*kind).isVisible());
    kind->close();
    QApplication::processEvents();
  }
  const std::string datei = dir.filePath("buero").toStdString();
  std::vector<std::string> gefragt;
  auto f = Editor("v1");
  f->Ask = [&](const QString& t, unsigned) {
    gefragt.push_back(t.toStdString());
    return int(mrYes);
  };
  f->WaehleDatei = [&](bool speichern) { return speichern ? datei : std::string(); };
  Place(*f, "P-1", 75);
  f->SaveClick();
  ASSERT_EQ(f->DateiName(), datei + ".qvos");
  ASSERT_TRUE(QFile::exists(QString::fromStdString(f->DateiName())));
  // a long name is shortened in its middle
  const QString titel = f->windowTitle();
  EXPECT_TRUE(titel.startsWith("Planung Kelmoria \"/")) << titel.toStdString();
  EXPECT_TRUE(titel.endsWith("/buero.qvos\"")) << titel.toStdString();
  EXPECT_EQ(datei.size() > 110, titel.contains(QChar(0x2026))) << titel.toStdString();

  // a file that went after the menu was filled: the message, nothing else
  TSalesInterface& bridge = *Planung(*f).SalesInterface();
  const std::string fehlt = dir.filePath("fehlt.qvos").toStdString();
  bridge.Messages().OnLoadScene(fehlt);
  ASSERT_EQ(gefragt.size(), 1u);
  EXPECT_EQ(gefragt[0], "Datei \"" + fehlt + "\" konnte nicht gefunden werden!");
  EXPECT_EQ(blanks::Trim(f->Head().Current()->ID.str()), "v1");

  QMenu* m = neuOeffnen(Planner(*f));
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->menuAction()->isVisible());
  QAction* eintrag = nullptr;
  for (QAction* a : m->actions())
    if (a->text().toStdString() == datei + ".qvos") eintrag = a;
  ASSERT_TRUE(eintrag);
  ASSERT_TRUE(eintrag->isEnabled());
  // planned on, then the file opened again without saving: the file's state
  Place(*f, "P-2", 30);
  f->Ask = [&](const QString& t, unsigned) {
    gefragt.push_back(t.toStdString());
    return int(mrNo);
  };
  eintrag->trigger();
  QApplication::processEvents();
  for (const auto& e : dialogs_.Errors) ADD_FAILURE() << e;
  EXPECT_EQ(gefragt.back(), "Möchten Sie die Änderungen speichern?");
  const auto& z = f->FrameVorgangszeilen1->VZ().Zeilen();
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].ARTIKELNUMMER_H, "P-1");
  ASSERT_TRUE(z[0].GRAFIK_ID);
  EXPECT_TRUE(Planung(*f).ObjectExists(*z[0].GRAFIK_ID)) << "the file brings its planning";
  EXPECT_EQ(Planner(*f).SceneManager().Sceneqvo->Count(), 1);
  EXPECT_EQ(f->DateiName(), datei + ".qvos");
  EXPECT_TRUE(f->windowTitle().endsWith("/buero.qvos\"")) << "opened: its file";
  // a new planning: no file yet, the caption's quotes empty
  f->NewClick();
  EXPECT_TRUE(f->DateiName().empty());
  EXPECT_EQ(f->windowTitle(), "Planung Kelmoria \"\"");
  f->close();
  QApplication::processEvents();

  // the planning-only start with a file on the command line: the main window's child takes it in once
  for (const std::string& genannt : {datei + ".qvos", dir.filePath("fehlt.qvos").toStdString()}) {
    SCOPED_TRACE(genannt);
    const bool da = QFile::exists(QString::fromStdString(genannt));
    qvoConfig->OpenFile = genannt;
    QMdiArea area;
    area.show();
    auto* kind = new TFormVorgangEdit(*dm_, nullptr, &dialogs_, &area);
    kind->Ask = [](const QString&, unsigned) { return int(mrNo); };
    const std::string arbeit = blanks::Trim(dm_->CreatePlanungsVorgang().str());
    kind->OpenVorgang(arbeit);
    kind->show();
    QApplication::processEvents();
    EXPECT_TRUE(qvoConfig->OpenFile.empty());
    for (const auto& e : dialogs_.Errors) ADD_FAILURE() << e;
    EXPECT_EQ(kind->DateiName(), da ? genannt : std::string());
    ASSERT_TRUE(kind->Head().Current());
    if (da) {
      EXPECT_NE(blanks::Trim(kind->Head().Current()->ID.str()), arbeit);
      const auto& zeilen = kind->FrameVorgangszeilen1->VZ().Zeilen();
      ASSERT_EQ(zeilen.size(), 1u);
      EXPECT_EQ(zeilen[0].ARTIKELNUMMER_H, "P-1");
    } else {
      EXPECT_EQ(blanks::Trim(kind->Head().Current()->ID.str()), arbeit);
    }
    kind->close();
    QApplication::processEvents();
  }
}

// The planning-only save asks "Speicheroptionen" before a new file's name
// and keeps the answer for that file; "Speichern unter" asks again. The
// file carries the textures as answered.
TEST_F(PlanungZeilenTest, ThePlanningFileTakesItsTexturesAsAnsweredOncePerFile) {
  QTemporaryDir dir;
  SalesOrdersSlots().PlanungsdateiSchreiben = [this](const std::string& id, const std::string& file) {
    TDMVorgangExport ex;
    ASSERT_TRUE(ex.ExportVorgang(dm_->IBDatabase1, TUID(id), true, file));
  };
  struct TZurueck {
    ~TZurueck() {
      qvoConfig->ForceSalesLight = false;
      SalesOrdersSlots().PlanungsdateiSchreiben = nullptr;
    }
  } zurueck;
  qvoConfig->ForceSalesLight = true;
  auto f = Editor("v1");
  f->Ask = [](const QString&, unsigned) { return int(mrNo); };
  TGLSceneManager& m = Planner(*f).SceneManager();
  ASSERT_NE(testing_support::AddTexturedCubeGraphic(m, dir.filePath("gruen.jpg").toStdString()), nullptr);
  std::vector<std::string> order;
  const std::string datei = dir.filePath("buero").toStdString();
  f->WaehleDatei = [&](bool) {
    order.push_back("Datei nach " + std::to_string(dialogs_.TexturFragen) + " Fragen");
    return datei;
  };
  const auto traegtTexturen = [&] {
    const auto szene = ReadSalesExportPlanningFile(f->DateiName());
    if (!szene) return false;
    TMemoryStream xml;
    BZDecompressToStream(*szene, xml);
    return xml.DataString().find("<jpeg>") != std::string::npos;
  };
  const struct {
    const char* why;
    bool saveAs, answer;
    int asked;  // questions so far
    bool textures;
  } steps[] = {
      {"a new file: asked before its name", false, true, 1, true},
      {"the same file again: the kept answer", false, false, 1, true},
      {"saved under another name: asked again", true, false, 2, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.why);
    dialogs_.Texturen = s.answer;
    Place(*f, "P-1", 10);
    if (s.saveAs) f->SaveAsClick();
    else f->SaveClick();
    for (const auto& e : dialogs_.Errors) ADD_FAILURE() << e;
    EXPECT_EQ(dialogs_.TexturFragen, s.asked);
    ASSERT_EQ(f->DateiName(), datei + ".qvos");
    EXPECT_EQ(traegtTexturen(), s.textures);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Datei nach 1 Fragen", "Datei nach 2 Fragen"}));
  f->close();
}

// The planner's context menu "Faktura zuweisen" binds a line without
// graphic to the graphic, with the graphic's picture; the title blocks ask
// for the dealer's own address by the field's exact name.
TEST_F(PlanungZeilenTest, AGraphicTakesOverALineAndTitleBlocksReadTheOwnAddress) {
  auto f = Editor("v1");
  TDMVZ& vz = f->FrameVorgangszeilen1->VZ();
  const int a = Place(*f, "Z-1", 10);
  vz.FakturaAbtrennen({a});
  ASSERT_FALSE(vz.Zeilen()[0].GRAFIK_ID);
  dialogs_.Faktura = 0;
  TNachrichtenManager& m = Planung(*f).SalesInterface()->Messages();
  m.OnAssignInvoicing(a);
  ASSERT_EQ(dialogs_.FakturaKandidaten.size(), 1u);
  ASSERT_TRUE(vz.Zeilen()[0].GRAFIK_ID);
  EXPECT_EQ(*vz.Zeilen()[0].GRAFIK_ID, a);
  db::TStatement st(&vz.Transaction(), "select a.BILD from T_ART a where a.ID=:ID");
  st.Param("ID").SetString(vz.Zeilen()[0].ART_ID.str());
  ASSERT_TRUE(st.Open() && !st.Field(0).IsNull()) << "the line shows its graphic";

  const std::unique_ptr<TOnSalesGetUserDataObject> u = dm_->GetUserDataObject();
  ASSERT_TRUE(u);
  const std::pair<const char*, std::string> faelle[] = {
      {"Anrede", u->Anrede}, {"Nachname", u->Nachname}, {"Vorname", u->Vorname}, {"Firma", u->Firma},
      {"Strasse", u->Strasse}, {"PLZ", u->PLZ},         {"Ort", u->Ort},         {"Land", u->Land},
      {"Mail", u->Mail},       {"Telefon", u->Telefon}, {"Fax", u->Fax},         {"firma", ""},
      {"Handy", ""}};
  for (const auto& [feld, wert] : faelle) EXPECT_EQ(m.OwnAddressField(feld), wert) << feld;
  EXPECT_FALSE(u->Firma.empty()) << "the tenant has an own address";

  // another user logs in while the editor stays open: the same frame names
  // the new user, not the one it asked first
  Exec(tenant_, {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('m2', 'bernd', 'BE')",
                 "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, VORNAME, GESPERRT, MITARBEITER_ID) "
                 "values ('k-bernd', 'an-own', 'Herr', 'Berger', 'Bernd', 'N', 'm2')"});
  const struct {
    const char* user;
    const char* anrede;
    const char* nachname;
  } logins[] = {{"bernd", "Herr", "Berger"}, {"anna", "Frau", "Anna"}};
  for (const auto& l : logins) {
    SCOPED_TRACE(l.user);
    qvoConfig->AktUser = l.user;
    qvoConfig->AktKontaktIDVomAngemeldetenBenutzer.clear();  // as the login does
    EXPECT_EQ(m.OwnAddressField("Anrede"), l.anrede);
    EXPECT_EQ(m.OwnAddressField("Nachname"), l.nachname);
    EXPECT_EQ(m.OwnAddressField("Firma"), u->Firma) << "the own company stays";
  }
  f->Ask = [](const QString&, unsigned) { return int(mrNo); };
  f->close();
}

}  // namespace
