// The X3D writers, the cameras' and lights' X3D, and a written document
// read back by pugixml and by an independent reader (assimp).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

#include "GLMaterialManager.h"
#include "GLSceneManager.h"
#include "MissingDependency.h"
#include "X3DEncodings.h"

namespace kelmoria {
namespace {

using namespace gl;

// The angle of an "x y z a" rotation text.
double AngleOf(pugi::xml_node n) {
  // Only the fourth number is returned. The axis is not looked at, so callers must know which
  // Transform turns about which axis.
  double x, y, z, a;
  EXPECT_EQ(std::sscanf(n.attribute("rotation").value(), "%lf %lf %lf %lf", &x, &y, &z, &a), 4);
  return a;
}

// Applies the nested rotations (X3D turns column vectors) to v.
TAffineVector Turn(pugi::xml_node outer, TAffineVector v) {
  // The nesting fixes the axes: the outer Transform turns about z, its child about y and the
  // grandchild about x, as the rotation texts in the first test show.
  const double ax = AngleOf(outer.child("Transform").child("Transform")), ay = AngleOf(outer.child("Transform")),
               az = AngleOf(outer);
  auto rx = [&](TAffineVector p) {
    return TAffineVector{p[0], float(p[1] * std::cos(ax) - p[2] * std::sin(ax)), float(p[1] * std::sin(ax) + p[2] * std::cos(ax))};
  };
  auto ry = [&](TAffineVector p) {
    return TAffineVector{float(p[0] * std::cos(ay) + p[2] * std::sin(ay)), p[1], float(-p[0] * std::sin(ay) + p[2] * std::cos(ay))};
  };
  auto rz = [&](TAffineVector p) {
    return TAffineVector{float(p[0] * std::cos(az) - p[1] * std::sin(az)), float(p[0] * std::sin(az) + p[1] * std::cos(az)), p[2]};
  };
  // The innermost Transform acts on a point first, so x comes before y and z. Another order would
  // generally give another result once two angles are not zero.
  return rz(ry(rx(v)));
}

TEST(X3DEncodings, TextsAndTransform) {
  EXPECT_EQ(X3DPointText({1.5f, 0, -2}), "1.5 0 -2");
  // A pair keeps the first two of the three components; the 9 is dropped.
  EXPECT_EQ(X3DPairText({0.25f, 1, 9}), "0.25 1");
  EXPECT_EQ(X3DPointListText({}), "");
  EXPECT_EQ(X3DPointListText({{1, 2, 3}, {4, 5, 6}}), "1 2 3, 4 5 6");
  EXPECT_EQ(X3DPairListText({{1, 2, 3}, {4, 5, 6}}), "1 2, 4 5");

  TGLDummyCube o;
  o.SetScale({2, 1, 1});
  pugi::xml_document d;
  auto e = d.append_child("Transform");
  // ExportX3DTransform moves e down to the innermost of the Transforms it nests, where the scale
  // sits. The copy keeps hold of the top one.
  const auto outer = e;
  ExportX3DTransform(e, o);
  EXPECT_STREQ(outer.attribute("translation").value(), "0 0 0");
  EXPECT_STREQ(outer.attribute("rotation").value(), "0 0 1 0");
  EXPECT_STREQ(outer.child("Transform").attribute("rotation").value(), "0 1 0 0");
  EXPECT_STREQ(outer.child("Transform").child("Transform").attribute("rotation").value(), "1 0 0 0");
  EXPECT_STREQ(e.attribute("scale").value(), "2 1 1");
  EXPECT_EQ(e, outer.child("Transform").child("Transform"));
  EXPECT_EQ(o.Scale(), (TAffineVector{2, 1, 1}));

  // Turned objects: the nested turns move the axes where the object's own
  // matrix moves them.
  const TAffineVector angles[] = {{0, 90, 0}, {30, 0, 0}, {0, 0, 45}, {20, 35, -50}, {-70, 10, 120}};
  for (const auto& a : angles) {
    TGLDummyCube t;
    t.ResetAndPitchTurnRoll(a[0], a[1], a[2]);
    t.SetScale({3, 2, 1});
    pugi::xml_document doc;
    auto n = doc.append_child("Transform");
    const auto top = n;
    ExportX3DTransform(n, t);
    // LocalMatrix contains the scale, row by row. Dividing row 0 by 3, row 1 by 2 and row 2 by 1
    // leaves the turn alone, which is what the rotation texts hold.
    TMatrix m = t.LocalMatrix();
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) m[r][c] /= t.Scale()[r];
    for (std::size_t axis = 0; axis < 3; ++axis) {
      TAffineVector unit{0, 0, 0};
      unit[axis] = 1;
      // The turned axes are compared and not the angles, since different sets of angles can
      // describe the same turn. The tolerance absorbs float arithmetic and the way through text.
      const TAffineVector want = VectorTransformDirection(unit, m), got = Turn(top, unit);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-4) << a[0] << " " << a[1] << " " << a[2] << " axis " << axis;
    }
  }
}

TEST(X3DEncodings, MeshAndMaterial) {
  TGLFreeForm mesh;
  auto* mo = mesh.AddMeshObject();
  mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  auto* fg = mo->AddFaceGroup();
  fg->VertexIndices = {0, 1, 2, 2, 3, 0};
  mesh.Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  pugi::xml_document d;
  auto root = d.append_child("Scene");
  ExportX3DMesh(mesh, root, false);
  auto shape = root.find_node([](pugi::xml_node n) { return std::string(n.name()) == "Shape"; });
  ASSERT_TRUE(shape);
  auto set = shape.child("IndexedFaceSet");
  EXPECT_STREQ(set.attribute("creaseAngle").value(), "0.8");
  // Each triangle comes out in reverse order and closed by -1: 0 1 2 becomes 2 1 0, and 2 3 0
  // becomes 0 3 2. The order decides which side of a face is its front.
  EXPECT_STREQ(set.attribute("coordIndex").value(), "2 1 0 -1 0 3 2 -1 ");
  EXPECT_STREQ(set.child("Coordinate").attribute("point").value(), "0 0 0, 1 0 0, 1 1 0, 0 1 0");
  auto material = shape.child("Appearance").child("Material");
  EXPECT_STREQ(material.attribute("diffuseColor").value(), "1 0 0");
  EXPECT_STREQ(material.attribute("specularColor").value(), "1 1 1");
  // Opaque is 0; a glass of alpha 0.25 lets three quarters through.
  EXPECT_STREQ(material.attribute("transparency").value(), "0");
  TGLMaterial glass;
  glass.BlendingMode = TGLBlendingMode::bmTransparency;
  glass.FrontProperties.Diffuse = {0.5f, 0.5f, 1, 0.25f};
  EXPECT_DOUBLE_EQ(X3DTransparency(glass, true), 0.75);
  // The blending mode alone does not make a material transparent: with alpha 1 the result is 1 - 1
  // = 0.
  TGLMaterial opaqueBlended = glass;
  opaqueBlended.FrontProperties.Diffuse[3] = 1;
  EXPECT_DOUBLE_EQ(X3DTransparency(opaqueBlended, true), 0);
  // Through the library: the library material's alpha.
  TGLMaterialLibrary lib;
  lib.Add("Glas")->Material = glass;
  TGLMaterial named;
  named.LibMaterialName = "Glas";
  named.MaterialLibrary = &lib;
  EXPECT_DOUBLE_EQ(X3DTransparency(named, false), 0.75);

  pugi::xml_document p;
  // With true as the last argument the Material carries an IS element, whose entries tie its
  // fields to fields of a prototype. The checks rely on their order: colour first, transparency
  // last.
  ExportX3DMaterial(p.append_child("Shape"), glass, true);
  auto is = p.child("Shape").child("Appearance").child("Material").child("IS");
  EXPECT_STREQ(is.first_child().attribute("protoField").value(), "color");
  EXPECT_STREQ(is.last_child().attribute("nodeField").value(), "transparency");

  // An empty mesh gives an empty point list.
  TGLFreeForm empty;
  empty.AddMeshObject()->AddFaceGroup();
  pugi::xml_document e;
  ExportX3DMesh(empty, e.append_child("Scene"), false);
  auto es = e.find_node([](pugi::xml_node n) { return std::string(n.name()) == "Coordinate"; });
  EXPECT_STREQ(es.attribute("point").value(), "");
}

TEST(X3DEncodings, TexturesGoBelowTheExportFolder) {
  QTemporaryDir textures, target;
  TGLMaterialManager manager(textures.path().toStdString());
  // The part of this path below the manager's folder comes back twice: as the url and as the place
  // of the copy under the target.
  const std::string file = textures.path().toStdString() + "/texture/manuf/ABC/eiche.jpg";
  QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
  QImage wood(4, 4, QImage::Format_RGB888);
  wood.fill(QColor(160, 110, 60));
  wood.save(QString::fromStdString(file), "JPEG");
  ASSERT_TRUE(manager.AddMaterialFromFile("Eiche", file, 1, 1));
  TGLMaterial m;
  m.LibMaterialName = "Eiche";
  m.MaterialLibrary = &manager.MaterialLibrary;
  X3DExportPath = target.path().toStdString() + "/";
  X3DWithTextures = true;
  pugi::xml_document d;
  ExportX3DMaterial(d.append_child("Shape"), m, false);
  // The switch is shared state, not an argument. Set back here, it makes the second export below
  // write a colour and keeps later tests in this process free of textures.
  X3DWithTextures = false;
  auto texture = d.child("Shape").child("Appearance").child("ImageTexture");
  EXPECT_STREQ(texture.attribute("url").value(), "texture/manuf/ABC/eiche.jpg");
  EXPECT_TRUE(QFileInfo::exists(target.filePath("texture/manuf/ABC/eiche.jpg")));
  EXPECT_STREQ(d.child("Shape").child("Appearance").child("Material").attribute("diffuseColor").value(), "0 0 0");
  // Without textures the picture's average colour.
  pugi::xml_document plain;
  ExportX3DMaterial(plain.append_child("Shape"), m, false);
  float r, g, b;
  ASSERT_EQ(std::sscanf(plain.child("Shape").child("Appearance").child("Material").attribute("diffuseColor").value(), "%f %f %f", &r,
                        &g, &b),
            3);
  // JPEG is lossy, so the average only comes near the fill colour: 160 / 255 is about 0.627, and
  // 0.05 either way is accepted.
  EXPECT_NEAR(r, 160 / 255.0, 0.05);
  EXPECT_NEAR(b, 60 / 255.0, 0.05);
}

TEST(X3DEncodings, ADocumentReadsBack) {
  TGLSceneManager scene(false, nullptr, nullptr);
  scene.LightManager->AddLight()->SetPosition(1, 2, 3);
  pugi::xml_document doc;
  doc.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
  auto x3d = doc.append_child("X3D");
  x3d.append_attribute("profile") = "Immersive";
  x3d.append_attribute("version") = "3.2";
  auto root = x3d.append_child("Scene");
  scene.CameraManager->ExportX3D(root);
  scene.LightManager->ExportX3D(root);
  TGLFreeForm mesh;
  auto* mo = mesh.AddMeshObject();
  mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mo->AddFaceGroup()->VertexIndices = {0, 1, 2, 2, 3, 0};
  mesh.SetPosition(0.5f, 0, 0);
  mesh.ResetAndPitchTurnRoll(0, 30, 0);
  mesh.Material.FrontProperties.Diffuse = {0, 0.5f, 1, 1};
  ExportX3DMesh(mesh, root, false);

  QTemporaryDir dir;
  const std::string file = dir.filePath("szene.x3d").toStdString();
  ASSERT_TRUE(doc.save_file(file.c_str()));
  // A second document is loaded from disk, so the checks see what was saved and not the tree in
  // memory.
  pugi::xml_document back;
  ASSERT_TRUE(back.load_file(file.c_str()));
  auto s = back.child("X3D").child("Scene");
  EXPECT_STREQ(s.child("Viewpoint").attribute("description").value(), "Standardkamera");
  // The axes change on export: (x, y, z) is written as (x, z, -y), so the light set at (1, 2, 3)
  // appears at 1 3 -2.
  EXPECT_STREQ(s.child("PointLight").attribute("location").value(), "1 3 -2");
  // This is the float nearest 0.7, widened to double and written with 15 digits.
  EXPECT_STREQ(s.child("PointLight").attribute("color").value(), "0.699999988079071 0.699999988079071 0.699999988079071");
  auto set = back.find_node([](pugi::xml_node n) { return std::string(n.name()) == "IndexedFaceSet"; });
  EXPECT_STREQ(set.attribute("coordIndex").value(), "2 1 0 -1 0 3 2 -1 ");

  // An independent reader: assimp's X3D importer.
  const QString assimp = QStandardPaths::findExecutable("assimp");
  // The pugixml checks above have already run at this point, so they count on machines without
  // assimp too.
  if (assimp.isEmpty()) KELMORIA_SKIP_MISSING("assimp (assimp-utils)");
  QProcess run;
  run.start(assimp, {"info", QString::fromStdString(file)});
  ASSERT_TRUE(run.waitForFinished(60000));
  const std::string out = run.readAllStandardOutput().toStdString() + run.readAllStandardError().toStdString();
  EXPECT_EQ(run.exitCode(), 0) << out;
  EXPECT_NE(out.find("Meshes:"), std::string::npos) << out;
  // The two triangles must arrive as 2 faces. The text is matched with its column spacing, so it
  // depends on how assimp lays out its report.
  EXPECT_NE(out.find("Faces:              2"), std::string::npos) << out;
}

}  // namespace
}  // namespace kelmoria
