// The building in what a planning hands out: the printed plan, the
// POV-Ray scene rendered by the real ray tracer, and the X3D file read by
// xmllint and assimp.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <map>

#include "GLDimension.h"
#include "GLFloor.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "GLWallElement.h"
#include "MissingDependency.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "SceneDXFExport.h"
#include "TestEnvironment.h"
#include "POVRayScene.h"
#include "PlanDrawing.h"
#include "PrimitiveExport.h"
#include "StandardWallElements.h"

namespace kelmoria {
namespace {

using namespace gl;

// A room of 4 x 3 m with a door and a window, a dimension line behind it
// and a table inside, each in its own colour on the plan.
struct BuildingOutputs : ::testing::Test {
  QTemporaryDir dir;
  TGLSceneManager m{false, nullptr, nullptr};
  TGLFloor* floor = nullptr;
  TGLDimensionLine* dimension = nullptr;
  TMyGLGraphic* table = nullptr;

  void SetUp() override {
    RegisterBuildingClasses();
    floor = m.RoomManager->AddNewChild<TGLFloor>();
    floor->SetSceneManager(&m);
    floor->SetLayerManager(m.LayerManager.get());
    // The room manager is pitched; its floors turn back into the plan.
    floor->SetPitchAngle(-90);
    const TAffineVector p[] = {{1, 0, -1}, {5, 0, -1}, {5, 0, -4}, {1, 0, -4}};
    for (int i = 0; i < 4; ++i) floor->AddWall(p[i], p[(i + 1) % 4]);
    for (int i = 0; i < 4; ++i) floor->UpdateNodeJoints(i, true);
    for (auto* w : floor->Walls()) {
      w->heightp1 = w->heightp2 = 2.6f;
      w->PlanDrawing->Diffuse = {0, 0, 1, 1};
      w->patternindex = 1;
    }
    Place("tür2.qvvw", floor->Walls()[0], 0);
    Place("fenster1.qvvw", floor->Walls()[2], 1);
    TGLRoom* room = floor->AddRoom({0, 1, 2, 3});
    room->Material2D.FrontProperties.Diffuse = {0, 1, 0, 1};
    room->patternindex = 0;
    dimension = static_cast<TGLDimensionLine*>(floor->Dimensions->AddChild(std::make_unique<TGLDimensionLine>(floor, &m)));
    dimension->SetMode(dmHorizontal);
    dimension->V1 = {1, 0, -4.6f};
    dimension->V2 = {5, 0, -4.6f};
    dimension->SetDistance(0.3f);
    dimension->Diffuse = {1, 0, 1, 1};
    floor->RebuildWalls();
    floor->RegisterIDs();
    table = m.AddPrimitive("Plane", {2.5f, 2, 0}, {3.5f, 3, 0});
    table->SetColor2D(0x00FFFF);
  }

  void Place(const std::string& File, TGLWall* Wall, float Parapet) {
    const auto tpl = MakeStandardWallElement(File);
    ASSERT_TRUE(tpl) << File;
    auto* e = static_cast<TGLWallElement*>(Wall->AddChild(std::make_unique<TGLWallElement>(Wall)));
    e->Assign(*tpl);
    Wall->RefitElements();
    e->FitToWallThickness();
    e->SetBruestung(Parapet);
    e->SetAbstandP1(1.5f);
    e->WallElement2D->Diffuse = {1, 0, 0, 1};
  }

  static int Run(const QString& Program, const QStringList& Args, QString* Out = nullptr) {
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForFinished(120000)) return -1;
    if (Out) *Out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
};

// Pixels of each pure colour of the printed plan.
std::map<QRgb, int> Colours(const QImage& Image) {
  std::map<QRgb, int> n;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) ++n[Image.pixel(x, y) | 0xFF000000u];
  return n;
}

// The plan print draws the building as the storey's own paper drawing
// does, under the furniture: walls, door and window, the room's fill, the
// dimension line, and the table on top of the room. The switches of the
// views (walls in 2D or standing) change nothing on paper.
TEST_F(BuildingOutputs, PlanPrintCarriesTheBuilding) {
  const TPlanPrintSettings kept = PlanPrintSettings;
  PlanPrintSettings = {21000, 50, 0.02, true};  // 1 m is 40 pixels
  m.Sceneqvo->Render2D = true;
  for (bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "walls in 2D" : "walls standing");
    m.RoomManager->WallsIn2D = flat;
    floor->UpdateViewMode(flat);
    QImage page(594, 420, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      QPainter p(&page);
      m.Render2D(p);
    }
    if (qEnvironmentVariableIsSet("KELMORIA_KEEP_PLAN")) page.save(qEnvironmentVariable("KELMORIA_KEEP_PLAN"));
    auto n = Colours(page);
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), red = qRgb(255, 0, 0), magenta = qRgb(255, 0, 255),
               yellow = qRgb(255, 255, 0), black = qRgb(0, 0, 0);
    // Four walls of 0.24 m (about 10 pixels) around 14 m, less the door
    // and window.
    EXPECT_GT(n[blue], 3000) << "walls";
    EXPECT_GT(n[red], 40) << "door and window";
    EXPECT_GT(n[green], 5000) << "room fill";
    EXPECT_GT(n[magenta], 120) << "dimension line";
    EXPECT_GT(n[yellow], 300) << "the table over the room's fill";
    EXPECT_GT(n[black], 400) << "wall outlines, door swing";
    // The wall along z = -1 runs 1 m above the paper's foot from 1 m to
    // 5 m: blue beside the door, the room green inside.
    EXPECT_EQ(page.pixel(180, 420 - 40) | 0xFF000000u, blue);
    EXPECT_EQ(page.pixel(60, 420 - 70) | 0xFF000000u, green);
  }
  PlanPrintSettings = kept;
}

// The POV-Ray scene has the frame, the floor box and the building with
// its walls standing whatever the view had set; every pool block a proxy
// names is declared, also one of lines only (an imported drawing); the
// real ray tracer reads it and the building shows in the picture.
TEST_F(BuildingOutputs, POVRaySceneRenderedForReal) {
  TGLBlock* lines = m.BlockPool->AddBlock("Zeichnung", "1");
  auto* l = lines->AddNewChild<TGLLinesEx>();
  l->AddNode(0, 0, 0);
  l->AddNode(1, 0, 0);
  TMyGLGraphic* drawing = m.Sceneqvo->AddGraphic(nullptr);
  drawing->AddProxy3D()->SetMasterObject(lines);
  m.RoomManager->WallsIn2D = true;
  floor->UpdateViewMode(true);

  const auto scene = ExportPOVRayScene(m, {});
  const auto has = [&](const std::string& s) { return std::find(scene.begin(), scene.end(), s) != scene.end(); };
  EXPECT_EQ(scene.front(), "#include \"colors.inc\"");
  EXPECT_TRUE(has("\tmax_trace_level 10"));
  EXPECT_FALSE(has("\tradiosity {"));
  EXPECT_TRUE(has("//Boden"));
  EXPECT_TRUE(has("#declare " + lines->Name + " = box"));
  EXPECT_GE(std::count(scene.begin(), scene.end(), "mesh2"), 8) << "two faces of each of four walls";
  // The export put the view's switch back.
  EXPECT_TRUE(m.RoomManager->WallsIn2D);
  EXPECT_TRUE(floor->Walls()[0]->Render2D);

  const QString povray = QStandardPaths::findExecutable("povray");
  if (povray.isEmpty()) KELMORIA_SKIP_MISSING("povray");
  // Looking down into the room from the front, without sky or floor so
  // that only the building is not background.
  const auto render = [&](bool Building, const QString& Name) {
    m.RoomManager->Visible = Building;
    m.Sky->Visible = false;
    m.Floor->Visible = false;
    auto text = ExportPOVRayScene(m, {});
    text.insert(text.end(), {"camera { location <3, 7, 4> look_at <3, 0, -2.5> }", "light_source { <3, 10, 6> color rgb <1, 1, 1> }"});
    const QString pov = dir.filePath(Name + ".pov"), png = dir.filePath(Name + ".png");
    {
      std::ofstream out(pov.toStdString());
      for (const auto& t : text) out << t << "\n";
    }
    QString said;
    EXPECT_EQ(Run(povray, {"+I" + pov, "+O" + png, "+W80", "+H60", "+FN", "-D", "-V", "+A0.3"}, &said), 0) << said.toStdString();
    return QImage(png);
  };
  const QImage with = render(true, "mit"), without = render(false, "ohne");
  ASSERT_FALSE(with.isNull());
  ASSERT_EQ(with.size(), without.size());
  int differ = 0;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) {
      const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
      if (std::abs(qGray(a) - qGray(b)) > 20 || std::abs(qRed(a) - qRed(b)) > 20) ++differ;
    }
  EXPECT_GT(differ, with.width() * with.height() / 10) << "the walls fill a good part of the picture";
}

// The X3D file: version and profile on the root, the building's shapes
// inside the room manager's transform (walls standing whatever the view),
// well-formed for xmllint and read by assimp.
TEST_F(BuildingOutputs, X3DCarriesTheBuilding) {
  m.RoomManager->WallsIn2D = true;
  const std::string text = SceneX3DText(m, dir.path().toStdString());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.c_str()));
  const auto root = doc.child("X3D");
  EXPECT_STREQ(root.attribute("profile").value(), "Immersive");
  EXPECT_STREQ(root.attribute("version").value(), "3.2");
  ASSERT_TRUE(root.child("Scene"));
  // The building is the last transform of the scene; it holds a transform
  // per floor, and in it one per wall with its two faces.
  const auto building = root.child("Scene").last_child();
  ASSERT_STREQ(building.name(), "Transform");
  int shapes = 0, faceSets = 0;
  for (auto n : building.select_nodes(".//Shape")) {
    ++shapes;
    EXPECT_TRUE(n.node().child("Appearance"));
    if (auto f = n.node().child("IndexedFaceSet")) {
      ++faceSets;
      EXPECT_TRUE(f.child("Coordinate").attribute("point"));
    }
  }
  // Eight wall faces, the door's and the window's frame, sill and sash.
  EXPECT_GE(faceSets, 8 + 2 * 3);
  EXPECT_EQ(shapes, faceSets);
  EXPECT_TRUE(m.RoomManager->WallsIn2D);

  const QString file = dir.filePath("raum.x3d");
  {
    std::ofstream out(file.toStdString());
    out << text;
  }
  if (QStandardPaths::findExecutable("xmllint").isEmpty()) KELMORIA_SKIP_MISSING("xmllint (libxml2-utils)");
  QString said;
  EXPECT_EQ(Run("xmllint", {"--noout", file}, &said), 0) << said.toStdString();
  const QString assimp = QStandardPaths::findExecutable("assimp");
  if (assimp.isEmpty()) KELMORIA_SKIP_MISSING("assimp (assimp-utils)");
  EXPECT_EQ(Run(assimp, {"info", file}, &said), 0) << said.toStdString();
  EXPECT_TRUE(said.contains("Meshes:")) << said.toStdString();
}

// The DXF file of the planning, in plan and in 3D: the peer's audit finds
// nothing to mend and measures the extents the header says.
TEST_F(BuildingOutputs, DXFFileAuditedAndMeasuredByThePeer) {
  for (bool threeD : {false, true}) {
    SCOPED_TRACE(threeD ? "3D" : "plan");
    DXF_Object d("plan");
    DXFFromScene(d, &m, nullptr, threeD, true, true);
    const QString file = dir.filePath(threeD ? "raum3d.dxf" : "raum.dxf");
    d.SaveToFile(file.toStdString());
    for (const char* script : {"audit_dxf.py", "extents_dxf.py"}) {
      const QString path = QString::fromStdString((testing::SourceDir() / "planner/formats/tests/data/dxf" / script).string());
      // Debian's interpreter, which has the packaged ezdxf.
      QString said;
      const int code = Run(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {path, file}, &said);
      if (code == 77) KELMORIA_SKIP_MISSING("ezdxf (python3-ezdxf)");
      EXPECT_EQ(code, 0) << script << "\n" << said.toStdString();
    }
  }
}

}  // namespace
}  // namespace kelmoria
