// Configured articles in the block viewer, the configurator's test window
// and its preview, and the article it inserts into the planning.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>

#include <sstream>

#include "ArtivonXLibrary.h"
#include "DlgTest.h"
#include "GLBlockPool.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLPartsList.h"
#include "GLPrimitives.h"
#include "GLSceneImports.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"

namespace kelmoria {
namespace {

// Names a single block: ABC, S1 and the upper-cased "tisch" join to ABC_S1_TISCH_GEO, the name
// looked up in the pool below.
const std::string Table3D = "<l><e><odb3dI><OEx>1</OEx><OCrI><ICt>imp\n1\n1\n1\ntisch</ICt><ImpI><IMf>ABC</IMf><ISe>S1</ISe></ImpI></OCrI></odb3dI></e></l>";

// The configurator: one article of a chosen type, whose ODB graphic is a
// table the answer fills with a cube.
struct FakeControl : IArtivonX, testing_support::TCubeGraphics {
  TArtivonXEvents events;
  std::string type = "OCD21";
  // Can be changed between events; a test puts broken XML here to make the next read fail.
  std::string odb3D = Table3D;
  std::vector<std::string> calls;

  TArtivonXEvents& Events() override { return events; }
  int vqvox_ArticleCount() override { return 1; }
  TArtivonArticleBasics vqvox_ArticleBasics(int) override {
    TArtivonArticleBasics b;
    // Only the type is filled in, as it decides which graphics call the client makes.
    b.Type = type;
    return b;
  }
  int vqvox_ArticleEditDialog(const TArtivonArticleKeys&) override { return 0; }
  void vqvox_ArticleFOSBlockList(int, TArtivonBytes& blocks, TArtivonBytes& versions) override {
    calls.push_back("FOSBlockList");
    blocks.clear();
    versions.clear();
  }
  TArtivonBytes vqvox_ArticleFOSGraphicLayerExt(int) override { return {}; }
  // The parameter is called odb3DOut so that it does not hide the member odb3D it is filled from.
  // The 2D text is emptied, leaving the article with 3D graphics only.
  void vqvox_ArticleOCDBlockXML(int, std::string& odb2D, std::string& odb3DOut) override {
    calls.push_back("OCDBlockXML");
    odb2D.clear();
    odb3DOut = odb3D;
  }
  int vqvox_ArticleCheckDialog(const TArtivonArticleKeys&) override { return 0; }
  int vqvox_ArticleCopyProfil(const TArtivonArticleKeys&) override { return 0; }
  int vqvox_ArticleRefresh(const TArtivonArticleKeys&) override { return 0; }
  int vqvox_CountCopyProfilManufID(const std::string&) override { return 0; }
  std::string vqvox_GetEditablePropertiesForPlausiPruefung(int) override { return {}; }
  void vqvox_GotoNamePath(const std::string&) override {}
  std::string vqvox_GetLastSelectedNamePath() override { return {}; }
};

int Graphics(const TGLSceneManager& m) { return m.Sceneqvo->Count(); }

TEST(BlockViewer, ShowsConfiguredArticles) {
  RegisterPrimitiveClasses();
  TGLSceneManager planner(false, nullptr, nullptr);
  // The viewer shares the planner's block pool but has a scene manager of its own, so blocks are
  // common to both while graphics are not.
  TGLBlockViewer v(nullptr, planner.BlockPool, clNone, true, true, false, false);
  FakeControl control;
  const int id = v.LoadSalesOFML(0, &control, "", Table3D);
  ASSERT_NE(id, 0);
  ASSERT_TRUE(v.Graphic);
  EXPECT_EQ(v.Graphic->ID(), id);
  EXPECT_TRUE(planner.BlockPool->FindBlock("ABC_S1_TISCH_GEO", "1")) << "the viewer builds on the planner's pool";
  EXPECT_EQ(Graphics(planner), 0) << "the planning itself is not touched";
  // The next article replaces the shown one.
  ASSERT_NE(v.LoadSalesOFML(0, &control, "", Table3D), 0);
  EXPECT_EQ(Graphics(v.SceneManager()), 1);

  // A parts list whose block the pool has.
  TBauliste41 entry;
  // Name and version of the block, matching AddBlock("PLATTE", "2") below. The fields adjoin: 256
  // + 1 length byte + 40 characters = 297.
  entry.SetShortString(256, 40, "PLATTE");
  entry.SetShortString(297, 16, "2");
  TBauteile41 part;
  // The same name as in the entry, which ties the part to its block and thereby to version 2.
  part.SetShortString(0, 40, "PLATTE");
  part.SetShortString(168, 2, "3D");
  // The record's raw bytes follow four bytes that read as a little-endian 1, in line with the
  // single part.
  std::vector<std::uint8_t> parts = {1, 0, 0, 0};
  parts.insert(parts.end(), part.Bytes.begin(), part.Bytes.end());
  // Has to be in the pool before LoadSalesX, since the parts list only names the block and brings
  // no geometry.
  TGLBlock* b = planner.BlockPool->AddBlock("PLATTE", "2");
  b->AddNewChild<TGLCubeEx>();
  const int partsID = v.LoadSalesX(0, &control, {}, BaulisteToVariant({entry}), parts);
  ASSERT_NE(partsID, 0);
  auto* g = dynamic_cast<TMyGLGraphic*>(v.Graphic);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Proxys3D()->Count(), 1);
  // Compares pointers: the proxy refers to the pool's own block, not to a copy of it.
  EXPECT_EQ(dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0))->Block(), b);
  EXPECT_EQ(Graphics(v.SceneManager()), 1);

  // Unreadable graphics raise; the viewer is left empty, not half-filled.
  EXPECT_THROW(v.LoadSalesOFML(0, &control, "", "<l><e>"), Tqvo_exception);
  // The PLATTE graphic shown before is gone as well, so a failed load does not leave the previous
  // article on display.
  EXPECT_FALSE(v.Graphic);
  EXPECT_EQ(Graphics(v.SceneManager()), 0);
}

// Status panel, plan in 3D and snap-point markers follow the options.
TEST(BlockViewer, StatusPlanIn3DAndSnapMarkersFollowTheOptions) {
  RegisterPrimitiveClasses();
  TGLSceneManager planner(false, nullptr, nullptr);
  TGLBlockViewer v(nullptr, planner.BlockPool, clNone, true, true, false, false);
  TBauliste41 entry;
  entry.SetShortString(256, 40, "PLATTE");
  entry.SetShortString(297, 16, "2");
  TBauteile41 part;
  part.SetShortString(0, 40, "PLATTE");
  part.SetShortString(168, 2, "3D");
  std::vector<std::uint8_t> parts = {1, 0, 0, 0};
  parts.insert(parts.end(), part.Bytes.begin(), part.Bytes.end());
  TGLBlock* b = planner.BlockPool->AddBlock("PLATTE", "2");
  b->AddNewChild<TGLCubeEx>();
  // Without a snap point in the block there would be no marker to count once the option is on.
  b->SnapPoints.push_back({0.5f, 0, 0});
  FakeControl control;
  ASSERT_NE(v.LoadSalesX(0, &control, {}, BaulisteToVariant({entry}), parts), 0);
  ASSERT_TRUE(v.SceneManager().SnapMarkers);
  // The viewer itself is never shown here, so isVisible would be false in any case; isVisibleTo
  // tells whether the panel would appear along with it.
  EXPECT_FALSE(v.Panel2->isVisibleTo(&v));
  EXPECT_EQ(v.SceneManager().SnapMarkers->Count(), 0);

  // Starts from the current options, so that only the three fields set below differ when they are
  // applied together.
  TBlockViewOptions o = v.Options;
  o.ShowStatus = 1;
  o.Mixed2D3D = 1;
  o.ShowSnapPoints = 1;
  v.SetViewOptions(o);
  EXPECT_TRUE(v.Panel2->isVisibleTo(&v));
  EXPECT_TRUE(v.StatusCamera->text().contains("Kamera: ("));
  EXPECT_TRUE(v.StatusTarget->text().contains("Ziel: ("));
  EXPECT_TRUE(v.SceneManager().Sceneqvo->Render2Din3D);
  EXPECT_TRUE(v.Menue_2D3D->isChecked());
  EXPECT_GT(v.SceneManager().SnapMarkers->Count(), 0);

  o.ShowSnapPoints = 0;
  o.Mixed2D3D = 0;
  v.SetViewOptions(o);
  EXPECT_EQ(v.SceneManager().SnapMarkers->Count(), 0);
  EXPECT_FALSE(v.SceneManager().Sceneqvo->Render2Din3D);

  // "schattiert" and "Axenansicht"
  ASSERT_TRUE(v.SceneManager().Unlit);
  EXPECT_FALSE(v.SceneManager().Unlit()) << "lit at creation";
  // Axes may still be null before they are first switched on. Afterwards the object stays and only
  // Visible changes.
  EXPECT_FALSE(v.Axes && v.Axes->Visible);
  o.Shaded = 0;
  o.ShowAxes = 1;
  v.SetViewOptions(o);
  EXPECT_TRUE(v.SceneManager().Unlit());
  EXPECT_TRUE(v.Menue_Axes->isChecked());
  ASSERT_TRUE(v.Axes);
  EXPECT_TRUE(v.Axes->Visible);
  // Two nodes per axis, start and end: axis 1 uses nodes 2 and 3, which must lie at least 1 apart
  // in y and have full green.
  ASSERT_EQ(v.Axes->Nodes.size(), 6u);
  for (std::size_t a = 0; a < 3; ++a) {
    const auto& from = v.Axes->Nodes[2 * a].Point;
    const auto& to = v.Axes->Nodes[2 * a + 1].Point;
    EXPECT_GE(to[a] - from[a], 1.0f) << a;
    EXPECT_EQ(v.Axes->Nodes[2 * a].Color[a], 1.0f) << "x red, y green, z blue";
  }
  o.Shaded = 1;
  o.ShowAxes = 0;
  // Shaded is on again here, yet the 2D plan overrides it and the scene remains unlit.
  o.Only2D = 1;
  v.SetViewOptions(o);
  EXPECT_FALSE(v.Axes->Visible);
  EXPECT_TRUE(v.SceneManager().Unlit()) << "the plan stays unlit";
}

TEST(BlockViewer, PreviewOptionsGoFromViewerToViewer) {
  TBlockViewOptions o;
  o.Valid = 1;
  o.CameraMode = 1;
  o.Sketch = 1;
  // Three different bytes, so swapped colour channels would be noticed.
  o.Color = 0x123456;
  // These values are exact in binary, which allows comparing the positions for equality after the
  // round trip.
  o.CameraPosition = {1.5f, -2, 3};
  o.TargetPosition = {0, 0.25f, 0};
  const TBlockViewOptions back = FromPreviewOptions(ToPreviewOptions(o));
  EXPECT_EQ(back.Valid, 1);
  EXPECT_EQ(back.CameraMode, 1);
  EXPECT_EQ(back.Sketch, 1);
  // Not set above, so this is the default, which must also survive the conversion.
  EXPECT_EQ(back.Shaded, 1);
  EXPECT_EQ(back.Color, 0x123456);
  EXPECT_EQ(back.CameraPosition, o.CameraPosition);
  EXPECT_EQ(back.TargetPosition, o.TargetPosition);
  EXPECT_EQ(FromPreviewOptions({}).Valid, 0) << "nothing kept: no valid record";
}

struct TestWindow : ::testing::Test {
  TUndo history;  // outlives the planning, which clears it
  TGLSceneManager planner{false, nullptr, nullptr};
  // Not owning: points to the control made by the latest Factory call and is valid only as long as
  // its new owner keeps it.
  FakeControl* control = nullptr;
  std::vector<std::string> messages;
  void SetUp() override {
    RegisterPrimitiveClasses();
    planner.Undo = &history;
  }
  Ttest_form::TControlFactory Factory() {
    return [this](QWidget*) {
      auto c = std::make_unique<FakeControl>();
      // The pointer is taken before ownership moves on to the caller.
      control = c.get();
      return std::unique_ptr<IArtivonX>(std::move(c));
    };
  }
};

TEST_F(TestWindow, PreviewInTheControlsWindowKeepsItsSettings) {
  Ttest_form form(planner, nullptr, Factory());
  form.ShowMessage = [this](const std::string& t) { messages.push_back(t); };
  EXPECT_EQ(form.windowTitle(), "MiniViewer Test");
  // Plays the window the control offers for its preview; Panel3 owns it as its parent.
  auto* window = new QWidget(form.Panel3);
  window->resize(320, 240);
  form.show();
  window->show();
  EXPECT_TRUE(planner.BlockPool->CacheNewBlocks) << "blocks built for the preview are kept meanwhile";
  const TArtivonWindow handle = ArtivonWindowOf(window);
  std::string type = "OCD21";
  // Opens the viewer as a child of the window behind the handle and loads the article in the same
  // step.
  control->events.Onvqvox_GLArtivonDraw2(handle, type);
  TGLBlockViewer* viewer = form.BlockViewer();
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->parentWidget(), window);
  EXPECT_EQ(viewer->geometry(), QRect(0, 0, 320, 240));
  EXPECT_TRUE(viewer->Options.TextureContour) << "contour and texture";
  ASSERT_TRUE(viewer->Graphic);
  window->resize(400, 300);
  // The new size is taken over when the control reports it; the test expects the viewer to fill
  // 400 x 300 after this event.
  control->events.Onvqvox_GLArtivonUpdatePosition(handle);
  EXPECT_EQ(viewer->geometry(), QRect(0, 0, 400, 300));

  // Closed and opened again: the same render settings.
  viewer->Menue_Ortho->trigger();
  viewer->Menue_AnsichtSkizze->trigger();
  std::string none;
  // The empty type destroys the viewer, so the local pointer must be fetched again after the next
  // draw request.
  control->events.Onvqvox_GLArtivonDraw2(handle, none);
  EXPECT_FALSE(form.BlockViewer());
  control->events.Onvqvox_GLArtivonDraw2(handle, type);
  viewer = form.BlockViewer();
  ASSERT_TRUE(viewer);
  // Both settings were made through the menu of the closed viewer, so the new one can only have
  // them from the options kept in between.
  EXPECT_EQ(viewer->Options.CameraMode, 1);
  EXPECT_TRUE(viewer->Options.Sketch);
  EXPECT_TRUE(viewer->Menue_Ortho->isChecked());

  // The accepted article is shown; a picture of it is asked for.
  const std::size_t asked = control->calls.size();
  control->events.Onvqvox_LoadArticle();
  ASSERT_TRUE(viewer->Graphic);
  EXPECT_EQ(control->calls.size(), asked + 1) << "the article's graphics were read again";
  // Loading the accepted article replaces the preview's graphic instead of adding a second one.
  EXPECT_EQ(Graphics(viewer->SceneManager()), 1);
  TArtivonBytes bitmap;
  control->events.Onvqvox_GetBitmap3D(64, 48, bitmap);
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(bitmap.data(), static_cast<int>(bitmap.size()), "BMP"));
  EXPECT_EQ(picture.size(), QSize(64, 48));

  std::string other = "OFML";
  control->events.Onvqvox_GLArtivonDraw2(handle, other);
  // An unsupported type ends in a message with its name; the earlier OCD21 requests gave none.
  EXPECT_EQ(messages, std::vector<std::string>{"Artikeltyp = OFML"});
}

TEST_F(TestWindow, TheAcceptedArticleEntersThePlanning) {
  const int blocks = planner.BlockPool->Count();
  bool accepted = false;
  // The callback acts in place of the user while the window exists. Only then does control point
  // to this run's control, so the event has to be raised inside it.
  RunArtivonTestWindow(planner, nullptr, {}, Factory(), [&](Ttest_form& f) {
    control->events.Onvqvox_LoadArticle();
    accepted = f.result() == QDialog::Accepted;
  });
  EXPECT_TRUE(accepted) << "the window closes";
  ASSERT_EQ(Graphics(planner), 1);
  // The whole insertion is one undo step.
  EXPECT_EQ(history.Transactions.size(), 1u);
  EXPECT_FALSE(planner.BlockPool->CacheNewBlocks);
  // Caching is off again, but the new blocks stay because the inserted graphic uses them.
  EXPECT_GT(planner.BlockPool->Count(), blocks);

  // Graphics that do not read: a message, nothing inserted, no step left open.
  EXPECT_THROW(RunArtivonTestWindow(planner, nullptr, {}, Factory(),
                                    [&](Ttest_form&) {
                                      // Set inside the callback because the factory makes a fresh
                                      // control, with a readable table, for this second run.
                                      control->odb3D = "<l><e>";
                                      control->events.Onvqvox_LoadArticle();
                                    }),
               Tqvo_exception);
  EXPECT_EQ(Graphics(planner), 1);
  EXPECT_EQ(history.Transactions.size(), 1u);
  // The exception leaves the function, yet the transaction must be closed by then, or later
  // changes would fall into a step that never ends.
  EXPECT_FALSE(history.InTransaction());
}

TEST(PlannerMainWindow, ArtivonOpenAsksTheHostFirst) {
  TNachrichtenManager host;
  int asked = 0;
  // Counts the requests instead of inserting anything. The host is declared before the window,
  // which holds a pointer to it, and so outlives it.
  host.OnInsertArticle = [&](void*) { ++asked; };
  TForm_Main w(&host);
  QAction* a = w.Action("Artivon_Open");
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->isEnabled());
  a->trigger();
  // One trigger asks the host exactly once.
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace kelmoria
