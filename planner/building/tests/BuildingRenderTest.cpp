// The building model as the renderer draws it, checked by pixels from
// above (1 m = 20 pixels, the floor origin at the picture's centre).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>

#include "GLDimension.h"
#include "GLFloor.h"
#include "GLMemoryViewer.h"
#include "GLWallElement.h"
#include "render/GLBuildingDrawers.h"

namespace kelmoria {
namespace {

using namespace gl;

struct PlanView {
  TGLScene scene;
  TGLCamera* camera;
  TGLMemoryViewer viewer{200, 200};
  TGLFloor* floor;
  float pixelsPerMetre;
  explicit PlanView(float PixelsPerMetre = 20) : pixelsPerMetre(PixelsPerMetre) {
    RegisterBuildingDrawers();
    camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->CameraStyle = TGLCameraStyle::csOrthogonal;
    camera->SetPosition(0, 10, 0);
    camera->SetDirection({0, -1, 0});
    camera->SetUp({0, 0, -1});  // plan y is -z
    camera->FocalLength = 50;
    camera->SceneScale = PixelsPerMetre / 100;  // 20 pixels a metre: half height 5 m
    viewer.SetCamera(camera);
    floor = scene.Objects().AddNewChild<TGLFloor>();
    floor->RenderHelpers = false;
  }
  // Pixel of a floor point.
  static QPoint At(float x, float z) { return {static_cast<int>(100 + x * 20), static_cast<int>(100 + z * 20)}; }
  // A wall along x from -Half to Half, and an element centred in it.
  TGLWall* Wall(float Half, float Thickness) {
    TGLWall* w = floor->AddWall({-Half, 0, 0}, {Half, 0, 0});
    w->SetThickness(Thickness);
    floor->UpdateNodeJoints(w->point1, true);
    return w;
  }
  static TGLWallElement* CentredElement(TGLWall* w, int Mode, float Width) {
    auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    e->Mode = Mode;
    e->SetWidth(Width);
    w->RefitElements();
    e->SetAbstandP1(w->GetLength() / 2);
    return e;
  }
  // Pixel of a floor point at this view's scale.
  QPoint Px(float x, float z) const {
    return {static_cast<int>(std::lround(100 + x * pixelsPerMetre)), static_cast<int>(std::lround(100 + z * pixelsPerMetre))};
  }
  // Pixels of about that colour in the floor rectangle x0..x1, z0..z1.
  int Count(const QImage& img, float x0, float z0, float x1, float z1, QRgb colour) const {
    const QPoint a = Px(x0, z0), b = Px(x1, z1);
    int n = 0;
    for (int y = std::max(0, a.y()); y <= std::min(199, b.y()); ++y)
      for (int x = std::max(0, a.x()); x <= std::min(199, b.x()); ++x) {
        n += Tinted(img.pixel(x, y), colour);
      }
    return n;
  }
  // A pixel of the colour's hue, also at the blended and darkened edges
  // of glyphs: its strongest channel stands out from its weakest.
  static bool Tinted(QRgb c, QRgb colour) {
    const int have[] = {qRed(c), qGreen(c), qBlue(c)}, want[] = {qRed(colour), qGreen(colour), qBlue(colour)};
    int hi = 0, lo = 0;
    for (int i = 1; i < 3; ++i) {
      if (want[i] > want[hi]) hi = i;
      if (want[i] < want[lo]) lo = i;
    }
    for (int i = 0; i < 3; ++i)
      if (i != hi && have[i] > have[hi]) return false;
    return have[hi] - have[lo] >= (want[hi] - want[lo]) / 4;
  }
};

// The pixels in which two pictures differ, and the dark ones of the second.
struct TPictureDiff {
  int Differ = 0, Dark = 0;
};
TPictureDiff Compare(const QImage& A, const QImage& B) {
  TPictureDiff d;
  for (int y = 0; y < B.height(); ++y)
    for (int x = 0; x < B.width(); ++x) {
      d.Differ += A.pixel(x, y) != B.pixel(x, y);
      d.Dark += qGray(B.pixel(x, y)) < 80;
    }
  return d;
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

TEST(BuildingRender, WallPlanPatternAndFill) {
  struct {
    int pattern;
    bool red;  // the pixel at the wall's middle shows the pattern colour
  } cases[] = {{1, false}, {0, true}};
  for (const auto& c : cases) {
    PlanView v;
    TGLWall* w = v.floor->AddWall({-3, 0, 0}, {3, 0, 0});
    w->SetThickness(1);
    v.floor->UpdateNodeJoints(w->point1, true);
    w->patternindex = c.pattern;
    w->PatternColor = {1, 0, 0, 1};
    v.floor->SetRender2D(true);
    const QImage img = v.viewer.Render();
    const QRgb mid = img.pixel(PlanView::At(0.1f, 0.1f));
    EXPECT_EQ(IsRed(mid), c.red) << std::hex << mid;
    if (!c.red) {
      EXPECT_NEAR(qRed(mid), 0xF2, 3);
    }
    EXPECT_TRUE(IsWhite(img.pixel(PlanView::At(0, 1.5f))));
  }
  // Pattern 2: rising diagonals, one pixel in eight in the pattern colour,
  // the fill between them.
  PlanView v;
  TGLWall* w = v.floor->AddWall({-3, 0, 0}, {3, 0, 0});
  w->SetThickness(2);
  v.floor->UpdateNodeJoints(w->point1, true);
  w->patternindex = 2;
  w->PatternColor = {1, 0, 0, 1};
  v.floor->SetRender2D(true);
  const QImage img = v.viewer.Render();
  int red = 0, fill = 0;
  for (int y = 90; y < 110; ++y)
    for (int x = 60; x < 140; ++x) {
      const QRgb c = img.pixel(x, y);
      red += IsRed(c);
      fill += qRed(c) == 0xF2;
    }
  EXPECT_NEAR(red, 1600 / 8, 30);
  EXPECT_EQ(red + fill, 1600);
}

TEST(BuildingRender, RoomFloorFollowsItsOutline) {
  PlanView v;
  // An L of walls; the room is drawn solid red in plan display.
  const TAffineVector p[] = {{-4, 0, 4}, {4, 0, 4}, {4, 0, 0}, {0, 0, 0}, {0, 0, -4}, {-4, 0, -4}};
  for (int i = 0; i < 6; ++i) v.floor->AddWall(p[i], p[(i + 1) % 6]);
  TGLRoom* r = v.floor->AddRoom({0, 1, 2, 3, 4, 5});
  r->patternindex = 0;
  r->Material.FrontProperties.Diffuse = r->Material.BackProperties.Diffuse = {1, 0, 0, 1};
  r->Material.FrontProperties.Ambient = r->Material.BackProperties.Ambient = {1, 0, 0, 1};
  for (auto* w : v.floor->Walls()) w->Visible = false;
  const QImage img = v.viewer.Render();
  EXPECT_TRUE(IsRed(img.pixel(PlanView::At(-2, 2)))) << std::hex << img.pixel(PlanView::At(-2, 2));
  EXPECT_TRUE(IsRed(img.pixel(PlanView::At(-2, -2))));
  EXPECT_TRUE(IsWhite(img.pixel(PlanView::At(2, -2)))) << "the notch of the L";
}

// The plans of a floor's walls are drawn together in a few passes; the
// picture is the one of each wall drawn by itself: patterns, a highlighted
// wall, a marked start, a T-junction and a hidden wall left out.
TEST(BuildingRender, WallPlansDrawnTogetherLookAsDrawnOneByOne) {
  const auto build = [](TGLFloor& f) {
    f.RenderHelpers = false;
    // Two rooms: the partition meets the outer walls in T-junctions.
    const TAffineVector p[] = {{-4, 0, 3}, {0, 0, 3}, {4, 0, 3}, {4, 0, -3}, {0, 0, -3}, {-4, 0, -3}};
    for (int i = 0; i < 6; ++i) f.AddWall(p[i], p[(i + 1) % 6])->SetThickness(0.4f);
    f.AddWall(p[1], p[4])->SetThickness(0.2f);
    for (int i = 0; i < f.NodeList.Count(); ++i) f.UpdateNodeJoints(i, true);
    f.SetRender2D(true);
    const auto walls = f.Walls();
    walls[0]->patternindex = 2;
    walls[1]->patternindex = 0;
    walls[1]->PatternColor = {0, 0, 1, 1};
    walls[3]->patternindex = 6;
    walls[6]->PlanDrawing->Diffuse = {0.7f, 0.6f, 0.6f, 1};
    walls[6]->MarkStart = true;
    walls[2]->PlanDrawing->Visible = false;
  };
  PlanView together;
  build(*together.floor);
  const QImage a = together.viewer.Render();
  // The same walls drawn one by one: a floor outside the scene, each wall
  // rendered on its own.
  PlanView alone;
  alone.floor->Visible = false;
  TGLFloor loose;
  build(loose);
  auto* hook = alone.scene.Objects().AddNewChild<TGLDirectOpenGL>();
  hook->OnRender = [&](TGLRenderContext& c) {
    for (TGLWall* w : loose.Walls())
      if (w->PlanDrawing->Visible) {
        glPushMatrix();
        const TMatrix m = w->PlanDrawing->LocalMatrix();
        glMultMatrixf(&m[0][0]);
        c.RenderObject(*w->PlanDrawing);
        glPopMatrix();
      }
  };
  const QImage b = alone.viewer.Render();
  int differ = 0, drawn = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      differ += a.pixel(x, y) != b.pixel(x, y);
      drawn += !IsWhite(b.pixel(x, y));
    }
  EXPECT_GT(drawn, 2000);
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(IsWhite(a.pixel(PlanView::At(4, 0)))) << "the hidden wall";
}

// Door and window symbols of a floor are drawn together as well: the
// picture is the one of each symbol drawn by itself, also for a swapped
// door and an element raised to a sill.
TEST(BuildingRender, ElementSymbolsDrawnTogetherLookAsDrawnOneByOne) {
  const auto build = [](TGLFloor& f) {
    f.RenderHelpers = false;
    // Walls apart from each other: only the symbols meet.
    for (float z : {-3.0f, 0.0f, 3.0f}) f.AddWall({-3, 0, z}, {3, 0, z})->SetThickness(0.4f);
    for (int i = 0; i < f.NodeList.Count(); ++i) f.UpdateNodeJoints(i, true);
    const auto walls = f.Walls();
    auto* door = PlanView::CentredElement(walls[0], weDoor, 1);
    door->SetBruestung(0);
    PlanView::CentredElement(walls[1], weWindow, 1.5f)->SetBruestung(0.9f);
    auto* swapped = PlanView::CentredElement(walls[2], weDoor, 1);
    swapped->SetBruestung(0);
    swapped->SetAnschlagWechseln(true);
    f.SetRender2D(true);
  };
  PlanView together;
  build(*together.floor);
  const QImage a = together.viewer.Render();
  PlanView alone;
  alone.floor->Visible = false;
  TGLFloor loose;
  build(loose);
  auto* hook = alone.scene.Objects().AddNewChild<TGLDirectOpenGL>();
  hook->OnRender = [&](TGLRenderContext& c) {
    for (TGLWall* w : loose.Walls()) {
      // The plan by itself, then each symbol in its own frame.
      const TMatrix pm = w->PlanDrawing->LocalMatrix();
      glPushMatrix();
      glMultMatrixf(&pm[0][0]);
      c.RenderObject(*w->PlanDrawing);
      glPopMatrix();
      for (TGLWallElementBase* b : w->Elements()) {
        auto* e = dynamic_cast<TGLWallElement*>(b);
        TMatrix m = e->WallElement2D->LocalMatrix();
        for (const TGLBaseSceneObject* q = e->WallElement2D->Parent(); q != &loose; q = q->Parent()) m = MatrixMultiply(m, q->LocalMatrix());
        glPushMatrix();
        glMultMatrixf(&m[0][0]);
        c.RenderObject(*e->WallElement2D);
        glPopMatrix();
      }
    }
  };
  const QImage b = alone.viewer.Render();
  const TPictureDiff d = Compare(a, b);
  EXPECT_GT(d.Dark, 300);
  EXPECT_EQ(d.Differ, 0);
}

// While a node is dragged a picture writes again only the plans of the
// walls whose shape the move changed (the walls at the node and the
// neighbours whose mitred corners follow), keeping the others from the
// picture before; the picture is the one drawn from scratch. A table over
// the kinds of node: a wall's free end, a T-junction, a node between walls
// with windows and a room's corner.
TEST(BuildingRender, DraggedNodeRedrawsOnlyItsWallsAsAWholeRebuildWould) {
  const auto build = [](TGLFloor& f) {
    // Two rooms side by side: the partition meets the outer walls in
    // T-junctions; a stub sticks out of the top right corner.
    const TAffineVector p[] = {{-4, 0, 3}, {0, 0, 3}, {4, 0, 3}, {4, 0, -3}, {0, 0, -3}, {-4, 0, -3}};
    for (int i = 0; i < 6; ++i) f.AddWall(p[i], p[(i + 1) % 6])->SetThickness(0.4f);
    f.AddWall(p[1], p[4])->SetThickness(0.2f);
    f.AddWall(p[2], {6, 0, 3})->SetThickness(0.2f);
    for (int i = 0; i < f.NodeList.Count(); ++i) f.UpdateNodeJoints(i, true);
    const auto walls = f.Walls();
    PlanView::CentredElement(walls[3], weWindow, 1.5f);
    PlanView::CentredElement(walls[4], weWindow, 1.5f);
    walls[0]->patternindex = 6;
    walls[4]->PatternColor = {0, 0, 1, 1};
    f.AddRoom({0, 1, 4, 5});
    f.SetRender2D(true);
  };
  const auto nodeAt = [](const TGLFloor& f, float x, float z) {
    for (int i = 0; i < f.NodeList.Count(); ++i)
      if (f.NodeList[i][0] == x && f.NodeList[i][2] == z) return i;
    return -1;
  };
  const struct {
    const char* kind;
    float x, z;  // the node
    float dx, dz;  // each drag step
    int walls;  // written again in each step
  } cases[] = {
      {"free end", 6, 3, 0.1f, 0.15f, 2},
      {"T-junction", 0, 3, 0.15f, -0.1f, 7},
      {"between windows", 0, -3, -0.1f, 0.1f, 7},
      {"room corner", -4, -3, 0.1f, 0.2f, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    PlanView v;
    v.floor->RenderHelpers = true;
    build(*v.floor);
    const int node = nodeAt(*v.floor, c.x, c.z);
    ASSERT_GE(node, 0);
    v.viewer.Render();
    EXPECT_TRUE(LastWallPlanDraw(*v.floor).Whole);
    QImage kept;
    for (int step = 1; step <= 3; ++step) {
      TAffineVector q = v.floor->NodeList[node];
      q[0] += c.dx, q[2] += c.dz;
      v.floor->NodeList.SetPoint(node, q);
      kept = v.viewer.Render();
      const TPlanDrawCounts drawn = LastWallPlanDraw(*v.floor);
      EXPECT_FALSE(drawn.Whole) << step;
      EXPECT_EQ(drawn.Walls, c.walls) << step;
    }
    ForgetKeptWallPlans();
    const QImage whole = v.viewer.Render();
    EXPECT_TRUE(LastWallPlanDraw(*v.floor).Whole);
    const TPictureDiff d = Compare(kept, whole);
    EXPECT_GT(d.Dark, 300);
    EXPECT_EQ(d.Differ, 0);
  }
}

// A change that makes a wall take more or fewer vertices (another
// pattern, a mitre given up, a wall taken away) makes the next picture
// write all plans, again as a build from scratch draws them.
TEST(BuildingRender, KeptWallPlansRebuiltWhenAWallChangesItsLayout) {
  PlanView v;
  v.floor->AddWall({-3, 0, 0}, {0, 0, 0});
  TGLWall* b = v.floor->AddWall({0, 0, 0}, {0, 0, -3});
  TGLWall* c = v.floor->AddWall({3, 0, 2}, {3, 0, -2});
  for (int i = 0; i < v.floor->NodeList.Count(); ++i) v.floor->UpdateNodeJoints(i, true);
  v.floor->SetRender2D(true);
  v.viewer.Render();
  const struct {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"another pattern", [&] { b->patternindex = 0; }},
      {"a wall taken away", [&] { v.floor->RemoveWall(c); }},
      // The corner pulled straight: the two walls no longer mitre.
      {"a mitre given up", [&] { v.floor->NodeList.SetPoint(2, {3, 0, 0}); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.change);
    k.apply();
    const QImage kept = v.viewer.Render();
    EXPECT_TRUE(LastWallPlanDraw(*v.floor).Whole);
    ForgetKeptWallPlans();
    EXPECT_EQ(kept, v.viewer.Render());
  }
}

// In 3D display under a light from above: the room's floor shows in its
// 3D colour and the tops of the walls are lit, not black.
TEST(BuildingRender, LitStoreyShowsRoomFloorsAndWallTops) {
  PlanView v;
  auto* light = v.camera->AddNewChild<TGLLightSource>();
  light->LightStyle = TLightStyle::lsOmni;
  const TAffineVector p[] = {{-4, 0, 4}, {4, 0, 4}, {4, 0, -4}, {-4, 0, -4}};
  for (int i = 0; i < 4; ++i) v.floor->AddWall(p[i], p[(i + 1) % 4])->SetThickness(0.5f);
  for (int i = 0; i < 4; ++i) v.floor->UpdateNodeJoints(i, true);
  TGLRoom* r = v.floor->AddRoom({0, 1, 2, 3});
  r->Material3D.FrontProperties.Diffuse = r->Material3D.BackProperties.Diffuse = {1, 0, 0, 1};
  v.floor->SetRender2D(false);
  v.floor->RebuildWalls();
  const QImage img = v.viewer.Render();
  const QRgb floor = img.pixel(PlanView::At(1, 1));
  EXPECT_GT(qRed(floor), 100) << std::hex << floor;
  EXPECT_LT(qGreen(floor), 60) << std::hex << floor;
  const QRgb top = img.pixel(PlanView::At(0, 4));
  EXPECT_GT(qGray(top), 100) << std::hex << top;
}

// Any dark pixel within a pixel of the point.
bool DarkNear(const QImage& img, QPoint p) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QRgb c = img.pixel(p.x() + dx, p.y() + dy);
      if (qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80) return true;
    }
  return false;
}

TEST(BuildingRender, DoorSymbolFillsTheOpeningAndSwingsToItsSide) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    PlanView v;
    TGLWallElement* e = PlanView::CentredElement(v.Wall(3, 0.5f), weDoor, 2);
    e->SetBruestung(0);
    e->SetAnschlagWechseln(swapped);
    e->WallElement2D->Diffuse = {1, 0, 0, 1};
    v.floor->SetRender2D(true);
    const QImage img = v.viewer.Render();
    EXPECT_TRUE(IsRed(img.pixel(PlanView::At(0.3f, 0.1f)))) << std::hex << img.pixel(PlanView::At(0.3f, 0.1f));
    // The leaf stands at the hinge side, on the second face (-z).
    const float leafX = swapped ? 1 : -1;
    EXPECT_TRUE(DarkNear(img, PlanView::At(leafX, -1.5f)));
    EXPECT_FALSE(DarkNear(img, PlanView::At(-leafX, -1.5f)));
  }
}

TEST(BuildingRender, DimensionLineWithArrows) {
  PlanView v;
  auto* d = static_cast<TGLDimensionLine*>(v.floor->Dimensions->AddChild(std::make_unique<TGLDimensionLine>(v.floor, nullptr)));
  d->SetMode(dmHorizontal);
  d->SetDistance(-1);
  d->V1 = {-3, 0, 0}, d->V2 = {3, 0, 0};
  d->Diffuse = {1, 0, 0, 1};
  const QImage img = v.viewer.Render();
  // The line at z = -1 from x = -3 to 3; nothing at the measured points' row.
  int red = 0;
  for (int x = 45; x <= 155; ++x) red += IsRed(img.pixel(x, PlanView::At(0, -1).y())) || IsRed(img.pixel(x, PlanView::At(0, -1).y() + 1));
  EXPECT_GT(red, 100);
  EXPECT_TRUE(IsWhite(img.pixel(PlanView::At(0, 0.5f))));
  d->V2 = d->V1;
  const QImage none = v.viewer.Render();
  EXPECT_TRUE(IsWhite(none.pixel(PlanView::At(0, -1))));
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

const QRgb Navy = qRgb(0, 0, 0x80), AngleGreen = qRgb(0x70, 0xBB, 0x70), Red = qRgb(255, 0, 0);

// 100 pixels a metre: the plan's texts are 0.12 m (12 pixels) a line.
TEST(BuildingRender, WallLengthsStandOutsideBothFaces) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    PlanView v(100);
    v.Wall(0.8f, 0.2f)->ShowLengths = show;
    v.floor->SetRender2D(true);
    const QImage img = v.viewer.Render();
    // Each face's length stands on its face line, outside the wall.
    const int above = v.Count(img, -0.3f, -0.25f, 0.3f, -0.1f, Navy), below = v.Count(img, -0.3f, 0.1f, 0.3f, 0.25f, Navy);
    const int inside = v.Count(img, -0.3f, -0.08f, 0.3f, 0.08f, Navy), far = v.Count(img, 0.45f, -0.25f, 1, 0.25f, Navy);
    EXPECT_EQ(above > 20, show) << above;
    EXPECT_EQ(below > 20, show) << below;
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(far, 0);
  }
}

TEST(BuildingRender, NodeAnglesWrittenOnTheirBisectors) {
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked);
    PlanView v(100);
    v.floor->RenderHelpers = true;
    v.floor->AddWall({0, 0, 0}, {1, 0, 0});
    v.floor->AddWall({0, 0, 0}, {0, 0, -1});
    if (marked) v.floor->MarkAnglesAround(0);
    const QImage img = v.viewer.Render();
    // 90° between the walls at 45°, 270° around the other way at 225°.
    const float q = 0.4f * std::sqrt(0.5f);
    const int ninety = v.Count(img, q - 0.1f, -q - 0.06f, q + 0.1f, -q + 0.06f, AngleGreen);
    const int rest = v.Count(img, -q - 0.12f, q - 0.06f, -q + 0.12f, q + 0.06f, AngleGreen);
    EXPECT_EQ(ninety > 15, marked) << ninety;
    EXPECT_EQ(rest > 15, marked) << rest;
    // Nothing of the texts off the bisectors (the circle passes at 0.6).
    EXPECT_EQ(v.Count(img, -q - 0.1f, -q - 0.06f, -q + 0.1f, -q + 0.06f, AngleGreen), 0);
  }
}

TEST(BuildingRender, WallElementDistancesInTheGaps) {
  struct {
    bool swapped, show;
  } cases[] = {{false, true}, {true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.swapped << c.show);
    PlanView v(100);
    TGLWallElement* e = PlanView::CentredElement(v.Wall(0.9f, 0.3f), weWindow, 0.6f);  // gaps of 0.6 m
    e->SetAnschlagWechseln(c.swapped);
    e->ShowText = c.show;
    v.floor->SetRender2D(true);
    const QImage img = v.viewer.Render();
    for (float x : {-0.6f, 0.6f})
      for (float z : {-0.15f, 0.15f}) {
        SCOPED_TRACE(testing::Message() << x << " " << z);
        const int n = v.Count(img, x - 0.15f, z - 0.15f, x + 0.15f, z + 0.15f, Navy);
        EXPECT_EQ(n > 15, c.show) << n;
      }
    EXPECT_EQ(v.Count(img, -0.28f, -0.3f, 0.28f, 0.3f, Navy), 0) << "nothing over the element";
  }
}

TGLDimensionLine* AddDimension(PlanView& v, int Mode, float Distance, TAffineVector P1, TAffineVector P2) {
  auto* d = static_cast<TGLDimensionLine*>(v.floor->Dimensions->AddChild(std::make_unique<TGLDimensionLine>(v.floor, nullptr)));
  d->SetMode(Mode);
  d->SetDistance(Distance);
  d->V1 = P1, d->V2 = P2;
  d->Diffuse = {1, 0, 0, 1};
  return d;
}

TEST(BuildingRender, DimensionTextBesideItsLineAwayFromThePoints) {
  // The line at z = d (horizontal) or x = d (vertical); the text on the
  // far side of it, the band on the near side left clear.
  struct {
    int mode;
    float d;
    float x0, z0, x1, z1;  // where the text stands
    float nx0, nz0, nx1, nz1;  // between the line and the points
  } cases[] = {
      {dmHorizontal, -0.4f, -0.2f, -0.55f, 0.2f, -0.42f, -0.2f, -0.38f, 0.2f, -0.1f},
      {dmHorizontal, 0.4f, -0.2f, 0.42f, 0.2f, 0.55f, -0.2f, 0.1f, 0.2f, 0.38f},
      {dmVertical, 0.4f, 0.42f, -0.2f, 0.55f, 0.2f, 0.1f, -0.2f, 0.38f, 0.2f},
      {dmVertical, -0.4f, -0.55f, -0.2f, -0.42f, 0.2f, -0.38f, -0.2f, -0.1f, 0.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.d);
    PlanView v(100);
    const bool h = c.mode == dmHorizontal;
    AddDimension(v, c.mode, c.d, h ? TAffineVector{-0.7f, 0, 0} : TAffineVector{0, 0, -0.7f},
                 h ? TAffineVector{0.7f, 0, 0} : TAffineVector{0, 0, 0.7f});
    const QImage img = v.viewer.Render();
    const int text = v.Count(img, c.x0, c.z0, c.x1, c.z1, Red);
    EXPECT_GT(text, 30);
    EXPECT_EQ(v.Count(img, c.nx0, c.nz0, c.nx1, c.nz1, Red), 0);
  }
}

TEST(BuildingRender, DiagonalDimensionTextNeverUpsideDown) {
  // The same line from both ends: read from its other end the text is
  // turned over, so both draw the same picture.
  PlanView a(100), b(100);
  AddDimension(a, dmDiagonal, -0.3f, {-0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
  TGLDimensionLine* over = AddDimension(b, dmDiagonal, 0.3f, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f});
  ASSERT_TRUE(over->Geometry().UpsideDown);
  const QImage ia = a.viewer.Render(), ib = b.viewer.Render();
  int textA = 0, differ = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool ra = PlanView::Tinted(ia.pixel(x, y), Red), rb = PlanView::Tinted(ib.pixel(x, y), Red);
      textA += ra;
      differ += ra != rb;
    }
  EXPECT_GT(textA, 150);
  EXPECT_LT(differ, textA / 10) << textA;
  // The text stands beyond the line (x + z = -0.42), away from the
  // points; the line's own pixels lie between the two bands.
  int far = 0, near = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const float fx = static_cast<float>(x - 100) / 100, fz = static_cast<float>(y - 100) / 100;
      if (std::fabs(fx - fz) > 0.25f || !PlanView::Tinted(ia.pixel(x, y), Red)) continue;
      far += fx + fz < -0.45f;
      near += fx + fz > -0.39f;
    }
  EXPECT_GT(far, 30);
  EXPECT_EQ(near, 0);
}

}  // namespace
}  // namespace kelmoria
