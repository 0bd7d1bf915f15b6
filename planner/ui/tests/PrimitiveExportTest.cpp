#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/material.h>

#include <QImage>
#include <QMatrix4x4>
#include <pugixml.hpp>

#include "GLBlockPool.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MeshUtils.h"
#include "MissingDependency.h"
#include "MyGLGraphic.h"
#include "POVRayScene.h"
#include "SceneDXF.h"
#include "TestEnvironment.h"
#include "X3DEncodings.h"
#include "qvoException.h"

namespace kelmoria {
namespace {

using Points = std::vector<std::array<double, 3>>;

// A primitive 2 m long whose axis is turned onto X, standing at (3, 0.5, -1)
// in its block; the block is placed once at the origin. Its rims must come
// out at x = 2 and x = 4 with their own radii around the axis.
struct TCase {
  const char* name;
  bool cone;
  float bottom, top;
};

struct TScene {
  TGLSceneManager m{false, nullptr, nullptr};
  TMyGLGraphic* graphic = nullptr;
  explicit TScene(const TCase& c) {
    TGLBlock* block = m.BlockPool->AddBlock("Teil", "1");
    gl::TGLBaseSceneObject* p = nullptr;
    if (c.cone) {
      auto* k = block->AddNewChild<TGLConeEx>();
      k->BottomRadius = c.bottom;
      k->Height = 2;
      k->Slices = 12;
      p = k;
    } else {
      auto* y = block->AddNewChild<TGLCylinderEx>();
      y->BottomRadius = c.bottom;
      y->TopRadius = c.top;
      y->Height = 2;
      y->Slices = 12;
      p = y;
    }
    p->SetPosition({3, 0.5f, -1});
    p->SetDirection({1, 0, 0});
    graphic = m.Sceneqvo->AddGraphic(nullptr);
    graphic->AddProxy3D()->SetMasterObject(block);
  }
};

// Every written corner lies on one of the two rims (or at the apex).
void ExpectOnRims(const Points& Corners, const TCase& c, double Tolerance = 1e-6) {
  ASSERT_FALSE(Corners.empty());
  int bottom = 0, top = 0;
  for (const auto& q : Corners) {
    const double r = std::hypot(q[1] - 0.5, q[2] + 1);
    if (std::fabs(q[0] - 2) < Tolerance) {
      EXPECT_NEAR(r, c.bottom, Tolerance) << q[0] << " " << q[1] << " " << q[2];
      ++bottom;
    } else if (std::fabs(q[0] - 4) < Tolerance) {
      EXPECT_NEAR(r, c.top, Tolerance) << q[0] << " " << q[1] << " " << q[2];
      ++top;
    } else {
      ADD_FAILURE() << "corner off both rims: " << q[0] << " " << q[1] << " " << q[2];
    }
  }
  EXPECT_GT(bottom, 0);
  EXPECT_GT(top, 0);
}

const TCase Cases[] = {
    {"tapered cylinder", false, 0.5f, 0.2f},
    {"straight cylinder", false, 0.3f, 0.3f},
    {"cylinder closing to a point", false, 0.4f, 0.0f},
    {"cone", true, 0.5f, 0.0f},
};

std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// The corners of all 3D faces, read by ezdxf.
Points ReadDXFCorners(const std::string& Path) {
  const std::string script = Path + ".py";
  std::ofstream(script) << "import sys\n"
                           "try:\n    import ezdxf\nexcept ImportError:\n    sys.exit(77)\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "for b in doc.blocks:\n"
                           "    for e in b.query('3DFACE'):\n"
                           "        for v in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3):\n"
                           "            print('%.9f %.9f %.9f' % (v.x, v.y, v.z))\n";
  const std::string out = Path + ".txt";
  const int status = std::system((Python() + " '" + script + "' '" + Path + "' > '" + out + "' 2>&1").c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 77 || code == 127) return {};
  EXPECT_EQ(code, 0) << kelmoria::testing::ReadFile(out);
  Points p;
  std::ifstream in(out);
  for (double x, y, z; in >> x >> y >> z;) p.push_back({x, y, z});
  return p;
}

TEST(PrimitiveExport, DXFKeepsTurnAndBothRadii) {
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.name);
    TScene s(c);
    const std::string path = (kelmoria::testing::TempDir() / (std::string(c.name) + ".dxf")).string();
    ExportDXFDrawing(s.m, nullptr, path, true, false, true);
    const Points p = ReadDXFCorners(path);
    if (p.empty()) KELMORIA_SKIP_MISSING("ezdxf (python3-ezdxf) is not installed");
    // The DXF writer keeps millimetres (three decimals).
    ExpectOnRims(p, c, 1e-3);
  }
}

TEST(PrimitiveExport, ThreeDSKeepsTurnAndBothRadii) {
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.name);
    TScene s(c);
    const std::string path = (kelmoria::testing::TempDir() / (std::string(c.name) + ".3ds")).string();
    ExportBlock3DS({s.graphic}, path);
    std::unique_ptr<Lib3dsFile, void (*)(Lib3dsFile*)> file(lib3ds_file_load(path.c_str()), lib3ds_file_free);
    ASSERT_TRUE(file);
    Points p;
    // 3DS stands on Z as the scene does: the file holds the scene's frame.
    for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next)
      for (Lib3dsDword i = 0; i < mesh->points; ++i) {
        const auto& q = mesh->pointL[i].pos;
        p.push_back({q[0], q[1], q[2]});
      }
    ExpectOnRims(p, c);
    // assimp reads the same file as one mesh.
    const std::string log = path + ".assimp";
    const int status = std::system(("assimp info '" + path + "' > '" + log + "' 2>&1").c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) continue;
    const std::string info = kelmoria::testing::ReadFile(log);
    EXPECT_NE(info.find("Meshes:"), std::string::npos) << info;
  }
}

// An imported drawing: a group holding the layer's graphic, whose proxy
// has the block inserted in the layer as a nested proxy, and a group
// inside with a graphic of its own. The 3DS file of the group has the
// three meshes where they stand, also while the plan hides the 3D
// proxies, none of the 2D proxies, and the planner's material names;
// assimp reads the meshes, faces and bounds back.
TEST(PrimitiveExport, ThreeDSHasTheProxiesNestedInProxies) {
  TGLSceneManager m{false, nullptr, nullptr};
  const auto box = [&](const char* Name) {
    TGLBlock* b = m.BlockPool->AddBlock(Name, "1");
    BuildBoxMesh(*b->AddNewChild<gl::TGLFreeForm>(), {0, 0, 0}, {1, 1, 1}, false);
    return b;
  };
  TGLObjectContainer* imported = m.Sceneqvo->AddGroup(nullptr);
  TMyGLGraphic* drawing = m.Sceneqvo->AddGraphic(imported);
  TGLMaterialProxyObject* layer = drawing->AddProxy3D();
  layer->SetMasterObject(box("Ebene"));
  layer->Material.LibMaterialName = "Eiche";
  auto* inserted = layer->AddNewChild<TGLMaterialProxyObject>(&m);
  inserted->SetMasterObject(box("Stuhl"));
  inserted->SetPosition(4, 0, 0);
  inserted->Material.LibMaterialName = "Eiche";
  TMyGLGraphic* table = m.Sceneqvo->AddGraphic(m.Sceneqvo->AddGroup(imported));
  table->AddProxy3D()->SetMasterObject(box("Tisch"));
  table->Proxys3D()->Children(0)->SetPosition(2, 0, 0);
  TGLMaterialProxyObject* plan = table->AddProxy2D();
  plan->SetMasterObject(box("Tisch2D"));
  plan->SetPosition(10, 0, 0);
  m.Sceneqvo->Render2D = true;
  drawing->UpdateVisibility();
  table->UpdateVisibility();
  const std::string path = (kelmoria::testing::TempDir() / "verschachtelt.3ds").string();
  ExportBlock3DS({imported}, path);

  std::unique_ptr<Lib3dsFile, void (*)(Lib3dsFile*)> file(lib3ds_file_load(path.c_str()), lib3ds_file_free);
  ASSERT_TRUE(file);
  std::vector<std::string> materials;
  for (Lib3dsMaterial* mat = file->materials; mat; mat = mat->next) materials.push_back(mat->name);
  std::sort(materials.begin(), materials.end());
  EXPECT_EQ(materials, (std::vector<std::string>{"Eiche", "Eiche_1", "Mat2"}));

  const std::string log = path + ".assimp";
  const int status = std::system(("assimp info '" + path + "' > '" + log + "' 2>&1").c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) KELMORIA_SKIP_MISSING("assimp (assimp-utils)");
  const std::string info = kelmoria::testing::ReadFile(log);
  const auto value = [&](const std::string& Key) {
    const auto at = info.find(Key);
    return at == std::string::npos ? std::string() : info.substr(at + Key.size(), info.find('\n', at) - at - Key.size());
  };
  EXPECT_EQ(std::atoi(value("Meshes:").c_str()), 3) << info;
  EXPECT_EQ(std::atoi(value("Faces:").c_str()), 36) << info;
  // From the layer's box at the origin to the chair's end at x = 5; the
  // plan's box at x = 10 stays out.
  double lo[3], hi[3];
  ASSERT_EQ(std::sscanf(value("Minimum point").c_str(), " (%lf %lf %lf)", &lo[0], &lo[1], &lo[2]), 3) << info;
  ASSERT_EQ(std::sscanf(value("Maximum point").c_str(), " (%lf %lf %lf)", &hi[0], &hi[1], &hi[2]), 3) << info;
  EXPECT_NEAR(lo[0], 0, 1e-4) << info;
  EXPECT_NEAR(hi[0], 5, 1e-4) << info;
}

TEST(PrimitiveExport, POVRayWritesCylindersAsConesWithTheirMatrix) {
  struct {
    TCase c;
    const char* body;
  } rows[] = {
      {Cases[0], "\t<0, 0, -1>, 0.5, <0, 0, 1>, 0.2"},
      {Cases[1], "\t<0, 0, -1>, 0.3, <0, 0, 1>, 0.3"},
      {Cases[3], "\t<0, 0, -1>, 0.5, <0, 0, 1>, 0"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.c.name);
    TScene s(r.c);
    const auto lines = ExportPOVRayScene(s.m, {});
    const auto at = std::find(lines.begin(), lines.end(), "cone");
    ASSERT_NE(at, lines.end());
    ASSERT_LT(at + 3, lines.end());
    EXPECT_EQ(at[2].substr(0, std::string(r.body).size()), r.body) << at[2];
    // The axis turned onto X: the matrix's third row is (1, 0, 0), then the position.
    EXPECT_EQ(at[3].substr(0, 9), "\tmatrix <") << at[3];
    EXPECT_TRUE(at[3].ends_with(",1,0,0,3,0.5,-1>")) << at[3];
  }
}

// POV-Ray draws the exported body, looked at along Z with 0.1 m a pixel:
// a turned, tapered cylinder is wide near x = 2 and narrow near x = 4.
TEST(PrimitiveExport, POVRayDrawsTheTurnedTaperedCylinder) {
  TScene s(Cases[0]);
  const auto lines = ExportPOVRayScene(s.m, {});
  const auto at = std::find(lines.begin(), lines.end(), "cone");
  ASSERT_LT(at + 4, lines.end());
  const std::string base = (kelmoria::testing::TempDir() / "taper").string();
  {
    std::ofstream pov(base + ".pov");
    pov << "camera { orthographic location <3, 0.5, -20> look_at <3, 0.5, 0> right <4, 0, 0> up <0, 4, 0> }\n"
           "background { color rgb <0, 0, 1> }\n"
           "object {\n";
    for (auto l = at; l != at + 5; ++l) pov << *l << "\n";
    pov << "pigment { color rgb <1, 0, 0> } finish { ambient 1 diffuse 0 } }\n";
  }
  const int status = std::system(("povray -D +A0.0 -GA +W40 +H40 +FN '+I" + base + ".pov' '+O" + base + ".png' > '" + base +
                                  ".log' 2>&1")
                                     .c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) KELMORIA_SKIP_MISSING("povray is not installed");
  ASSERT_EQ(status, 0) << kelmoria::testing::ReadFile(base + ".log");
  const QImage picture(QString::fromStdString(base + ".png"));
  ASSERT_EQ(picture.size(), QSize(40, 40));
  // Pixel (c, r) shows x = 1.05 + 0.1 c, y = 2.45 - 0.1 r.
  struct {
    int c, r;
    bool body;
  } pixels[] = {{10, 16, true}, {29, 16, false}, {29, 18, true}, {8, 20, false}, {20, 5, false}, {20, 20, true}};
  for (const auto& p : pixels) {
    const QColor c = picture.pixelColor(p.c, p.r);
    EXPECT_EQ(c, p.body ? QColor(255, 0, 0) : QColor(0, 0, 255)) << p.c << "," << p.r;
  }
}

// An X3D transform as the standard defines it (centre and scale
// orientation left at their defaults): T * R * S.
QMatrix4x4 TransformOf(pugi::xml_node t) {
  QMatrix4x4 m;
  const auto floats = [&](const char* name) {
    std::vector<float> v;
    std::istringstream in(t.attribute(name).value());
    for (float f; in >> f;) v.push_back(f);
    return v;
  };
  if (const auto v = floats("translation"); v.size() == 3) m.translate(v[0], v[1], v[2]);
  if (const auto v = floats("rotation"); v.size() == 4) m.rotate(v[3] * 180.0f / static_cast<float>(M_PI), v[0], v[1], v[2]);
  if (const auto v = floats("scale"); v.size() == 3) m.scale(v[0], v[1], v[2]);
  return m;
}

QMatrix4x4 PathMatrix(pugi::xml_node n, pugi::xml_node stop) {
  QMatrix4x4 m;
  for (; n && n != stop; n = n.parent())
    if (std::string(n.name()) == "Transform") m = TransformOf(n) * m;
  return m;
}

// The face-set corners of the first block prototype, at every instance.
Points X3DCorners(const std::string& Path) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(Path.c_str()));
  const auto scene = doc.child("X3D").child("Scene");
  const auto proto = scene.child("ProtoDeclare");
  const auto set = proto.find_node([](pugi::xml_node n) { return std::string(n.name()) == "IndexedFaceSet"; });
  Points p;
  if (!set) return p;
  const QMatrix4x4 inBlock = PathMatrix(set, proto);
  for (auto i = scene.find_node([](pugi::xml_node n) { return std::string(n.name()) == "ProtoInstance"; }); i;
       i = i.next_sibling("ProtoInstance")) {
    const QMatrix4x4 m = PathMatrix(i, scene) * inBlock;
    std::istringstream in(set.child("Coordinate").attribute("point").value());
    std::string item;
    while (std::getline(in, item, ',')) {
      std::istringstream c(item);
      float x, y, z;
      if (!(c >> x >> y >> z)) continue;
      const QVector3D w = m.map(QVector3D(x, y, z));
      p.push_back({w.x(), w.y(), w.z()});
    }
  }
  return p;
}

TEST(PrimitiveExport, X3DKeepsTurnAndBothRadii) {
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.name);
    TScene s(c);
    const std::string path = (kelmoria::testing::TempDir() / (std::string(c.name) + ".x3d")).string();
    // Only the part: the floor box would join the read-back corners.
    if (s.m.Floor) s.m.Floor->Visible = false;
    s.m.ExportX3D(path);
    const std::string text = kelmoria::testing::ReadFile(path);
    const std::string block = s.m.BlockPool->Children(0)->Name;
    EXPECT_NE(text.find("<ProtoDeclare name=\"" + block + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("<ProtoInstance name=\"" + block + "\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    if (c.top != c.bottom && c.top != 0) {
      // A face set: its corners, through the transforms as X3D reads them,
      // lie on the rims (float matrices: 1e-5). X3D stands on Y: the
      // scene's (x, y, z) is (x, z, -y).
      Points back;
      for (const auto& q : X3DCorners(path)) back.push_back({q[0], -q[2], q[1]});
      ExpectOnRims(back, c, 1e-5);
    } else {
      EXPECT_NE(text.find(c.cone || c.top == 0 ? "<Cone" : "<Cylinder"), std::string::npos) << text;
    }
  }
}

// The frame of the X3D file follows the sky and the floor, and numbers keep
// their "." under a German locale.
TEST(PrimitiveExport, X3DFrameFollowsSkyAndFloor) {
  struct {
    bool sky, floor;
    bool skyAngles, floorBox;
  } rows[] = {{true, true, true, true}, {false, false, false, false}};
  const std::string kept = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sky ? "sky and floor" : "neither");
    TScene s(Cases[0]);
    s.m.Sky->Visible = r.sky;
    s.m.Floor->Visible = r.floor;
    const std::string path = (kelmoria::testing::TempDir() / "frame.x3d").string();
    s.m.ExportX3D(path);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    const auto scene = doc.child("X3D").child("Scene");
    EXPECT_STREQ(doc.child("X3D").attribute("profile").value(), "Immersive");
    EXPECT_STREQ(scene.child("NavigationInfo").attribute("type").value(), "\"WALK\" \"ANY\"");
    const auto bg = scene.child("Background");
    EXPECT_EQ(bool(bg.attribute("skyAngle")), r.skyAngles);
    EXPECT_TRUE(bg.attribute("skyColor"));
    EXPECT_EQ(bool(scene.child("Transform").child("Shape").child("Box")), r.floorBox);
    const std::string text = kelmoria::testing::ReadFile(path);
    EXPECT_EQ(text.find("0,5"), std::string::npos);
    EXPECT_NE(text.find("3 0.5 -1"), std::string::npos);
  }
  std::setlocale(LC_ALL, kept.c_str());
}

// A part whose texture is gone is written in its plain colour; the export
// names each missing texture once, and a second export starts afresh.
TEST(PrimitiveExport, X3DNamesEachMissingTextureOnceAndGoesOn) {
  for (const bool textures : {false, true}) {
    SCOPED_TRACE(textures ? "with textures" : "without textures");
    TScene s(Cases[0]);
    gl::TGLMaterialLibrary* lib = &s.m.MaterialManager->MaterialLibrary;
    // known by its file, but the picture was never read
    lib->Add("Kirsche")->Material.Texture.FileName = "/weg/texture/kirsche.jpg";
    auto* block = dynamic_cast<TGLMaterialProxyObject*>(s.graphic->Proxys3D()->Children(0))->Block();
    for (const char* name : {"Eiche", "Eiche", "Kirsche"}) {
      TGLMaterialProxyObject* p = s.graphic->AddProxy3D();
      p->SetMasterObject(block);
      p->Material.MaterialLibrary = lib;
      p->Material.LibMaterialName = name;
      p->Material.FrontProperties.Diffuse = {0.25f, 0.5f, 0.75f, 1};
    }
    X3DWithTextures = textures;
    const auto dir = kelmoria::testing::TempDir() / (textures ? "missing-t" : "missing");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "plan.x3d").string();
    const std::vector<std::string> expected{"Eiche", "/weg/texture/kirsche.jpg"};
    EXPECT_EQ(s.m.ExportX3D(path), expected);
    EXPECT_EQ(s.m.ExportX3D(path), expected) << "the list of the export before is not carried on";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    int plain = 0;
    for (const auto& n : doc.select_nodes("//ProtoInstance/fieldValue[@name='color']"))
      if (std::string(n.node().attribute("value").value()) == "0.25 0.5 0.75") ++plain;
    EXPECT_EQ(plain, 3) << "each part without its texture keeps its colour";
    X3DWithTextures = false;
  }
}

// An unwritable target (a missing folder, a full disk) keeps the old file
// and leaves nothing beside it, for the X3D and the POV-Ray scene alike.
TEST(PrimitiveExport, AnUnwritableTargetKeepsTheOldFile) {
  TScene s(Cases[0]);
  struct TWriter {
    const char* name;
    const char* message;
    std::function<void(const std::string&)> write;
  } writers[] = {
      {"x3d", "Die X3D-Datei kann nicht geschrieben werden", [&](const std::string& f) { s.m.ExportX3D(f); }},
      {"pov", "Die Datei kann nicht geschrieben werden", [&](const std::string& f) { SavePOVRayScene(s.m, {}, f); }},
  };
  for (const auto& w : writers) {
    const auto dir = kelmoria::testing::TempDir() / (std::string("fail") + w.name);
    std::filesystem::create_directories(dir);
    const std::string target = (dir / (std::string("alt.") + w.name)).string();
    struct {
      const char* why;
      std::string path;
      rlim_t sizeLimit;
    } rows[] = {{"folder missing", (dir / "fehlt" / "x").string(), 0}, {"disk full", target, 200}};
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(w.name) + ": " + r.why);
      std::ofstream(target) << "old scene";
      rlimit old{};
      getrlimit(RLIMIT_FSIZE, &old);
      auto handler = std::signal(SIGXFSZ, SIG_IGN);
      if (r.sizeLimit) {
        rlimit lim = old;
        lim.rlim_cur = r.sizeLimit;
        setrlimit(RLIMIT_FSIZE, &lim);
      }
      std::string message;
      try {
        w.write(r.path);
      } catch (const Tqvo_exception& e) {
        message = e.what();
      }
      setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, handler);
      EXPECT_NE(message.find(w.message), std::string::npos) << message;
      EXPECT_EQ(kelmoria::testing::ReadFile(target), "old scene");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no partial file beside it";
    }
    // and a writable target takes the new scene whole, without a leftover
    w.write(target);
    EXPECT_NE(kelmoria::testing::ReadFile(target), "old scene");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  }
}

}  // namespace
}  // namespace kelmoria
