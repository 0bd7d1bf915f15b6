// The primitives on the plan print: face and edge lists per primitive and
// a few pixels of the drawing (pattern 1 keeps only the lines).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "GLBlockPool.h"
#include "PlanDrawing.h"

namespace kelmoria {
namespace {

using namespace gl;

TEST(PrimitivePlan, FaceAndEdgeListsPerPrimitive) {
  TGLCubeEx cube;
  cube.CubeWidth = 2, cube.CubeHeight = 4, cube.CubeDepth = 6;
  auto s = CubePlanShapes(cube);
  EXPECT_EQ(s.Faces.size(), 6u);
  EXPECT_EQ(s.Edges.size(), 12u);
  for (const auto& e : s.Edges) {
    // each edge runs along one axis over the whole side
    int differing = 0;
    for (std::size_t i = 0; i < 3; ++i) differing += e[0][i] != e[1][i];
    EXPECT_EQ(differing, 1);
  }
  EXPECT_EQ(s.Faces[0][0][2], 3) << "front first";
  cube.Parts = cpTop | cpBottom;
  s = CubePlanShapes(cube);
  EXPECT_EQ(s.Faces.size(), 2u);
  EXPECT_EQ(s.Edges.size(), 12u) << "all edges whatever the parts";

  TGLCylinderEx cyl;
  cyl.Slices = 8, cyl.Height = 2, cyl.BottomRadius = 1, cyl.TopRadius = 0.5f;
  cyl.Alignment = TCylinderAlignment::caBottom;
  s = CylinderPlanShapes(cyl);
  ASSERT_EQ(s.Faces.size(), 2u + 8u);
  EXPECT_EQ(s.Faces[0].size(), 8u);
  EXPECT_FLOAT_EQ(s.Faces[0][0][2], -1) << "centred whatever the alignment";
  EXPECT_FLOAT_EQ(s.Faces[1][2][2], 1);
  EXPECT_FLOAT_EQ(s.Faces[1][0][0], 0.5f);
  EXPECT_EQ(s.Edges.size(), 2u + 8u);
  EXPECT_EQ(s.Edges[0].size(), 9u) << "the rim closes";

  TGLConeEx cone;
  cone.Slices = 6, cone.Height = 2;
  s = ConePlanShapes(cone);
  EXPECT_EQ(s.Faces.size(), 1u + 6u);
  EXPECT_EQ(s.Faces[1].size(), 3u);
  EXPECT_EQ(s.Faces[1][0], (TAffineVector{0, 0, 1}));
  EXPECT_EQ(s.Edges.size(), 1u + 6u);
  EXPECT_EQ(s.Edges[3][1], (TAffineVector{0, 0, 1}));
}

// One metre is one pixel: scale 100000 at screen scale 1.
QImage Draw(const std::function<void(QPainter&)>& f) {
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  PlanPrintSettings = {};
  PlanPrintSettings.Scale = 100000;
  PlanPrintSettings.PaperHeight = 100;
  QPainter p(&img);
  f(p);
  p.end();
  return img;
}

TEST(PrimitivePlan, FilledFacesUnlessPatternOneAndSolidWithoutHatchPrinting) {
  // a cylinder standing on the plan (axis along world -y... seen from above)
  TGLCylinderEx cyl;
  cyl.Slices = 32, cyl.BottomRadius = cyl.TopRadius = 30, cyl.Height = 10, cyl.LineWidth = 2;
  cyl.SetPosition(50, 0, -50);
  cyl.SetPitchAngle(90);
  TGLMaterial red;
  red.FrontProperties.Diffuse = {1, 0, 0, 1};
  const auto centre = [](const QImage& i) { return i.pixel(50, 50); };
  QImage filled = Draw([&](QPainter& p) { DrawCylinder2D(cyl, p, IdentityMatrix(), 0, red); });
  EXPECT_EQ(centre(filled), qRgb(255, 0, 0));
  QImage lines = Draw([&](QPainter& p) { DrawCylinder2D(cyl, p, IdentityMatrix(), 1, red); });
  EXPECT_EQ(centre(lines), qRgb(255, 255, 255)) << "pattern 1: rims and side lines only";
  EXPECT_LT(qRed(lines.pixel(80, 50)) + qRed(lines.pixel(79, 50)) + qRed(lines.pixel(81, 50)), 3 * 255) << "the rim is drawn";

  TGLCubeEx cube;
  cube.CubeWidth = cube.CubeHeight = cube.CubeDepth = 40;
  cube.SetPosition(50, 0, -50);
  bool solidEverywhere = true;
  PlanPrintSettings.PrintHatches = false;
  for (int pattern : {0, 2, 6}) {
    QImage img = Draw([&](QPainter& p) {
      PlanPrintSettings.PrintHatches = false;
      DrawCube2D(cube, p, IdentityMatrix(), pattern, red);
    });
    for (int x = 40; x < 60; ++x) solidEverywhere &= img.pixel(x, 50) == qRgb(255, 0, 0);
  }
  EXPECT_TRUE(solidEverywhere);
  QImage hatched = Draw([&](QPainter& p) { DrawCube2D(cube, p, IdentityMatrix(), 6, red); });
  int white = 0;
  for (int x = 40; x < 60; ++x) white += hatched.pixel(x, 45) == qRgb(255, 255, 255);
  EXPECT_GT(white, 5) << "a cross hatch leaves the background between its lines";
}

// A block draws its surfaces first and its lines over them, whatever the
// child order, placed by the matrix it is given; hidden parts stay out.
TEST(PrimitivePlan, BlockDrawsLinesOverSurfacesAtItsPlace) {
  TGLBlock block;
  auto* line = block.AddNewChild<TGLLinesEx>();
  line->LineColor = {0, 0, 1, 1};
  line->LineWidth = 0.3f;  // 3 pixels
  line->SplineMode = TLineSplineMode::lsmSegments;
  line->AddNodeUnique(TAffineVector{5, 0, -30});
  line->AddNodeUnique(TAffineVector{55, 0, -30});
  auto* cube = block.AddNewChild<TGLCubeEx>();
  cube->CubeWidth = cube->CubeHeight = cube->CubeDepth = 20;
  cube->SetPosition(30, 0, -30);
  TGLMaterial red;
  red.FrontProperties.Diffuse = {1, 0, 0, 1};
  TGLDummyCube place;
  place.SetPosition(20, 0, -20);

  const auto draw = [&] { return Draw([&](QPainter& p) { block.DrawToCanvas(p, place.AbsoluteMatrix(), red, 0); }); };
  QImage img = draw();
  // the cube moved by the place: from x 40..60, y 40..60
  EXPECT_EQ(img.pixel(50, 44), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(50, 35), qRgb(255, 255, 255));
  EXPECT_EQ(qBlue(img.pixel(50, 50)), 255);
  EXPECT_EQ(qRed(img.pixel(50, 50)), 0) << "the line lies over the cube";

  cube->Visible = false;
  img = draw();
  EXPECT_EQ(img.pixel(50, 44), qRgb(255, 255, 255));
  EXPECT_EQ(qBlue(img.pixel(50, 50)), 255);
  line->Visible = false;
  EXPECT_EQ(draw().pixel(50, 50), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace kelmoria
