// Meshes read from block XML with their normals against the winding of
// their triangles: read exactly as stored, the planner's view lights them
// like any other, by pixels of a lit square seen from above.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "GLMemoryViewer.h"
#include "GLXMLObjects.h"
#include "MeshWinding.h"
#include "render/GLSceneDrawers.h"

namespace kelmoria {
namespace {

using namespace gl;

// A unit square in z = 0, wound counter-clockwise seen from +z unless
// turned, every corner with the normal given, through the block XML.
std::unique_ptr<TGLFreeForm> SquareFromXML(bool Clockwise, float NormalZ) {
  TGLFreeForm written;
  TMeshObject& mo = *written.AddMeshObject();
  mo.Vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mo.Normals = {{0, 0, NormalZ}};
  auto& fg = *mo.AddFaceGroup();
  fg.VertexIndices = Clockwise ? std::vector<int>{0, 2, 1, 0, 3, 2} : std::vector<int>{0, 1, 2, 0, 2, 3};
  fg.NormalIndices.assign(6, 0);
  pugi::xml_document doc;
  SaveMeshToXML(doc.append_child("children"), written, false);
  auto read = std::make_unique<TGLFreeForm>();
  LoadMeshFromXML(doc.child("children").child("object"), *read, false);
  return read;
}

TEST(MeshWindingRender, NormalsAgainstTheWindingAreKeptAndLitFromTheirSide) {
  struct Case {
    const char* why;
    bool clockwise;
    float normalZ;
    bool against;
  } cases[] = {
      {"normals with the winding", false, 1, false},
      {"normals against the winding", false, -1, true},
      {"winding and normals both reversed agree", true, -1, false},
  };
  RegisterSceneDrawers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLScene scene;
    auto* camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->CameraStyle = TGLCameraStyle::csOrthogonal;
    camera->SetPosition(0, 0, 10);
    camera->SetDirection({0, 0, -1});
    camera->SetUp({0, 1, 0});
    camera->FocalLength = 50;
    camera->SceneScale = 0.25f;
    auto* light = scene.Objects().AddNewChild<TGLLightSource>();
    light->LightStyle = TLightStyle::lsParallel;
    light->SetPosition(0, 0, 10);
    light->SetDirection({0, 0, -1});
    auto square = SquareFromXML(c.clockwise, c.normalZ);
    ASSERT_EQ(square->MeshObjects.size(), 1u);
    ASSERT_EQ(square->MeshObjects[0]->Normals.size(), 1u);
    EXPECT_EQ(square->MeshObjects[0]->Normals[0][2], c.normalZ) << "as stored";
    EXPECT_EQ(square->MeshObjects[0]->NormalsAgainstWinding, c.against);
    square->Material.FrontProperties.Diffuse = square->Material.BackProperties.Diffuse = {1, 1, 1, 1};
    scene.Objects().AddChild(std::move(square));
    TGLMemoryViewer viewer(200, 200);
    viewer.Buffer.BackgroundColor = {0, 0, 1, 1};
    viewer.SetCamera(camera);
    const QImage img = viewer.Render();
    const QRgb centre = img.pixel(100, 100);
    EXPECT_GT(qGray(centre), 150) << std::hex << centre << ": lit by the light above";
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 255)) << "the background beside the square";
  }
}

}  // namespace
}  // namespace kelmoria
