// What the planner hands to other programs: meshes into the 3DS model,
// ODB names split for the graphics import, the photo's scene file.
#include <gtest/gtest.h>

#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MeshUtils.h"
#include "ODBNames.h"
#include "POVRayScene.h"
#include "qvoException.h"

namespace kelmoria {
namespace {

using namespace gl;

TEST(AddFreeFormTo3DS, OneObjectAndOneMaterialPerMesh) {
  TGLDummyCube parent;
  parent.SetPosition(1, 2, 3);
  auto* ff = parent.AddNewChild<TGLFreeForm>();
  BuildBoxMesh(*ff, {0, 0, 0}, {1, 1, 1}, false);
  TGLMaterial red;
  red.FrontProperties.Diffuse = {1, 0, 0, 0.25f};
  TMatrix shift = IdentityMatrix();
  shift[3] = {10, 0, 0, 1};  // row-vector translation

  Model_3DS model;
  model.Materials.emplace_back();  // one already there
  AddFreeFormTo3DS(ff, red, shift, model);
  ASSERT_EQ(model.Materials.size(), 2u);
  ASSERT_EQ(model.Objects.size(), 1u);
  const Material_3DS& m = model.Materials[1];
  EXPECT_EQ(m.Name, "Mat1");
  EXPECT_EQ(m.Diffuse[0], 255);
  EXPECT_EQ(m.Diffuse[1], 0);
  EXPECT_EQ(m.Transparency, 75);
  const Object_3DS& o = model.Objects[0];
  EXPECT_EQ(o.Name.rfind("obj_", 0), 0u);
  EXPECT_EQ(o.Faces.size(), 12u);
  EXPECT_EQ(o.Vertices.size(), ff->MeshObjects[0]->Vertices.size());
  EXPECT_EQ(model.TotalFaces, 12);
  ASSERT_EQ(o.MaterialGroups.size(), 1u);
  EXPECT_EQ(o.MaterialGroups[0].MaterialIndex, 1);
  EXPECT_EQ(o.MaterialGroups[0].Faces.size(), 12u);
  for (const auto& f : o.Faces) EXPECT_EQ(f.Material, 1);
  // (x, y, z) of the scene is written as (x, -z, y): the parent's
  // position (1, 2, 3) and the shift of 10 in x show in every vertex.
  const TAffineVector v = ff->MeshObjects[0]->Vertices[0];
  EXPECT_FLOAT_EQ(o.Vertices[0][0], v[0] + 11);
  EXPECT_FLOAT_EQ(o.Vertices[0][1], -(v[2] + 3));
  EXPECT_FLOAT_EQ(o.Vertices[0][2], v[1] + 2);
  EXPECT_EQ(o.LocalAxes, (std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}));

  // The object counter runs on with every export (the first object's name
  // kept: the list may move as it grows).
  const std::string first = o.Name;
  AddFreeFormTo3DS(ff, red, IdentityMatrix(), model);
  EXPECT_NE(model.Objects[1].Name, first);

  // Nothing for no free form; a free form without mesh changes nothing.
  AddFreeFormTo3DS(nullptr, red, IdentityMatrix(), model);
  TGLFreeForm empty;
  EXPECT_THROW(AddFreeFormTo3DS(&empty, red, IdentityMatrix(), model), Tqvo_exception);
  EXPECT_EQ(model.Objects.size(), 2u);
  EXPECT_EQ(model.Materials.size(), 3u);
}

TEST(SplitODBName, Pieces) {
  struct TCase {
    const char* Name;
    const char *P1, *P2, *P3;
  };
  const TCase cases[] = {
      {"a:b:c", "A", "B", "C"},
      {"x::y", "", "X", "Y"},  // empty pieces are dropped
      {"m:s:a:v", "M", "S", "A:V"},
      {"m:s:a:v:w", "M", "S", "A:W"},  // pieces between the third and the last go
      {"", "", "", ""},
      {":nur:", "", "", "NUR"},
      {"ser:'a:b':teil", "SER", "'A:B'", "TEIL"},  // quoted colons do not cut
      {"s:\"x:y\"", "", "S", "\"X:Y\""},
      {"büro:ä", "", "BÜRO", "Ä"},
      {"holz", "", "", "HOLZ"},  // one piece is the last part
      {"egr::aci::aci5", "EGR", "ACI", "ACI5"},
  };
  for (const auto& c : cases) {
    std::string p1 = "alt", p2 = "alt", p3 = "alt";
    SplitODBName(c.Name, p1, p2, p3);
    EXPECT_EQ(p1, c.P1) << c.Name;
    EXPECT_EQ(p2, c.P2) << c.Name;
    EXPECT_EQ(p3, c.P3) << c.Name;
  }
}

TEST(POVRayScene, DeclaresTheUsedBlocksBeforeThePlacedObjects) {
  TGLSceneManager m(false, nullptr, nullptr);
  TGLBlock* used = m.BlockPool->AddBlock("Platte", "1");
  used->AddNewChild<TGLCubeEx>();
  TGLBlock* unused = m.BlockPool->AddBlock("Unbenutzt", "1");
  unused->AddNewChild<TGLCubeEx>();
  auto* graphic = static_cast<TGLObjectContainer*>(m.Sceneqvo->AddChild(std::make_unique<TGLObjectContainer>(&m)));
  graphic->AddNewChild<TGLMaterialProxyObject>(&m)->SetMasterObject(used);

  const auto lines = ExportPOVRayScene(m, {true, 70});
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  // Proxies name the block by its component name.
  const auto declared = at("#declare " + used->Name + " = union");
  EXPECT_LT(declared, static_cast<long>(lines.size()));
  EXPECT_EQ(at("#declare " + unused->Name + " = union"), static_cast<long>(lines.size()));
  EXPECT_LT(declared, at("\t" + used->Name));
  EXPECT_LT(at("\t\tcount 70"), static_cast<long>(lines.size()));
}

}  // namespace
}  // namespace kelmoria
