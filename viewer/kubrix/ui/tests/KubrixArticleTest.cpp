// Articles in the control without a configurator: the two OFML texts with
// the host answering the blocks event, the display flags they set, bad
// texts that leave the last picture, parts lists from a missing block
// file; the mesh arrays the drawing builds; the form's properties.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QOpenGLWidget>
#include <QTemporaryDir>

#include <sstream>

#include "BZip2Streams.h"
#include "PackedCube.h"
#include "GLMaterialProxyObject.h"
#include "GLMemoryViewer.h"
#include "GLObjectContainer.h"
#include "GLObjects.h"
#include "GLPrimitives.h"
#include "GLSceneImports.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "IArtivonX.h"
#include "KubrixControl.h"
#include "KubrixMeshDrawing.h"
#include "KubrixTestFiles.h"
#include "KubrixViewer.h"
#include "MyGLGraphic.h"
#include "Streams.h"

namespace kelmoria {
namespace {

namespace kx = kelmoria::kubrix;
using namespace kubrix_test;

// A bzip2 single-block document with one cube of 1 x 2 x 3, as hex text.

const std::string Imp3D =
    "<l><e><odb3dI><OEx>1</OEx><OCrI><ICt>imp\n1\n1\n1\ntisch</ICt><ImpI><IMf>ABC</IMf><ISe>S1</ISe></ImpI></OCrI>"
    "</odb3dI></e></l>";

// Fills every requested block with the cube.
std::string AnswerAll(const std::string& Request) {
  pugi::xml_document d;
  d.load_string(Request.c_str());
  // Every requested block gets the same hex text, whatever its name. child() on a missing node
  // gives a null handle, so a request without an XML root runs the loop zero times and goes back
  // without blocks.
  for (auto e : d.child("XML").children("odbgsI")) e.append_child("OGB").text() = testing_support::PackedCubeHex().c_str();
  std::ostringstream s;
  // The request itself is the answer: its other elements stay as they came, and format_raw adds no
  // indentation or line breaks between them.
  d.save(s, "", pugi::format_raw);
  return s.str();
}

// Gives each test its own viewer, since gtest builds a new fixture object per test. An event
// handler, a shown article or a display flag set by one test therefore does not reach the next.
class KubrixArticle : public ::testing::Test {
 protected:
  // Runs once viewer_ is already constructed and before the test body loads anything. It is called
  // again for each test of the fixture, so the registration has to bear being repeated within one
  // process.
  void SetUp() override { RegisterPrimitiveClasses(); }
  // No parent, white, lines off, mesh on, axes off, snap points off.
  TKubrixBlockViewer viewer_{nullptr, 0xFFFFFF, false, true, false, false};
};

TEST_F(KubrixArticle, OFMLTextsWithTheHostsBlocks) {
  std::vector<std::string> asked;
  // The handler refers to the local list while viewer_ outlives the test body, so it must not be
  // called once the body has returned.
  viewer_.SceneManager().OnOMFLBlocksNeeded = [&](const std::string& r) {
    asked.push_back(r);
    return AnswerAll(r);
  };
  const int id = viewer_.LoadXmlOFML(1, "", Imp3D);
  ASSERT_NE(id, 0);
  // ASSERT rather than EXPECT, because asked[0] is read next. One block in the text leads to one
  // request.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("Kelmoria ODB Graphics"), std::string::npos);
  ASSERT_NE(viewer_.Graphic, nullptr);
  EXPECT_EQ(viewer_.Graphic->ID(), id);
  EXPECT_TRUE(viewer_.SingleView) << "only the 3D text";
  EXPECT_FALSE(viewer_.Options.Only2D);
  // isHidden() instead of isVisible(): the viewer is not shown in this test, and a child of a
  // hidden window is not visible even when nobody has hidden the child itself.
  EXPECT_FALSE(viewer_.PanelDimensions->isHidden());
  EXPECT_FALSE(viewer_.LabelWidth->text().isEmpty());

  // A malformed text raises and the article shown stays.
  EXPECT_THROW(viewer_.LoadXmlOFML(1, "<l>", Imp3D), std::exception);
  // The 3D text of the failed call was the good one, so a single bad text of the pair is enough to
  // stop the load before the scene changes.
  ASSERT_NE(viewer_.Graphic, nullptr);
  EXPECT_EQ(viewer_.Graphic->ID(), id);
  // Exactly one child rules out both a cleared scene and a half-built second graphic beside the
  // old one.
  EXPECT_EQ(viewer_.SceneManager().Sceneqvo->Count(), 1);
}

// Paint events a widget receives.
struct TPaintCounter : QObject {
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    // False passes the event on to the widget, so counting does not keep it from painting.
    return false;
  }
};

// Runs the event loop until the counter has seen more than Seen paints or
// the time is up.
bool PaintedAfter(const TPaintCounter& Counter, int Seen, int Milliseconds) {
  QElapsedTimer t;
  t.start();
  while (Counter.Paints <= Seen && t.elapsed() < Milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Decided by the counter and not by the clock, so a paint that arrives in the last round before
  // the time is up still counts.
  return Counter.Paints > Seen;
}

// The host's answers may run the event loop (a progress window, a
// dialogue): the view neither draws the half-built article nor the
// emptied scene meanwhile, and draws once the article stands, also when
// the answer makes the import fail.
TEST_F(KubrixArticle, ViewHeldWhileTheArticleIsBuilt) {
  viewer_.resize(240, 180);
  viewer_.show();
  auto* view = viewer_.Viewer->findChild<QOpenGLWidget*>();
  // The view is missing where no OpenGL widget could be made; there are then no paints to count,
  // so the test is skipped instead of failed.
  if (!view) GTEST_SKIP() << "no OpenGL on this display";
  TPaintCounter counter;
  // The filter sits on the inner OpenGL widget because Qt delivers paint events to the widget that
  // paints, not to the viewer around it.
  view->installEventFilter(&counter);
  viewer_.Viewer->Invalidate();
  // Without this proof, the zero paints demanded below would hold just as well for a view that
  // cannot paint on this display.
  ASSERT_TRUE(PaintedAfter(counter, 0, 5000)) << "the view draws at all";
  struct Case {
    const char* why;
    bool answerFails;
  } cases[] = {{"the host answers", false}, {"the host's answer fails", true}};
  for (const auto& c : cases) {
    // Starts at -1 so that a handler that is never called fails the comparison with 0 instead of
    // passing it.
    int paintsWhileBuilt = -1;
    // Set anew in each round, since it refers to that round's c and paintsWhileBuilt.
    viewer_.SceneManager().OnOMFLBlocksNeeded = [&](const std::string& r) {
      const int before = counter.Paints;
      // A repaint is asked for in two ways, through the viewer and directly at the Qt widget, so
      // the hold has to stop both.
      viewer_.Viewer->Invalidate();
      view->update();
      // With the view held no paint comes, so this waits out its full 300 ms; the result is not
      // needed because the difference of the counters is taken next.
      PaintedAfter(counter, before, 300);
      // Taken before the throw, so the failing case has its count as well.
      paintsWhileBuilt = counter.Paints - before;
      if (c.answerFails) throw std::runtime_error("no blocks");
      return AnswerAll(r);
    };
    // Read before the load, so a paint on release is noticed even when it comes before LoadXmlOFML
    // has returned.
    const int seen = counter.Paints;
    if (c.answerFails) {
      EXPECT_ANY_THROW(viewer_.LoadXmlOFML(1, "", Imp3D)) << c.why;
    } else {
      EXPECT_NE(viewer_.LoadXmlOFML(1, "", Imp3D), 0) << c.why;
    }
    EXPECT_EQ(paintsWhileBuilt, 0) << c.why;
    // Matters most in the failing case: the hold has to be undone while the exception leaves the
    // load, or the view would stay frozen on its last picture.
    EXPECT_TRUE(viewer_.Viewer->updatesEnabled()) << c.why;
    EXPECT_TRUE(PaintedAfter(counter, seen, 5000)) << c.why << ": drawn when released";
  }
}

// The configurator's side as the scene imports ask it.
struct Configurator : IArtivonXGraphics {
  // Counts block requests only; the material, layer and bitmap calls leave it alone.
  int asked = 0;
  std::vector<std::uint8_t> vqvox_ArticleFOScxfGraphic(int, const std::vector<std::uint8_t>&) override { return {}; }
  void vqvox_ArticleOCDGraphicXML(int, std::string& XML) override {
    ++asked;
    // XML goes both ways: it arrives holding the request and leaves holding the filled answer.
    XML = AnswerAll(XML);
  }
  std::string vqvox_ArticleFOSMaterial(int, const std::string&) override { return {}; }
  // Handing the request back unchanged means that no layer content is added; the bitmap call does
  // the same.
  std::string vqvox_ArticleOCDLayerXML(int, const std::string& t) override { return t; }
  std::string vqvox_ArticleOCDBitmapXML(int, const std::string& t) override { return t; }
};

TEST_F(KubrixArticle, ConfiguratorArticleReplacesTheOneShown) {
  Configurator c;
  const int first = viewer_.LoadSalesOFML(0, &c, 0, "", Imp3D);
  ASSERT_NE(first, 0);
  EXPECT_EQ(c.asked, 1);
  ASSERT_NE(viewer_.Graphic, nullptr);
  EXPECT_EQ(viewer_.Graphic->ID(), first);
  const int second = viewer_.LoadSalesOFML(0, &c, 0, "", Imp3D);
  // A reload of the very same text still makes a new graphic with a new id, so a caller must take
  // the returned id and not keep the old one.
  EXPECT_NE(second, first);
  EXPECT_EQ(viewer_.SceneManager().Sceneqvo->Count(), 1) << "one article at a time";
  EXPECT_EQ(viewer_.Graphic->ID(), second);
  // Bad XML changes nothing.
  EXPECT_THROW(viewer_.LoadSalesOFML(0, &c, 0, "", "<l>"), std::exception);
  // Here the 3D text is the broken one, the counterpart of the broken 2D text in the test of the
  // host's blocks.
  EXPECT_EQ(viewer_.Graphic->ID(), second);
  // A parts list that does not hold its records fails and keeps it too.
  EXPECT_THROW(viewer_.LoadSalesX(0, &c, 0, {9, 0, 0, 0, 1}, {1, 0, 0, 0}, {}), std::exception);
  EXPECT_EQ(viewer_.Graphic->ID(), second);
}

// No handler is set here, so the request for blocks goes unanswered.
TEST_F(KubrixArticle, WithoutAnAnswerTheGraphicIsKeptEmpty) {
  // graphic id 1 keeps the graphic though no block gets content
  const int id = viewer_.LoadXmlOFML(1, "", Imp3D);
  ASSERT_NE(id, 0);
  ASSERT_NE(viewer_.Graphic, nullptr);
  auto* g = dynamic_cast<TMyGLGraphic*>(viewer_.Graphic);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Proxys3D()->Count(), 0) << "the empty blocks are dropped";
}

TEST_F(KubrixArticle, DisplayFlagsFromTheTexts) {
  // Well-formed but without any article data. It still counts as a 2D text, so the flags follow
  // from whether a text is given and not from what it holds.
  const std::string imp2D = "<l></l>";
  struct Case {
    const char* why;
    std::string text2D, text3D;
    // The expected SingleView runs true, false, true, so from the second case on each load has to
    // change it.
    bool single, only2D;
  } cases[] = {
      {"2D only", imp2D, "", true, true},
      {"both", imp2D, Imp3D, false, false},
      {"3D only", "", Imp3D, true, false},
  };
  viewer_.SceneManager().OnOMFLBlocksNeeded = AnswerAll;
  for (const auto& c : cases) {
    // Reset by hand before each load, so that the value left by the 2D-only case cannot pass for
    // the result of a later one.
    viewer_.Options.Only2D = 0;
    viewer_.LoadXmlOFML(1, c.text2D, c.text3D);
    ASSERT_NE(viewer_.Graphic, nullptr) << c.why;
    EXPECT_EQ(viewer_.SingleView, c.single) << c.why;
    EXPECT_EQ(static_cast<bool>(viewer_.Options.Only2D), c.only2D) << c.why;
  }
}

// Boxes far smaller and far larger than a room stay inside the near and
// far planes of the fitted perspective view; a picture leaves the camera
// of the view where it was.
TEST_F(KubrixArticle, FittedPerspectiveShowsTinyAndHugeBoxes) {
  QTemporaryDir dir;
  // A black background lets the brightness of a pixel tell box from background.
  viewer_.SetBackgroundColor(0);
  for (double size : {0.01, 1.0, 500.0}) {
    // The stream is not read afterwards; the conversion is used here because it also leaves the
    // box as the viewer's current graphic.
    TMemoryStream json;
    viewer_.ConvertGeoToJson(WriteFile(dir.path().toStdString(), "box.geo", BoxGEO(size, size, size)), "b", "s", "h",
                             &json);
    ASSERT_NE(viewer_.Graphic, nullptr) << size;
    viewer_.SetCameraByName("front", 0);
    const gl::TAffineVector before = viewer_.Camera->Position();
    const QImage p = viewer_.GetBitmap(QSize(120, 90));
    // Pixel (60, 45) is the middle of the 120 × 90 picture. A box cut away by the near or far
    // plane would leave it black.
    EXPECT_GT(qGray(p.pixel(60, 45)), 60) << size << ": the box is drawn, lit from the camera";
    // Background next to the corner shows that the box does not spill over the picture, as it
    // would if the camera stood too close.
    EXPECT_EQ(p.pixel(1, 1), qRgb(0, 0, 0)) << size << ": and fits";
    // Compared exactly, with no tolerance: the picture's own fit must leave no trace in the
    // camera.
    EXPECT_EQ(viewer_.Camera->Position(), before) << size;
  }
}

TEST(KubrixMeshBatch, CornersSharedAndBadGroupsRefused) {
  gl::TMeshObject mesh;
  mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Both normals have the same value on purpose. The case with two normals expects 6 corners, so
  // corners are told apart by their index and not by the value behind it.
  mesh.Normals = {{0, 0, 1}, {0, 0, 1}};
  mesh.TexCoords = {{0, 0, 0}, {1, 1, 0}};
  struct Case {
    const char* why;
    std::vector<int> v, n, t;
    bool drawable;
    // Expected number of different index combinations. With texture indices 0 0 0 1 0 0 over
    // vertices 0 1 2 0 2 3, vertex 2 repeats with the same index and is shared, while vertex 0
    // occurs with 0 and with 1, which gives 5.
    std::size_t corners;
  } cases[] = {
      {"two triangles share an edge", {0, 1, 2, 0, 2, 3}, {0, 0, 0, 0, 0, 0}, {}, true, 4},
      {"a vertex with two normals is two corners", {0, 1, 2, 0, 2, 3}, {0, 0, 0, 1, 1, 1}, {}, true, 6},
      {"normals against the winding are turned", {0, 2, 1, 0, 3, 2}, {0, 0, 0, 0, 0, 0}, {}, true, 4},
      {"texture coordinates count as well", {0, 1, 2, 0, 2, 3}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, true, 5},
      {"a vertex the mesh lacks", {0, 1, 9}, {}, {}, false, 0},
      {"a normal the mesh lacks", {0, 1, 2}, {0, 0, 5}, {}, false, 0},
      {"index lists of different length", {0, 1, 2}, {0, 0}, {}, false, 0},
  };
  // The refused cases each break one rule: vertex 9 of 4, normal 5 of 2, and 2 normal indices for
  // 3 vertex indices. An empty texture list is no such mismatch, as the drawable cases without one
  // show.
  for (const auto& c : cases) {
    gl::TFGVertexNormalTexIndexList g;
    g.VertexIndices = c.v;
    g.NormalIndices = c.n;
    g.TexCoordIndices = c.t;
    kx::TMeshBatch b;
    EXPECT_EQ(kx::BuildMeshBatch(mesh, g, b), c.drawable) << c.why;
    // What a refused batch holds is not laid down here, so nothing of it is checked.
    if (!c.drawable) continue;
    EXPECT_EQ(b.Corners.size(), c.corners) << c.why;
    // Only the turned case lists vertex 2 second. Its first triangle runs (0,0), (1,1), (1,0),
    // clockwise seen from +z, while its normal points to +z, so the normal is turned to agree with
    // the winding.
    EXPECT_EQ(b.NormalsTurned, c.v[1] == 2) << c.why;
    // Sharing saves corners, not indices: the quad keeps 6 indices over 4 corners. The loop below
    // relies on equal lengths.
    ASSERT_EQ(b.Indices.size(), c.v.size()) << c.why;
    for (std::size_t k = 0; k < c.v.size(); ++k) {
      // The k-th index must lead to the k-th listed vertex, so the order of the triangle's
      // vertices, and with it the winding, is kept.
      const auto& corner = b.Corners[b.Indices[k]];
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(corner.Position[i], mesh.Vertices[static_cast<std::size_t>(c.v[k])][static_cast<std::size_t>(i)])
            << c.why;
      // the quad winds counter-clockwise about +z unless listed the other way
      if (!c.n.empty()) {
        EXPECT_EQ(corner.Normal[2], b.NormalsTurned ? -1.f : 1.f) << c.why;
      }
    }
  }
}

// The mesh arrays kept for drawing follow the mesh: moved in place it is
// drawn where it now lies, in the context that holds its arrays and in a
// second one; unlit red seen from above, 1 unit = 25 pixels.
TEST(KubrixMeshBatch, DrawnWhereTheMeshNowLies) {
  kx::RegisterMeshDrawing();
  gl::TGLScene scene;
  auto* camera = scene.Objects().AddNewChild<gl::TGLCamera>();
  camera->CameraStyle = gl::TGLCameraStyle::csOrthogonal;
  // From z = 10 looking down -z with y up, so mesh x runs to the right in the picture, and a shift
  // in x is a shift along the pixel row.
  camera->SetPosition(0, 0, 10);
  camera->SetDirection({0, 0, -1});
  camera->SetUp({0, 1, 0});
  camera->FocalLength = 50;
  camera->SceneScale = 0.25f;
  auto* ff = scene.Objects().AddNewChild<gl::TGLFreeForm>();
  ff->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  gl::TMeshObject& mo = *ff->AddMeshObject();
  mo.Vertices = {{-2, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {-2, 1, 0}};
  // One normal serves the whole quad; all six corner references below point to index 0.
  mo.Normals = {{0, 0, 1}};
  auto& fg = *mo.AddFaceGroup();
  fg.VertexIndices = {0, 1, 2, 0, 2, 3};
  fg.NormalIndices.assign(6, 0);
  // Two viewers stand for the two contexts; both draw the same scene through the same camera.
  gl::TGLMemoryViewer first(200, 200), second(200, 200);
  for (auto* v : {&first, &second}) {
    v->Buffer.BackgroundColor = {1, 1, 1, 1};
    v->SetCamera(camera);
  }
  // Green and blue have to be low as well, because the white background is also high in red.
  const auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
  // At 25 pixels a unit around the centre 100, the quad from x = -2 to -1 covers pixels 50 to 75,
  // and after a shift of 3 it covers 125 to 150. The probes at 63 and 137 lie in the middle of
  // these.
  const QPoint left(100 - 37, 100), right(100 + 37, 100);
  struct Case {
    const char* why;
    gl::TGLMemoryViewer* viewer;
    float shift;
  } cases[] = {
      {"first drawing", &first, 0},
      {"drawn again unchanged", &first, 0},
      {"moved in place", &first, 3},
      {"a second context", &second, 0},
      {"moved back, the first context again", &first, -3},
  };
  bool onTheRight = false;
  for (const auto& c : cases) {
    // The vertices are changed directly and nothing is told of it, so the drawing has to notice by
    // itself that its kept arrays are out of date.
    for (auto& p : mo.Vertices) p[0] += c.shift;
    // Each nonzero shift swaps the sides, which holds as long as the cases alternate between +3
    // and -3.
    if (c.shift != 0) onTheRight = !onTheRight;
    const QImage img = c.viewer->Render();
    EXPECT_EQ(red(img.pixel(onTheRight ? right : left)), true) << c.why;
    // The other side must be empty, or a quad still drawn at its old place would go unnoticed.
    EXPECT_EQ(red(img.pixel(onTheRight ? left : right)), false) << c.why;
  }
}

TEST(KubrixForm, StandardPropertiesRoundTrip) {
  kx::TKubrix control(nullptr);
  QString caption;
  EXPECT_EQ(control.get_Caption(caption), kx::S_OK);
  EXPECT_EQ(caption, "BlockViewerActiveX");
  EXPECT_EQ(control.put_Caption("Artikel"), kx::S_OK);
  control.get_Caption(caption);
  EXPECT_EQ(caption, "Artikel");
  EXPECT_EQ(control.put_Color(0x00336699), kx::S_OK);
  // Starts at a value other than the expected one, so the match below shows that the getter wrote
  // it.
  std::uint32_t colour = 0;
  control.get_Color(colour);
  EXPECT_EQ(colour, 0x00336699u);
  kx::TxActiveFormBorderStyle style{};
  control.get_AxBorderStyle(style);
  EXPECT_EQ(style, kx::TxActiveFormBorderStyle::afbNone);
  // The cast forces a number through the enum type; the setter has to check the range itself and
  // must not store the value.
  EXPECT_EQ(control.put_AxBorderStyle(static_cast<kx::TxActiveFormBorderStyle>(7)), kx::E_FAIL);
  EXPECT_FALSE(control.LastError().isEmpty());
  control.get_AxBorderStyle(style);
  EXPECT_EQ(style, kx::TxActiveFormBorderStyle::afbNone) << "a bad value changes nothing";
  bool enabled = false;
  EXPECT_EQ(control.put_Enabled(false), kx::S_OK);
  control.get_Enabled(enabled);
  EXPECT_FALSE(enabled);
  std::int32_t snap = 0;
  control.put_SnapBuffer(4);
  control.get_SnapBuffer(snap);
  EXPECT_EQ(snap, 4);
}

// The configurator control with an OCD article whose blocks it answers;
// its parts-list calls fail.
using artivonx::TArtivonXBasics;
using artivonx::TxActiveFormBorderStyle;
using artivonx::TxPrintScale;

// Answers an OCD article in two steps, first the ODB texts and then the blocks they ask for. Its
// block list call fails, and the other status calls report 0 without writing their out parameters,
// so a caller finds there what it put in.
class TConfiguratorDouble : public artivonx::IArtivonX {
 public:
  using HRESULT = artivonx::HRESULT;
  // Public so that a test can swap the text between two draws. The 2D text stays empty, which
  // makes the article 3D only.
  QString odb2D, odb3D = QString::fromStdString(Imp3D);
  int graphicRequests = 0;
  QWidget* Widget() override { return nullptr; }
  void SetEventSink(artivonx::IArtivonXEvents*) override {}
  HRESULT vqvox_ArticleOCDBlockXML(std::int32_t, QString& ODB2d, QString& ODB3d) override {
    ODB2d = odb2D;
    ODB3d = odb3D;
    return 0;
  }
  HRESULT vqvox_ArticleOCDGraphicXML(std::int32_t, QString& GraphicXML) override {
    ++graphicRequests;
    // The parameter carries the request in and the answer out, converted to UTF-8 and back.
    GraphicXML = QString::fromStdString(AnswerAll(GraphicXML.toStdString()));
    return 0;
  }
  HRESULT vqvox_ArticleFOSBlockList(std::int32_t, QByteArray&, QByteArray&) override { return kx::E_FAIL; }
  // Reports success, so a failing FOS article fails because of its block list alone.
  HRESULT vqvox_ArticleFOSGraphicLayerExt(std::int32_t, QByteArray&) override { return 0; }
  HRESULT get_Visible(bool& Value) override { return 0; }
  HRESULT put_Visible(bool Value) override { return 0; }
  HRESULT get_AutoScroll(bool& Value) override { return 0; }
  HRESULT put_AutoScroll(bool Value) override { return 0; }
  HRESULT get_AxBorderStyle(TxActiveFormBorderStyle& Value) override { return 0; }
  HRESULT put_AxBorderStyle(TxActiveFormBorderStyle Value) override { return 0; }
  HRESULT get_Caption(QString& Value) override { return 0; }
  HRESULT put_Caption(const QString& Value) override { return 0; }
  HRESULT get_Color(std::uint32_t& Value) override { return 0; }
  HRESULT put_Color(std::uint32_t Value) override { return 0; }
  HRESULT get_KeyPreview(bool& Value) override { return 0; }
  HRESULT put_KeyPreview(bool Value) override { return 0; }
  HRESULT get_PrintScale(TxPrintScale& Value) override { return 0; }
  HRESULT put_PrintScale(TxPrintScale Value) override { return 0; }
  HRESULT get_Active(bool& Value) override { return 0; }
  HRESULT get_DoubleBuffered(bool& Value) override { return 0; }
  HRESULT put_DoubleBuffered(bool Value) override { return 0; }
  HRESULT get_Enabled(bool& Value) override { return 0; }
  HRESULT put_Enabled(bool Value) override { return 0; }
  HRESULT AboutBox() override { return 0; }
  HRESULT vqvox_ArticleCount(std::int32_t& ArticleCount) override { return 0; }
  HRESULT vqvox_ArticleBasics(std::int32_t ArticleIndex, TArtivonXBasics& Basics) override { return 0; }
  HRESULT vqvox_ArticleEditDialog(const QString& ArticleManufacturID, const QString& ArticleSerieID, const QString& ArticleNumberBasic, const QString& ArticleNumberGraphic, const QString& ArticleReinit, std::int32_t& DialogModalResult) override { return 0; }
  HRESULT vqvox_ArticleFOScxfGraphic(std::int32_t ArticleIndex, const QByteArray& BlockList, QByteArray& cxfGraphic) override { return 0; }
  HRESULT vqvox_ArticleFOSMaterial(std::int32_t ArticleIndex, const QString& MaterialName, QByteArray& JPeg) override { return 0; }
  HRESULT vqvox_ArticleOCDBitmapXML(std::int32_t ArticleIndex, QString& BitmapXML) override { return 0; }
  HRESULT vqvox_ArticleOCDLayerXML(std::int32_t ArticleIndex, QString& LayerXML) override { return 0; }
  HRESULT vqvox_ArticleCheckDialog(const QString& ArticleManufacturID, const QString& ArticleSerieID, const QString& ArticleNumberBasic, const QString& ArticleNumberGraphic, const QString& ArticleReinit, std::int32_t& DialogModalResult) override { return 0; }
  HRESULT vqvox_ArticleCopyProfil(const QString& ArticleManufacturID, const QString& ArticleSerieID, const QString& ArticleNumberBasic, const QString& ArticleNumberGraphic, const QString& ArticleReinit, std::int32_t& CopyProfilResult) override { return 0; }
  HRESULT vqvox_ArticleRefresh(const QString& ArticleManufacturID, const QString& ArticleSerieID, const QString& ArticleNumberBasic, const QString& ArticleNumberGraphic, const QString& ArticleReinit, std::int32_t& RefreshResult) override { return 0; }
  HRESULT vqvox_CountCopyProfilManufID(const QString& ManufacturerID, std::int32_t& ExistsCopyProfil) override { return 0; }
  HRESULT vqvox_GetEditablePropertiesForPlausiPruefung(std::int32_t aArticleIndex, QString& aReInitString) override { return 0; }
  HRESULT vqvox_GotoNamePath(const QString& aPath) override { return 0; }
  HRESULT vqvox_GetLastSelectedNamePath(QString& aPath) override { return 0; }
};

TEST(KubrixForm, ConfiguratorArticlesDrawnIntoTheHost) {
  RegisterPrimitiveClasses();
  QWidget host;
  host.resize(320, 240);
  host.show();
  kx::TKubrix control(nullptr);
  TConfiguratorDouble configurator;
  ASSERT_EQ(control.GL_CreateGLWindow(0, false, true, false, false), kx::S_OK);
  ASSERT_EQ(control.GL_ArtivonOpen(&configurator), kx::S_OK);
  QString type = "OCD21";
  ASSERT_EQ(control.GL_DrawArticle(&host, type), kx::S_OK) << control.LastError().toStdString();
  // The article's single block takes one request.
  EXPECT_EQ(configurator.graphicRequests, 1);
  std::int32_t id = 0;
  control.GL_GetCurrentID(id);
  EXPECT_GT(id, 0);
  double x = 0, y = 0, z = 0;
  control.GL_GetSize(x, y, z);
  // One extent of 0 makes the whole product 0, so this one check covers width, height and depth.
  EXPECT_GT(x * y * z, 0) << "the cube of the answered block";
  // A configurator that fails: failure with a message, the id stays.
  type = "FOS";
  // The FOS type takes the way through the block list, which the configurator refuses.
  EXPECT_EQ(control.GL_DrawArticle(&host, type), kx::E_FAIL);
  EXPECT_FALSE(control.LastError().isEmpty());
  // Starts at 0 while id is above 0, so the two agree only if the getter delivers the old id.
  std::int32_t again = 0;
  control.GL_GetCurrentID(again);
  EXPECT_EQ(again, id);
  // Bad ODB text of the configurator: failure, the article stays.
  configurator.odb3D = "<l>";
  type = "OCD21";
  EXPECT_EQ(control.GL_DrawArticle(&host, type), kx::E_FAIL);
  control.GL_GetCurrentID(again);
  EXPECT_EQ(again, id);
  // Locals are destroyed in reverse order, configurator before control, so it is closed here while
  // both still exist.
  EXPECT_EQ(control.GL_ArtivonClose(&configurator), kx::S_OK);
}

TEST(KubrixForm, DrawingIntoAWindowByItsId) {
  QWidget host;
  host.resize(320, 240);
  host.show();
  kx::TKubrix control(nullptr);
  // Static, so the lambda below can reach it without a capture.
  static QStringList shown;
  // ShowMessage is one hook for all controls. Replacing it collects the text instead of stopping
  // the test at a message box.
  kx::TKubrix::ShowMessage = [](QWidget*, const QString& t) { shown.push_back(t); };
  ASSERT_EQ(control.GL_CreateGLWindow(0, false, true, false, false), kx::S_OK);
  // An unknown article type is no failure: the control docks into the window, reports the type and
  // returns S_OK.
  EXPECT_EQ(control.GL_DrawArticle2(host.winId(), "XYZ"), kx::S_OK) << control.LastError().toStdString();
  EXPECT_EQ(control.parentWidget(), &host);
  EXPECT_EQ(control.geometry(), QRect(0, 0, 320, 240));
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0], "Artikeltyp = XYZ");
  std::int32_t id = 0;
  control.GL_GetCurrentID(id);
  EXPECT_EQ(id, -1) << "nothing drawn, the id stays";
  // a window nobody knows fails; an empty type undocks and hides
  EXPECT_EQ(control.GL_DrawArticle2(0, "FOS"), kx::E_FAIL);
  EXPECT_FALSE(control.LastError().isEmpty());
  EXPECT_EQ(control.GL_DrawArticle2(host.winId(), ""), kx::S_OK);
  EXPECT_EQ(control.parentWidget(), nullptr);
  EXPECT_TRUE(control.isHidden());
  // The hook outlives this test, so it is put back for the ones after it.
  kx::TKubrix::ShowMessage = nullptr;
}

TEST(KubrixForm, BlockListFromAMissingFileWarnsAndSucceeds) {
  kx::TKubrix control(nullptr);
  QStringList shown;
  static QStringList* sink = nullptr;
  // The list is local to this run, and the static pointer leads the capture-free lambda to it.
  sink = &shown;
  kx::TKubrix::ShowMessage = [](QWidget*, const QString& t) { sink->push_back(t); };
  ASSERT_EQ(control.GL_CreateGLWindow(0, false, true, false, false), kx::S_OK);
  EXPECT_EQ(control.GL_ViewBlockList(QByteArray(), "/nowhere/blocks.cxf"), kx::S_OK);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0], "Datei /nowhere/blocks.cxf nicht gefunden!");
  // a parts list that does not hold its records fails with a message
  QTemporaryDir dir;
  const std::string file = WriteFile(dir.path().toStdString(), "blocks.cxf", "x");
  // The length 4 is given explicitly, since the text constructor would otherwise stop at the first
  // zero byte. The file now exists, so this is no longer the warning for a missing one.
  EXPECT_EQ(control.GL_ViewBlockList(QByteArray("\x05\x00\x00\x00", 4), QString::fromStdString(file)), kx::E_FAIL);
  EXPECT_FALSE(control.LastError().isEmpty());

  // A part the pool lacks is named in a warning and left out; a name the
  // pool holds twice gives the part the block of its last record.
  shown.clear();
  // Two records share a name and differ in height, 0.7 against 0.9, so the measured height tells
  // which of them the part received.
  const std::string pool = WriteFile(dir.path().toStdString(), "pool.cxf",
                                     PoolFile({{"BEIN", "1", WallBody("BEIN", 0.1, 0.7), {}},
                                               {"BEIN", "2", WallBody("BEIN", 0.1, 0.9), {}}}));
  // The missing part does not fail the call; the part that was found is still shown.
  ASSERT_EQ(control.GL_ViewBlockList(Parts({{"BEIN", "", 0}, {"FEHLT", "1", 1}}), QString::fromStdString(pool)),
            kx::S_OK)
      << control.LastError().toStdString();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0], "Folgende Blöcke konnten nicht gefunden werden: \r\nFEHLT\r\n");
  double x = 0, y = 0, z = 0;
  control.GL_GetSize(x, y, z);
  EXPECT_NEAR(x, 0.1, 1e-4) << "the missing part adds nothing";
  // The last record's 0.9, not the first one's 0.7; the tolerance of 0.0001 only absorbs rounding.
  EXPECT_NEAR(y, 0.9, 1e-4);
  // Has to be undone before shown goes out of scope, because the hook writes through sink into
  // that list.
  kx::TKubrix::ShowMessage = nullptr;
}

}  // namespace
}  // namespace kelmoria
