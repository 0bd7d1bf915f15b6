// The snap search over a placed graphic's proxy holders and the snap
// candidates of the primitives.
#include <gtest/gtest.h>

#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLObjectGeometry.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLLinesEx.h"

namespace kelmoria {
namespace {

// A graphic with its plan holder and its body holder, as the placed
// graphic keeps them.
class TSnapGraphic : public TGLObjectContainer, public TGraphicProxies {
 public:
  explicit TSnapGraphic(TGLSceneManager* m) : TGLObjectContainer(m) {
    plan_ = static_cast<TGLObjectContainer*>(AddChild(std::make_unique<TGLObjectContainer>(m)));
    body_ = static_cast<TGLObjectContainer*>(AddChild(std::make_unique<TGLObjectContainer>(m)));
  }
  TGLObjectContainer* Proxys2D() const override { return plan_; }
  TGLObjectContainer* Proxys3D() const override { return body_; }

 private:
  TGLObjectContainer* plan_;
  TGLObjectContainer* body_;
};

void ExpectNear(const TAffineVector& a, const TAffineVector& b, const char* what) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << what << " axis " << i;
}

struct SnapFixture : ::testing::Test {
  std::unique_ptr<TGLSceneManager> m;
  std::unique_ptr<TSnapGraphic> g;
  TGLMaterialProxyObject *plan = nullptr, *body = nullptr;
  void SetUp() override {
    m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
    // Plan block: one segment from (0,0,0) to (1,0,0), a node raised to
    // y 0.7 at (0,0.7,1) that lies flat in the plan, and a snap point.
    TGLBlock* outline = m->BlockPool->AddBlock("Umriss", "1");
    auto* l = outline->AddNewChild<TGLLinesEx>();
    l->SplineMode = TLineSplineMode::lsmSegments;
    l->AddNodeUnique(TAffineVector{0, 0, 0});
    l->AddNodeUnique(TAffineVector{1, 0, 0});
    l->AddNodeUnique(TAffineVector{0, 0.7f, 1});
    outline->SnapPoints = {{0.3f, 0, 0.8f}};
    // Body block: a unit cube, placed at (2, 0.5, 0) by its proxy.
    TGLBlock* box = m->BlockPool->AddBlock("Kasten", "1");
    box->AddNewChild<TGLCubeEx>();
    g = std::make_unique<TSnapGraphic>(m.get());
    plan = g->Proxys2D()->AddNewChild<TGLMaterialProxyObject>(m.get());
    plan->SetMasterObject(outline);
    body = g->Proxys3D()->AddNewChild<TGLMaterialProxyObject>(m.get());
    body->SetMasterObject(box);
    body->SetPosition(2, 0.5f, 0);
  }
};

TEST_F(SnapFixture, CornersNodesEdgesAndSnapPoints) {
  struct Case {
    const char* what;
    int tag;
    TAffineVector query;
    TAffineVector expected;
    bool fromPlan;
  };
  const Case cases[] = {
      {"corner", 0, {0.02f, 0, 0.03f}, {0, 0, 0}, true},
      {"edge middle", 0, {0.5f, 0, 0.02f}, {0.5f, 0, 0}, true},
      // The edge point lies within the radius of the corner: the corner wins.
      {"corner before edge", 0, {0.05f, 0, 0.01f}, {0, 0, 0}, true},
      {"raised node lies flat", 0, {0.02f, 0, 0.98f}, {0, 0, 1}, true},
      {"block snap point", 0, {0.31f, 0, 0.79f}, {0.3f, 0, 0.8f}, true},
      // Front view: the body holder, depth cleared.
      {"body corner", 1, {2.45f, 0.98f, 0}, {2.5f, 1, 0}, false},
      {"body edge", 1, {2.5f, 0.5f, 0}, {2.5f, 0.5f, 0}, false},
  };
  for (const Case& k : cases) {
    TGLMaterialProxyObject* proxy = nullptr;
    TAffineVector point{-1, -1, -1};
    FindSnapPoint(k.query, g.get(), proxy, 0.1f, point, k.tag);
    ExpectNear(point, k.expected, k.what);
    EXPECT_EQ(proxy, k.fromPlan ? plan : body) << k.what;
  }
}

TEST_F(SnapFixture, OutsideHiddenAndForeignObjects) {
  // Farther than the radius from the outline and not covered.
  TGLMaterialProxyObject* proxy = body;
  TAffineVector point{1, 2, 3};
  FindSnapPoint({5, 0, 5}, g.get(), proxy, 0.1f, point);
  ExpectNear(point, {9999999, 9999999, 9999999}, "outside");
  EXPECT_EQ(proxy, body);
  // Within the radius of the outline but outside the box still searches.
  proxy = nullptr;
  FindSnapPoint({-0.05f, 0, 0}, g.get(), proxy, 0.1f, point);
  ExpectNear(point, {0, 0, 0}, "near the outline");
  // A hidden holder ends the search; the plan holder serves the top view
  // while it has proxies, else the body holder does.
  g->Proxys2D()->Visible = false;
  proxy = nullptr;
  point = {1, 2, 3};
  FindSnapPoint({0.02f, 0, 0.03f}, g.get(), proxy, 0.1f, point);
  ExpectNear(point, {1, 2, 3}, "hidden");
  EXPECT_EQ(proxy, nullptr);
  g->Proxys2D()->Visible = true;
  g->Proxys2D()->DeleteChildren();
  FindSnapPoint({2.45f, 0, 0.48f}, g.get(), proxy, 0.1f, point);
  ExpectNear(point, {2.5f, 0, 0.5f}, "body in the top view");
  EXPECT_EQ(proxy, body);
  // Anything but a graphic is not searched.
  TGLObjectContainer plain(m.get());
  point = {1, 2, 3};
  FindSnapPoint({0, 0, 0}, &plain, proxy, 0.1f, point);
  ExpectNear(point, {1, 2, 3}, "plain container");
}

TEST(PrimitiveSnap, NearestCandidates) {
  TGLDummyCube proxy;
  proxy.SetPosition(10, 0, 0);
  TGLCubeEx cube;
  TGLConeEx cone;
  cone.Slices = 4;
  TGLCylinderEx cylinder;
  cylinder.Slices = 4;
  cylinder.TopRadius = 0.5f;
  cylinder.BottomRadius = 0.25f;
  TGLSphereEx sphere;
  sphere.Radius = 1;
  sphere.Stacks = 2;
  sphere.Slices = 4;
  struct Case {
    const char* what;
    std::function<bool(TAffineVector&)> call;
    TAffineVector expected;
  };
  const Case cases[] = {
      // On a corner the corner wins, although an edge point lies there too.
      {"cube corner", [&](TAffineVector& r) { return CubeNearestPoint(cube, {10.5f, 0.5f, 0}, proxy, r, 0.1f, 1); }, {10.5f, 0.5f, 0}},
      {"cube edge", [&](TAffineVector& r) { return CubeNearestPoint(cube, {10.5f, 0.1f, 0}, proxy, r, 0.1f, 1); }, {10.5f, 0.1f, 0}},
      {"cube edge near its corner",
       [&](TAffineVector& r) { return CubeNearestPoint(cube, {10.5f, 0.45f, 0}, proxy, r, 0.1f, 1); },
       {10.5f, 0.5f, 0}},
      {"cone apex", [&](TAffineVector& r) { return ConeNearestPoint(cone, {10.1f, 0, 0.45f}, proxy, r, 0); }, {10, 0, 0.5f}},
      {"cone rim", [&](TAffineVector& r) { return ConeNearestPoint(cone, {10.45f, 0, -0.45f}, proxy, r, 0); }, {10.5f, 0, -0.5f}},
      {"cylinder top", [&](TAffineVector& r) { return CylinderNearestPoint(cylinder, {10.45f, 0, 0.5f}, proxy, r, 0); }, {10.5f, 0, 0.5f}},
      {"cylinder bottom",
       [&](TAffineVector& r) { return CylinderNearestPoint(cylinder, {10.2f, 0, -0.45f}, proxy, r, 0); },
       {10.25f, 0, -0.5f}},
      {"sphere", [&](TAffineVector& r) { return SphereNearestPoint(sphere, {10.9f, 0.1f, 0}, proxy, r, 1); }, {11, 0, 0}},
  };
  for (const Case& k : cases) {
    TAffineVector r{-1, -1, -1};
    EXPECT_TRUE(k.call(r)) << k.what;
    ExpectNear(r, k.expected, k.what);
  }
  // A sphere of one stack offers nothing.
  sphere.Stacks = 1;
  TAffineVector r{-1, -1, -1};
  EXPECT_FALSE(SphereNearestPoint(sphere, {0, 0, 0}, proxy, r, 0));
  ExpectNear(r, {-1, -1, -1}, "one stack");
}

}  // namespace
}  // namespace kelmoria
