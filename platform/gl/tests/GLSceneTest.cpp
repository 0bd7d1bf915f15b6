/*
 * Checks the scene graph through its public calls: angles and axes, matrix composition, child
 * ownership, subtree bounds and material lookup by name. Most tests build a small tree under a
 * scene's root and compare with values worked out by hand, within a tolerance. The test of setting
 * up and direction together instead compares bit for bit, over awkward and random vectors, against
 * separate calls and against formulas written out in the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "GLObjects.h"

namespace kelmoria::gl {
namespace {

// The tolerance is absolute and per component; in float, a quarter turn need not land exactly on
// an axis.
void ExpectNear(const TAffineVector& a, const TAffineVector& b) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "component " << i;
}

TEST(GLScene, PitchBy90MapsPlanToWorldAxes) {
  // Plan coordinates (x, y, z up) below a holder pitched by 90 degrees
  // land in the world as (x, z, -y).
  TGLScene scene;
  auto* holder = scene.Objects().AddNewChild<TGLDummyCube>();
  holder->SetPitchAngle(90);
  auto* obj = holder->AddNewChild<TGLCube>();
  obj->SetPosition(1, 2, 3);
  ExpectNear(obj->AbsolutePosition(), {1, 3, -2});
  EXPECT_FLOAT_EQ(holder->PitchAngle(), 90);
}

TEST(GLScene, AnglesTurnByTheDifferenceAndNormalise) {
  TGLBaseSceneObject o;
  o.SetTurnAngle(90);
  ExpectNear(o.Direction(), {1, 0, 0});
  o.SetTurnAngle(180);  // another 90
  ExpectNear(o.Direction(), {0, 0, -1});
  // From the kept 180 the difference is -270, which turns like +90: (0, 0, -1) goes to (-1, 0, 0),
  // and the angle is kept as 270.
  o.SetTurnAngle(-90);
  EXPECT_FLOAT_EQ(o.TurnAngle(), 270);
  ExpectNear(o.Direction(), {-1, 0, 0});
  // The kept angles alone do not turn the object.
  o.SetRotation({10, 20, 30});
  ExpectNear(o.Direction(), {-1, 0, 0});
  o.ResetRotations();
  ExpectNear(o.Direction(), ZVector);
  ExpectNear(o.Up(), YVector);
}

TEST(GLScene, UpAndDirectionStayPerpendicularUnitVectors) {
  TGLBaseSceneObject o;
  // This up is opposite to the starting direction (0, 0, 1), so a new direction has to be found;
  // only its being perpendicular is checked.
  o.SetUp({0, 0, -2});
  ExpectNear(o.Up(), {0, 0, -1});
  EXPECT_NEAR(VectorDotProduct(o.Up(), o.Direction()), 0, 1e-6f);
  o.SetDirection({0, -3, 0});
  ExpectNear(o.Direction(), {0, -1, 0});
  ExpectNear(o.Up(), {0, 0, -1});
  o.SetDirection({0, 0, 0});  // ignored
  ExpectNear(o.Direction(), {0, -1, 0});
}

TEST(GLScene, UpAndDirectionTogetherAsOneAfterTheOther) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<TAffineVector> odd{{0, 0, 0},     {0, 1, 0},    {0, 0, 1},       {0, 0, -1},     {1e-7f, 0, 0},
                                 {0, 2e-6f, 0}, {0, 0, 1e-6f}, {0, -1, 0},     {1, 0, 0},      {3, 4, 0},
                                 {1e-30f, 0, 0}, {1e30f, 1e30f, 0}, {nan, 0, 0}, {inf, 0, 0},    {0, 1, 1e-7f},
                                 {-4.371139e-8f, 1, 0}, {0.7071068f, 0, 0.7071068f}};
  // The fixed seed makes a failing index reproducible with the same standard library.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> component(-2, 2);
  for (int i = 0; i < 2000; ++i) odd.push_back({component(random), component(random), component(random)});
  // Comparing bytes tells 0 from -0 and lets a NaN match an identical NaN, neither of which ==
  // would do.
  const auto same = [](const TAffineVector& a, const TAffineVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // From the axes and from objects turned before.
  for (std::size_t s = 0; s < odd.size(); s += 97) {
    const auto start = [&](TGLBaseSceneObject& o) {
      // Start 0 keeps the default axes; start 97 takes vector 97 as up and vector 679 as
      // direction.
      if (s) o.SetUp(odd[s]), o.SetDirection(odd[(s * 7) % odd.size()]);
    };
    // The first 17 vectors are all paired; the 2000 random ones are sampled in steps of 13 and 11,
    // giving about 34,000 pairs per start.
    for (std::size_t u = 0; u < odd.size(); u += u < 17 ? 1 : 13)
      for (std::size_t d = 0; d < odd.size(); d += d < 17 ? 1 : 11) {
        TGLBaseSceneObject apart, together;
        start(apart), start(together);
        apart.SetUp(odd[u]), apart.SetDirection(odd[d]);
        together.SetUpAndDirection(odd[u], odd[d]);
        ASSERT_TRUE(same(apart.Up(), together.Up()) && same(apart.Direction(), together.Direction()))
            << "up " << u << ", direction " << d << ", start " << s;
        // The direction set as the plain formulas give it.
        TGLBaseSceneObject direct;
        start(direct);
        // The old up must be read before SetDirection replaces it.
        const TAffineVector up = direct.Up(), n = VectorNormalize(odd[d]);
        direct.SetDirection(odd[d]);
        // Zero and NaN lengths fail this test. So does {1e30, 1e30, 0}: its squared length
        // overflows to infinity and normalising scales it to zero. {1e-7, 0, 0} passes, since it
        // normalises to length 1.
        if (VectorLength(n) >= 1e-6f) {
          TAffineVector right = VectorCrossProduct(up, n);
          // With up parallel to n the cross product vanishes, so a helper axis stands in: X, or Y
          // when n lies mostly along X. For n = (1, 0, 0) right becomes (0, 0, 1) and up (0, -1,
          // 0).
          if (VectorLength(right) < 1e-6f)
            right = VectorNormalize(VectorCrossProduct(n, std::fabs(n[0]) < 0.9f ? XVector : YVector));
          const TAffineVector wantUp = VectorNormalize(VectorCrossProduct(n, VectorNormalize(right)));
          ASSERT_TRUE(same(direct.Direction(), n) && same(direct.Up(), wantUp)) << "direction " << d << ", start " << s;
        }
      }
  }
}

TEST(GLScene, MatricesComposeScaleRotationAndPosition) {
  TGLScene scene;
  auto* parent = scene.Objects().AddNewChild<TGLDummyCube>();
  parent->SetPosition(10, 0, 0);
  parent->SetScale({2, 2, 2});
  auto* child = parent->AddNewChild<TGLDummyCube>();
  child->SetPosition(1, 1, 1);
  child->SetTurnAngle(90);
  // The parent scales the child's position before moving it: 1 * 2 + 10 = 12 in x.
  ExpectNear(child->AbsolutePosition(), {12, 2, 2});
  // After the turn the child's z axis points along x, and the parent doubles it: 12 + 2 = 14.
  ExpectNear(VectorTransform({0, 0, 1}, child->AbsoluteMatrix()), {14, 2, 2});

  TGLBaseSceneObject copy;
  copy.SetLocalMatrix(child->LocalMatrix());
  ExpectNear(copy.Position(), child->Position());
  ExpectNear(copy.Direction(), child->Direction());
  const TMatrix inv = MatrixInvert(child->AbsoluteMatrix());
  // The identity returned for a singular matrix would leave (12, 2, 2) here and fail.
  ExpectNear(VectorTransform(child->AbsolutePosition(), inv), {0, 0, 0});
}

TEST(GLScene, ChildrenAreOwnedAndMovable) {
  TGLScene scene;
  auto& root = scene.Objects();
  auto* a = root.AddNewChild<TGLDummyCube>();
  a->Name = "a";
  auto* b = root.AddNewChild<TGLDummyCube>();
  b->Name = "b";
  auto* leaf = a->AddNewChild<TGLPlane>();
  leaf->Name = "leaf";
  EXPECT_EQ(root.FindChild("leaf"), leaf);
  // The leaf is a grandchild of the root, so a search limited to own children misses it.
  EXPECT_EQ(root.FindChild("leaf", true), nullptr);
  EXPECT_EQ(leaf->Scene(), &scene);
  leaf->MoveTo(b);
  EXPECT_EQ(leaf->Parent(), b);
  EXPECT_EQ(a->Count(), 0);
  // The result owns the leaf from here on; holding it keeps the pointer valid for the second
  // Remove, which finds no such child.
  auto detached = b->Remove(leaf);
  EXPECT_EQ(detached->Scene(), nullptr);
  EXPECT_EQ(b->Remove(leaf), nullptr);
  EXPECT_EQ(b->Index(), 1);
}

TEST(GLScene, SubtreeBoundsInAnAncestorsFrame) {
  TGLScene scene;
  auto* holder = scene.Objects().AddNewChild<TGLDummyCube>();
  holder->SetPitchAngle(90);
  auto* cube = holder->AddNewChild<TGLCube>();
  cube->SetPosition(2, 0, 0.5f);
  TAffineVector min, max;
  ASSERT_TRUE(SubtreeBounds(*holder, holder, min, max));
  ExpectNear(min, {1.5f, -0.5f, 0});
  ExpectNear(max, {2.5f, 0.5f, 1});
  ASSERT_TRUE(SubtreeBounds(*holder, &scene.Objects(), min, max));
  // The pitch maps (x, y, z) to (x, z, -y), so z from 0 to 1 becomes the height and y from -0.5 to
  // 0.5 becomes the depth.
  ExpectNear(min, {1.5f, 0, -0.5f});
  EXPECT_FALSE(SubtreeBounds(*scene.Objects().AddNewChild<TGLDummyCube>(), nullptr, min, max));
}

TEST(GLMaterial, LibraryNamesAreExact) {
  TGLMaterialLibrary lib;
  lib.Add("Holz")->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  TGLMaterial m;
  m.MaterialLibrary = &lib;
  m.LibMaterialName = "holz";
  // The names differ in case, so the lookup fails and the material itself is used.
  EXPECT_EQ(&EffectiveMaterial(m), &m);
  m.LibMaterialName = "Holz";
  EXPECT_FLOAT_EQ(EffectiveMaterial(m).FrontProperties.Diffuse[0], 1);
  EXPECT_TRUE(lib.Delete("Holz"));
  // The name is still set in m, but its entry is gone, so m's own values apply again.
  EXPECT_EQ(&EffectiveMaterial(m), &m);
}

}  // namespace
}  // namespace kelmoria::gl
