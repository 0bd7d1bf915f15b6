// The planner's own classes as the renderer draws them, checked by pixels
// under a top-down orthogonal camera (1 m = 25 pixels, centre (100, 100)).
#include <gtest/gtest.h>

#include "GLMaterialProxyObject.h"
#include "GLMemoryViewer.h"
#include "GLPrimitives.h"
#include "render/GLSceneDrawers.h"
#include "GLRenderer.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "TestEnvironment.h"

namespace kelmoria {
namespace {

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

struct TopView {
  TGLScene scene;
  TGLCamera* camera;
  TGLMemoryViewer viewer{200, 200};
  TopView() {
    RegisterSceneDrawers();
    camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->CameraStyle = TGLCameraStyle::csOrthogonal;
    camera->SetPosition(0, 0, 10);  // looking down -z onto the plan (x right, y up)
    camera->SetDirection({0, 0, -1});
    camera->SetUp({0, 1, 0});
    camera->FocalLength = 50;
    camera->SceneScale = 0.25f;  // half height 4 m
    viewer.SetCamera(camera);
  }
  // Pixel of a plan point.
  static QPoint At(float x, float y) { return {static_cast<int>(100 + x * 25), static_cast<int>(100 - y * 25)}; }
};

// A red primitive of each kind shows red where its projection falls and
// the background just outside.
TEST(SceneObjectsRender, PrimitivesWhereTheirProjectionFalls) {
  struct {
    const char* kind;
    float extent;  // half size seen from above, in metres
  } cases[] = {{"cube", 1}, {"cylinder", 1}, {"cone", 1}, {"sphere", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TopView v;
    TGLCustomSceneObject* o = nullptr;
    const std::string kind = c.kind;
    if (kind == "cube") {
      auto* cube = v.scene.Objects().AddNewChild<TGLCubeEx>();
      cube->CubeWidth = cube->CubeHeight = 2;
      o = cube;
    } else if (kind == "cylinder") {
      auto* cyl = v.scene.Objects().AddNewChild<TGLCylinderEx>();
      cyl->TopRadius = cyl->BottomRadius = 1;
      cyl->RenderLines = false;
      o = cyl;
    } else if (kind == "cone") {
      auto* cone = v.scene.Objects().AddNewChild<TGLConeEx>();
      cone->BottomRadius = 1;
      cone->RenderLines = false;
      o = cone;
    } else {
      auto* sphere = v.scene.Objects().AddNewChild<TGLSphereEx>();
      sphere->Radius = 1;
      sphere->RenderLines = false;
      o = sphere;
    }
    o->Material.FrontProperties.Diffuse = o->Material.BackProperties.Diffuse = {1, 0, 0, 1};
    o->SetPosition(1, 1, 0);
    const QImage img = v.viewer.Render();
    EXPECT_TRUE(IsRed(img.pixel(TopView::At(1, 1)))) << std::hex << img.pixel(TopView::At(1, 1));
    EXPECT_TRUE(IsRed(img.pixel(TopView::At(1 + 0.6f * c.extent, 1))));
    EXPECT_TRUE(IsWhite(img.pixel(TopView::At(1 + 1.2f * c.extent, 1))));
    EXPECT_TRUE(IsWhite(img.pixel(TopView::At(-1, -1))));
  }
}

TEST(SceneObjectsRender, WireLinesOfAPrimitive) {
  TopView v;
  auto* cube = v.scene.Objects().AddNewChild<TGLCubeEx>();
  cube->CubeWidth = cube->CubeHeight = 2;
  cube->RenderMesh = false;
  cube->RenderLines = true;
  cube->LineColor = RGBColor(0, 0, 255);
  cube->LineWidth = 3;
  const QImage img = v.viewer.Render();
  const QRgb edge = img.pixel(TopView::At(1, 0));
  EXPECT_GT(qBlue(edge), 200);
  EXPECT_LT(qRed(edge), 60);
  EXPECT_TRUE(IsWhite(img.pixel(TopView::At(0, 0))));  // no surfaces
}

// The pool outlives the scene: the last proxy to go frees its block from
// the pool, so the pool must still be there then.
TEST(SceneObjectsRender, ProxyDrawsItsBlockWithItsOwnMaterial) {
  TGLBlockPool pool;
  TopView v;
  TGLBlock* block = pool.AddBlock("B", "1");
  auto* cube = block->AddNewChild<TGLCubeEx>();
  cube->CubeWidth = cube->CubeHeight = 1;
  cube->Material.FrontProperties.Diffuse = {0, 1, 0, 1};
  for (float x : {-2.0f, 2.0f}) {
    auto* p = v.scene.Objects().AddNewChild<TGLMaterialProxyObject>();
    p->SetMasterObject(block);
    p->SetPosition(x, 0, 0);
    p->Material.FrontProperties.Diffuse = x < 0 ? TVector{1, 0, 0, 1} : TVector{0, 0, 1, 1};
  }
  const QImage img = v.viewer.Render();
  EXPECT_EQ(cube->Material.FrontProperties.Diffuse, (TVector{0, 1, 0, 1}));  // the block keeps its own
  v.scene.Objects().DeleteChildren();
  EXPECT_EQ(pool.Count(), 0);  // the last proxy took its block along
  EXPECT_TRUE(IsRed(img.pixel(TopView::At(-2, 0))));
  const QRgb right = img.pixel(TopView::At(2, 0));
  EXPECT_GT(qBlue(right), 200);
  EXPECT_LT(qGreen(right), 60);
  EXPECT_TRUE(IsWhite(img.pixel(TopView::At(0, 0))));
}

// The reflection layer (a white "chrome" cube map blended over the
// colour) turns a red part white; without the layer it stays red.
TEST(SceneObjectsRender, ReflectionLayerOfAProxy) {
  for (bool layer : {false, true}) {
    SCOPED_TRACE(layer);
    TGLMaterialLibrary lib;
    TGLBlockPool pool;
    TopView v;
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    lib.Add("chrome")->Material.Texture.Image = white;
    TGLBlock* block = pool.AddBlock("B", "1");
    auto* cube = block->AddNewChild<TGLCubeEx>();
    cube->CubeWidth = cube->CubeHeight = 2;
    auto* p = v.scene.Objects().AddNewChild<TGLMaterialProxyObject>();
    p->Material.MaterialLibrary = &lib;
    p->SetMasterObject(block);
    p->SetColor({1, 0, 0, 1});
    MultiTextureSupported = layer;
    p->SetMultiTexture(true);
    const QImage img = v.viewer.Render();
    v.scene.Objects().DeleteChildren();
    MultiTextureSupported = false;
    const QRgb c = img.pixel(TopView::At(0, 0));
    EXPECT_EQ(IsRed(c), !layer) << std::hex << c;
    if (layer) {
      EXPECT_TRUE(IsWhite(c)) << std::hex << c;
    }
  }
}

// Hatch pattern 2 (rising diagonals) by pixel: filled pixels lie on
// diagonals, so a pixel and its diagonal neighbour agree while the pixel
// beside it differs.
TEST(SceneObjectsRender, StippledProxyShowsItsHatch) {
  TGLBlockPool pool;
  TopView v;
  TGLBlock* block = pool.AddBlock("B", "1");
  auto* cube = block->AddNewChild<TGLCubeEx>();
  cube->CubeWidth = cube->CubeHeight = 4;
  auto* p = v.scene.Objects().AddNewChild<TGLMaterialProxyObject>();
  p->SetMasterObject(block);
  p->Material.FrontProperties.Diffuse = {0, 0, 0, 1};
  p->SetPatternIndex(2);
  const QImage img = v.viewer.Render();
  v.scene.Objects().DeleteChildren();
  int dark = 0, diagonalAgrees = 0, besideDiffers = 0, samples = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 80; x < 120; ++x) {
      const bool d = qRed(img.pixel(x, y)) < 128;
      dark += d;
      if (!d) continue;
      ++samples;
      diagonalAgrees += qRed(img.pixel(x + 1, y - 1)) < 128 || qRed(img.pixel(x - 1, y + 1)) < 128;
      besideDiffers += qRed(img.pixel(x + 1, y)) >= 128;
    }
  EXPECT_NEAR(dark, 1600 / 8, 40);  // one pixel in eight
  EXPECT_EQ(diagonalAgrees, samples);
  EXPECT_EQ(besideDiffers, samples);
}

TEST(SceneObjectsRender, PolylineSegmentsAndSplines) {
  TopView v;
  auto* l = v.scene.Objects().AddNewChild<TGLLinesEx>();
  l->NodesAspect = TLineNodesAspect::lnaInvisible;  // the curves alone
  l->LineColor = {1, 0, 0, 1};
  l->LineWidth = 3;
  l->SplineMode = TLineSplineMode::lsmSegments;
  l->AddNodeUnique(TAffineVector{-3, 2, 0});
  l->AddNodeUnique(TAffineVector{3, 2, 0});
  l->AddNodeUnique(TAffineVector{-3, -2, 0});  // an odd last index: no segment
  QImage img = v.viewer.Render();
  EXPECT_TRUE(IsRed(img.pixel(TopView::At(0, 2))));
  EXPECT_TRUE(IsWhite(img.pixel(TopView::At(-3, 0))));

  // A Bezier through three control points passes the middle of the
  // control polygon's midpoints, below the middle control point.
  l->Nodes.clear();
  l->NodeIndices.clear();
  l->SplineMode = TLineSplineMode::lsmBezierSpline;
  l->Division = 40;
  for (auto p : {TAffineVector{-3, 0, 0}, {0, 3, 0}, {3, 0, 0}}) l->AddNodeUnique(p);
  img = v.viewer.Render();
  EXPECT_TRUE(IsRed(img.pixel(TopView::At(0, 1.5f))));
  EXPECT_TRUE(IsWhite(img.pixel(TopView::At(0, 3))));
  // The cubic spline runs through its nodes, the middle one included.
  l->SplineMode = TLineSplineMode::lsmCubicSpline;
  img = v.viewer.Render();
  EXPECT_TRUE(IsRed(img.pixel(TopView::At(0, 3) + QPoint(0, 1))) || IsRed(img.pixel(TopView::At(0, 3))));
  EXPECT_TRUE(IsWhite(img.pixel(TopView::At(0, 1.5f))));
  // With one node nothing is drawn.
  l->Nodes.resize(1);
  l->NodeIndices = {0};
  img = v.viewer.Render();
  EXPECT_TRUE(IsWhite(img.pixel(TopView::At(-3, 0))));
}

// Node markers in the node colour around each node, none for one node.
TEST(SceneObjectsRender, PolylineNodeMarkers) {
  const auto near = [](const QImage& img, QPoint p, auto test) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (test(img.pixel(p + QPoint(dx, dy)))) return true;
    return false;
  };
  const auto green = [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; };
  TopView v;
  auto* l = v.scene.Objects().AddNewChild<TGLLinesEx>();
  l->LineColor = {0, 0, 1, 1};
  l->NodeSize = 2;
  l->AddNodeUnique(TAffineVector{-2, 0, 0});
  l->AddNodeUnique(TAffineVector{2, 0, 0});
  for (auto& n : l->Nodes) n.Color = {1, 0, 0, 1};
  struct Case {
    TLineNodesAspect aspect;
    QPoint where;  // a pixel the marker covers, away from the line
    bool red;      // node colour; else the green y axis
  };
  for (const Case& k : {Case{TLineNodesAspect::lnaCube, TopView::At(3, 0.5f), true},
                        Case{TLineNodesAspect::lnaDodecahedron, TopView::At(2, 0.4f), true},
                        Case{TLineNodesAspect::lnaAxes, TopView::At(2, 0.6f), false}}) {
    l->NodesAspect = k.aspect;
    const QImage img = v.viewer.Render();
    EXPECT_TRUE(k.red ? near(img, k.where, IsRed) : near(img, k.where, green)) << static_cast<int>(k.aspect);
    EXPECT_TRUE(IsWhite(img.pixel(TopView::At(0, 1.5f))));
  }
  l->NodesAspect = TLineNodesAspect::lnaInvisible;
  EXPECT_TRUE(IsWhite(v.viewer.Render().pixel(TopView::At(3, 0.5f))));
  // A single node draws no marker either.
  l->NodesAspect = TLineNodesAspect::lnaCube;
  l->Nodes.resize(1);
  l->NodeIndices = {0};
  EXPECT_TRUE(IsWhite(v.viewer.Render().pixel(TopView::At(-3, 0.5f))));
}

// A furnished corner of a plan through the home camera, kept as a
// picture for a look: a table of primitives through proxies and a grid.
TEST(SceneObjectsRender, FurnishedCornerPicture) {
  RegisterSceneDrawers();
  TGLMemoryViewer viewer(640, 480);
  TGLSceneManager m(false, nullptr, &viewer);
  m.Grid->Visible = true;
  TGLBlock* block = m.BlockPool->AddBlock("Tisch", "1");
  auto* top = block->AddNewChild<TGLCubeEx>();
  top->CubeWidth = 1.6f, top->CubeHeight = 0.8f, top->CubeDepth = 0.05f;
  top->SetPosition(0, 0, 0.72f);
  top->RenderLines = true;
  for (auto [x, y] : {std::pair{-0.7f, -0.3f}, {0.7f, -0.3f}, {0.7f, 0.3f}, {-0.7f, 0.3f}}) {
    auto* leg = block->AddNewChild<TGLCylinderEx>();
    leg->TopRadius = leg->BottomRadius = 0.03f;
    leg->Height = 0.7f;
    leg->SetPosition(x, y, 0.35f);
  }
  auto* ball = block->AddNewChild<TGLSphereEx>();
  ball->Radius = 0.12f;
  ball->SetPosition(0.4f, 0, 0.87f);
  auto* lamp = block->AddNewChild<TGLConeEx>();
  lamp->BottomRadius = 0.15f, lamp->Height = 0.3f;
  lamp->SetPosition(-0.4f, 0, 0.9f);
  for (int i = 0; i < 3; ++i) {
    auto* holder = m.Sceneqvo->AddGroup(nullptr);
    holder->IsGroup = false;
    holder->SetPosition(2 + 2.0f * static_cast<float>(i), 3, 0);
    auto* p = holder->AddNewChild<TGLMaterialProxyObject>(&m);
    p->SetMasterObject(block);
    p->SetColor(i == 0 ? TVector{0.8f, 0.5f, 0.2f, 1} : i == 1 ? TVector{0.2f, 0.5f, 0.8f, 1} : TVector{0.3f, 0.7f, 0.3f, 1});
  }
  m.CameraManager->ActivateCamera(StandardCameraName);
  TGLCamera* cam = viewer.Camera();
  cam->SetPosition(4, 3, 2);
  cam->SetDirection(VectorNormalize({0, -0.5f, -1}));
  cam->SetUp(VectorNormalize({0, 1, -0.5f}));
  const QImage img = viewer.Render();
  img.save(QString::fromStdString((testing::TempDir() / "eingerichtet.png").string()));
  // The middle table stands where the camera looks: not background there.
  EXPECT_NE(img.pixel(320, 300), qRgb(255, 255, 255));
}

// Grid lines closer than a pixel fade instead of beating against the
// pixel raster; lines a few pixels apart stay at full colour.
TEST(SceneObjectsRender, DenseGridLinesFade) {
  struct {
    float step;  // metres; 25 pixels per metre
    bool visibleLines;
  } cases[] = {{0.4f, true}, {0.01f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    TopView v;
    auto* grid = v.scene.Objects().AddNewChild<TGLXYZGrid>();
    grid->LineColor = {0, 0, 0, 1};
    grid->XSamplingScale = grid->YSamplingScale = {-4, 4, c.step};
    const QImage img = v.viewer.Render();
    int dark = 0;
    long sum = 0;
    for (int y = 20; y < 180; ++y)
      for (int x = 20; x < 180; ++x) {
        dark += qRed(img.pixel(x, y)) < 64;
        sum += qRed(img.pixel(x, y));
      }
    const double mean = static_cast<double>(sum) / (160 * 160);
    if (c.visibleLines) {
      EXPECT_GT(dark, 1000);
    } else {
      EXPECT_EQ(dark, 0);
      EXPECT_GT(mean, 250);  // nothing left of the beat pattern
    }
  }
}

// Placed copies of one block in the lit 3D view: with the shapes compiled
// once, the material set only when it changes and copies outside the view
// left out, the picture is the one drawn without any of it, pixel for pixel
// - copies inside, across each edge of the view and behind the camera, in
// two colours, after the block's parts change and for a cylinder standing on
// its base at the edge.
TEST(SceneObjectsRender, SharedBlocksDrawTheSamePictureAsDrawnOneByOne) {
  RegisterSceneDrawers();
  TGLMemoryViewer viewer(320, 200);
  TGLSceneManager m(false, nullptr, &viewer);
  m.SetViewer(&viewer);
  TGLBlock* b = m.BlockPool->AddBlock("Tisch", "1");
  auto* top = b->AddNewChild<TGLCubeEx>();
  top->CubeWidth = 1.6f, top->CubeHeight = 0.8f, top->CubeDepth = 0.05f;
  top->SetPosition(0, 0, 0.72f);
  auto* leg = b->AddNewChild<TGLCylinderEx>();
  leg->TopRadius = leg->BottomRadius = 0.05f, leg->Height = 0.72f;
  leg->Alignment = TCylinderAlignment::caBottom;
  leg->SetPosition(0.7f, 0.3f, 0);
  auto* knob = b->AddNewChild<TGLSphereEx>();
  knob->Radius = 0.1f;
  knob->SetPosition(-0.7f, 0.3f, 0.8f);
  auto* foot = b->AddNewChild<TGLConeEx>();
  foot->BottomRadius = 0.1f, foot->Height = 0.2f;
  foot->SetPosition(-0.7f, -0.3f, 0.1f);
  for (int i = 0; i < 60; ++i) {
    TMyGLGraphic* g = m.Sceneqvo->AddGraphic(nullptr);
    // a raster wider than the view: some inside, some across its edges
    g->SetPosition(static_cast<float>(i % 10) * 1.9f - 9, static_cast<float>(i / 10) * 2.1f - 8, 0);
    auto* p = g->AddProxy3D();
    p->SetMasterObject(b);
    p->SetColor(i % 3 ? TVector{0.7f, 0.6f, 0.5f, 1} : TVector{0.2f, 0.3f, 0.9f, 1});
  }
  m.CameraManager->ActivateCamera(StandardCameraName);
  TGLCamera* cam = viewer.Camera();
  cam->SetPosition(0, -4, 2.5f);
  cam->SetDirection({0, 0.8f, -0.6f});
  cam->SetUp({0, 0.6f, 0.8f});
  const auto both = [&](const char* what) {
    SCOPED_TRACE(what);
    const int handOver = gl::TGLRenderer::HandOverEvery;
    gl::TGLRenderer::CompiledGeometry = gl::TGLRenderer::ViewCulling = false;
    gl::TGLRenderer::HandOverEvery = 0;
    const QImage plain = viewer.Render();
    gl::TGLRenderer::CompiledGeometry = gl::TGLRenderer::ViewCulling = true;
    gl::TGLRenderer::HandOverEvery = 7;  // handed over in parts, several a picture
    const QImage shared = viewer.Render();
    const QImage again = viewer.Render();  // from the compiled shapes
    gl::TGLRenderer::HandOverEvery = handOver;
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(shared, plain);
    EXPECT_EQ(again, plain);
    int background = 0;
    for (int y = 0; y < plain.height(); y += 4)
      for (int x = 0; x < plain.width(); x += 4) background += plain.pixel(x, y) == plain.pixel(0, 0);
    EXPECT_LT(background, plain.width() * plain.height() / 16 * 9 / 10) << "the copies show";
  };
  both("as placed");
  top->CubeWidth = 2.2f;
  leg->Height = 1.2f;
  knob->Radius = 0.3f;
  both("parts changed");
  // among the copies, looking along the rows: many behind the camera
  cam->SetPosition(0.9f, -1, 1.2f);
  cam->SetDirection({0, 0.995f, -0.1f});
  cam->SetUp({0, 0.1f, 0.995f});
  both("among the copies");
}

}  // namespace
}  // namespace kelmoria
