// Layers, lights and cameras: their documents, the older text blocks,
// the window rules, and their ray-tracer text rendered by the real povray.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "GLMaterialManager.h"
#include "GLSceneManager.h"
#include "MissingDependency.h"
#include "POVRayText.h"

namespace kelmoria {
namespace {

using namespace gl;

// A viewer without a window: the camera it shows.
class TCameraOnlyViewer : public TGLSceneViewer {
 public:
  // The 400 by 300 window has the same 4:3 shape as the 40 by 30 pictures rendered further down.
  int Width() const override { return 400; }
  int Height() const override { return 300; }
};

// format_raw leaves out indentation and line breaks, so neighbouring tags touch. The searches for
// adjoining tags and the comparison of two whole documents rely on that.
std::string Text(const pugi::xml_node& n) {
  std::ostringstream s;
  n.print(s, "", pugi::format_raw);
  return s.str();
}

// Saves and loads the layer names twice: first with a plain name, where the section must keep its
// simple form, then with names holding the characters that the list itself uses as separators and
// quotes.
TEST(Layers, NamesWithSeparatorsRoundTrip) {
  TGLLayerManager plain;
  plain.Rename(7, "Regal");
  pugi::xml_document a;
  plain.SaveToXML(a);
  // Without such names the section is as it always was.
  const std::string before = Text(a);
  // The marker for escaped names must be absent here, because no name needs escaping. A name is
  // stored as its number in brackets, a colon and the text, in quotes and ended by a semicolon.
  EXPECT_EQ(before.find("layer_names_escaped"), std::string::npos);
  EXPECT_NE(before.find("\"[7]: Regal\";"), std::string::npos);
  TGLLayerManager back;
  back.LoadFromXML(a.child("layermanager"));
  EXPECT_EQ(back.LayerNames, plain.LayerNames);
  pugi::xml_document again;
  back.SaveToXML(again);
  // Loading and saving once more must give the same text to the last character, so a plain
  // document does not change by being opened.
  EXPECT_EQ(Text(again), before);

  // The separator, the quote and a mixture of both are followed by two names with a percent sign.
  // "%3B" is the usual percent code of a semicolon, so a reader that unescaped too much would
  // return ";" instead of the three characters.
  const char* names[] = {"Wand;Boden", "Zoll \"groß\"", "a;b;\"c\";", "100%", "%3B"};
  TGLLayerManager m;
  // The names go to layers 2 to 6, the same offset the last loop reads them back with.
  for (int i = 0; i < 5; ++i) m.Rename(i + 2, names[i]);
  pugi::xml_document d;
  m.SaveToXML(d);
  TGLLayerManager r;
  r.LoadFromXML(d.child("layermanager"));
  // The list holds 100 entries although five were renamed. The size is asserted first because the
  // checks after it depend on a complete list.
  ASSERT_EQ(r.LayerNames.size(), 100u);
  EXPECT_EQ(r.LayerNames, m.LayerNames);
  // LayerName gives the bare text, whereas an entry of LayerNames carries the "[n]: " prefix.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.LayerName(i + 2), names[i]);
}

TEST(Layers, ChecksActiveLayerAndOlderBlock) {
  TGLLayerManager m;
  EXPECT_EQ(m.LayerName(7), "");
  // Entry 0 stands for showing everything, so it is switched off to let the marks of the single
  // layers count.
  m.Checked[0] = false;
  m.Checked[1] = m.Checked[3] = true;
  // Setting marks changes nothing by itself; this call collects the checked numbers into
  // VisibleLayers, here 1 and 3.
  m.ReadVisibleLayers();
  EXPECT_EQ(m.VisibleLayers, (std::vector<int>{1, 3}));
  EXPECT_FALSE(m.IsLayerVisible(2));
  // The new active layer becomes visible without having been checked: 4 joins 1 and 3.
  m.SetActiveLayer(4);
  EXPECT_EQ(m.ActiveLayer, 4);
  EXPECT_EQ(m.VisibleLayers, (std::vector<int>{1, 3, 4}));

  TGLLayerManager legacy;
  // Keys are read without regard to case ("EBENE"), and the name is the whole rest of the line, so
  // "Möbel alt" keeps its space.
  ASSERT_TRUE(legacy.LoadLegacy({"begin tebene", "ebene=2 true Wände", "EBENE=5 false Möbel alt", "aktivebene=5", "end tebene"}));
  EXPECT_EQ(legacy.LayerNames[2], "[2]: Wände");
  EXPECT_EQ(legacy.LayerNames[5], "[5]: Möbel alt");
  EXPECT_TRUE(legacy.Checked[2]);
  EXPECT_FALSE(legacy.Checked[5]);
  EXPECT_EQ(legacy.ActiveLayer, 5);
  EXPECT_EQ(legacy.VisibleLayers, (std::vector<int>{0}));  // follows the marks later
  // The truth word, unlike the key, must be in lower case: "TRUE" makes the whole load return
  // false.
  EXPECT_FALSE(legacy.LoadLegacy({"begin tebene", "ebene=3 TRUE x", "end tebene"}));
  // Number 300 lies beyond the 100 entries and a second begin line follows the end, yet the block
  // still counts as loaded.
  EXPECT_TRUE(legacy.LoadLegacy({"begin tebene", "ebene=300 true x", "end tebene", "begin tebene"}));
}

// Gives each case a fresh scene manager with a viewer attached, and collects the error messages.
// The viewer is declared before the manager, so it is destroyed after the manager that was given
// its address.
struct SceneFixture : ::testing::Test {
  TCameraOnlyViewer viewer;
  std::unique_ptr<TGLSceneManager> m;
  std::vector<std::string> messages;
  void SetUp() override {
    // The slot is set before the manager is built, so messages from the building are caught too.
    // The lambda holds this fixture's address.
    PlannerSceneSlots().SceneErrorMessage = [this](const std::string& t) { messages.push_back(t); };
    m = std::make_unique<TGLSceneManager>(false, nullptr, &viewer);
  }
  // The slot is reached through a function and not owned by the fixture, so it is emptied before
  // the fixture goes; otherwise a later message would call into a destroyed object.
  void TearDown() override { PlannerSceneSlots().SceneErrorMessage = nullptr; }
};

TEST_F(SceneFixture, LightsLimitBalanceShiningAndOlderBlock) {
  auto& lights = *m->LightManager;
  // Seven lights are accepted, and the eighth call returns null. Comparing the whole message list
  // also shows that the first seven were added without a message.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(lights.AddLight());
  EXPECT_FALSE(lights.AddLight());
  EXPECT_EQ(messages, std::vector<std::string>{"Maximale Anzahl von 7(8) Lichtquellen ereicht!"});
  EXPECT_EQ(lights.Count(), 7);
  lights.Clear();
  for (int i = 0; i < 4; ++i) lights.AddLight();
  // The intensity is shared out by the number of lights: four lights get 1/4 = 0.25 each, with
  // alpha left at 1. A single light gets 0.7 and not the full 1.
  lights.BalanceIntensity();
  auto* first = dynamic_cast<TGLLight*>(lights.Children(0));
  EXPECT_EQ(first->Diffuse, (TVector{0.25f, 0.25f, 0.25f, 1}));
  lights.Clear();
  lights.AddLight();
  lights.BalanceIntensity();
  // The light is fetched anew, because the pointer from before belongs to a light that Clear
  // removed.
  first = dynamic_cast<TGLLight*>(lights.Children(0));
  EXPECT_EQ(first->Diffuse, (TVector{0.7f, 0.7f, 0.7f, 1}));

  // A light of layer 5 shines only while 5 or "alles anzeigen" is checked.
  first->Layer = 5;
  auto& layers = *m->LayerManager;
  // With entry 0 off and layer 1 checked, layer 5 is hidden. ReadVisibleLayers passes this on to
  // the light, since nothing is called on the light itself before Shining is checked.
  layers.Checked[0] = false;
  layers.Checked[1] = true;
  layers.ReadVisibleLayers();
  EXPECT_FALSE(first->Shining);
  // The light's first child is hidden and shown together with the light.
  EXPECT_FALSE(first->Children(0)->Visible);
  TGLLight* head = nullptr;
  // Activating the camera gives the viewer one to return; the loop below then looks through its
  // children for a light.
  m->CameraManager->ActivateCamera(StandardCameraName);
  for (int i = 0; i < viewer.Camera()->Count(); ++i)
    if (auto* l = dynamic_cast<TGLLight*>(viewer.Camera()->Children(i))) head = l;
  ASSERT_TRUE(head);
  // The camera's light keeps shining although layer 1 is the sole layer checked, so the layer
  // marks do not darken the view from the camera.
  head->UpdateShining();
  EXPECT_TRUE(head->Shining);
  layers.Checked[5] = true;
  layers.ReadVisibleLayers();
  EXPECT_TRUE(first->Shining);
  EXPECT_TRUE(first->Children(0)->Visible);

  lights.Clear();
  // Older lights are in millimetres with y and z exchanged: 1000 2000 3000 becomes 1, 3, 2. The
  // inactive mark ends up in Visible, and the layer number is taken as it is.
  ASSERT_TRUE(lights.LoadLegacy({"begin tlicht", "qvo_ebene=3", "qvo_transl=1000 2000 3000", "3hlf_aktiv=false", "end tlicht"}));
  ASSERT_EQ(lights.Count(), 1);
  auto* l = dynamic_cast<TGLLight*>(lights.Children(0));
  EXPECT_EQ(l->Position(), (TAffineVector{1, 3, 2}));
  EXPECT_EQ(l->Layer, 3);
  EXPECT_FALSE(l->Visible);
  // Nothing read: one light at the default place.
  lights.Clear();
  // "vielleicht" is no truth word, so the load returns false. The manager is still not empty
  // afterwards, so a false result does not mean that there is no light.
  EXPECT_FALSE(lights.LoadLegacy({"begin tlicht", "3hlf_aktiv=vielleicht", "end tlicht"}));
  ASSERT_EQ(lights.Count(), 1);
  EXPECT_EQ(lights.Children(0)->Position(), (TAffineVector{5, -1, 4}));
}

// Follows the cameras through their life: naming, adding from the window, deleting with a
// question, saving, and reading the older block. The steps build on each other, so their order
// matters.
TEST_F(SceneFixture, CameraWindowRulesAndDocuments) {
  auto& cams = *m->CameraManager;
  cams.AddCamera("Kamera_1");
  cams.AddCamera("Kamera_3");
  // The first free number is taken: with 1 and 3 in use the next is 2, not 4.
  EXPECT_EQ(cams.NextCameraName(), "Kamera_2");
  EXPECT_EQ(cams.CameraList, (std::vector<std::string>{"Kamera_1", "Kamera_3", "Standardkamera"}));
  // The new camera gets that free name, and it becomes both the one the viewer shows and the
  // checked one in the list.
  TGLCamera* added = cams.AddCameraFromWindow();
  EXPECT_EQ(added->Name, "Kamera_2");
  EXPECT_EQ(viewer.Camera(), added);
  EXPECT_EQ(cams.CheckedCamera, "Kamera_2");

  // The home camera is never deleted; the active one hands over first.
  int asked = 0;
  // The answer is yes, and the calls are counted, so the test can tell a deletion that was refused
  // outright from one that was asked about.
  cams.OnConfirm = [&](const std::string& text, const std::string& caption) {
    ++asked;
    EXPECT_EQ(text, "Ausgewählte Kamera wirklich löschen?");
    EXPECT_EQ(caption, "löschen?");
    return true;
  };
  cams.SelectedCamera = StandardCameraName;
  cams.DeleteCamera();
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(cams.FindCamera(StandardCameraName));
  // Kamera_2 is the camera in the viewer. The viewer must change to the home camera, or it would
  // be left pointing at a deleted one.
  cams.SelectedCamera = "Kamera_2";
  cams.DeleteCamera();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(cams.FindCamera("Kamera_2"));
  EXPECT_EQ(viewer.Camera(), cams.FindCamera(StandardCameraName));
  // Answering no must leave the camera in place.
  cams.OnConfirm = [](const std::string&, const std::string&) { return false; };
  cams.SelectedCamera = "Kamera_1";
  cams.DeleteCamera();
  EXPECT_TRUE(cams.FindCamera("Kamera_1"));

  // Never the plan camera; "active" marks the 3D camera used last.
  cams.ActivateCamera("Kamera_3");
  // The plan camera is activated last on purpose: Kamera_3, used just before it, must still be the
  // one marked as active.
  cams.ActivateCamera(Std2DCameraName);
  pugi::xml_document d;
  cams.SaveToXML(d);
  const std::string text = Text(d);
  EXPECT_EQ(text.find(Std2DCameraName), std::string::npos);
  // Kamera_3 is written with its position as the first child element.
  EXPECT_NE(text.find("name=\"Kamera_3\"><position>"), std::string::npos);
  EXPECT_NE(text.find("<active>True</active>"), std::string::npos);

  // Older cameras: millimetres and radians.
  cams.ClearCameras();
  // Lengths are divided by 1000 and z changes its sign, so 1000 2000 3000 becomes 1, 2, -3; the
  // older lights exchange y and z instead. The angle of 130 arrives as a focal length of 50, and
  // the zero rotation as a turn of 180 degrees. As the block is marked active, its camera is also
  // the one the viewer shows.
  ASSERT_TRUE(cams.LoadLegacy({"begin tkamera", "QVO_ROTAT=0 0 0", "qvo_transl=1000 2000 3000", "3cam_v_angel=130",
                               "3hlf_aktiv=true", "end tkamera"}));
  TGLCamera* old = cams.FindCamera("Kamera_1");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Position(), (TAffineVector{1, 2, -3}));
  EXPECT_FLOAT_EQ(old->FocalLength, 50);
  EXPECT_FLOAT_EQ(old->TurnAngle(), 180);
  EXPECT_EQ(viewer.Camera(), old);
}

// Compares the exported text line by line, so spaces, tabs and empty lines count as well.
TEST_F(SceneFixture, RayTracerTextOfCamerasAndLights) {
  auto& lights = *m->LightManager;
  auto* l = lights.AddLight();
  // The ray tracer's y points up, so plan coordinates x, y, z are written as x, z, -y: 1, 2, 3
  // becomes <1, 3, -2>. The second light at 0, 0, 1 becomes <0, 1, 0>.
  l->SetPosition(1, 2, 3);
  // A light without shadows is written as shadowless; the other keeps its shadow and gets the area
  // light lines.
  l->CastShadow = false;
  auto* shadowed = lights.AddLight();
  shadowed->SetPosition(0, 0, 1);
  TPOVLines lines;
  lights.ExportPOVRay(lines, true, 3);
  // 0.699999988079071 is the float 0.7 widened to a double and written with fifteen digits. Two
  // empty lines follow each light, and one more ends the section.
  const TPOVLines want{"//Lichter",
                       "light_source",
                       "{",
                       "\t<1, 3, -2>",
                       "\t<0.699999988079071, 0.699999988079071, 0.699999988079071>",
                       "\tshadowless",
                       "}",
                       "",
                       "",
                       "light_source",
                       "{",
                       "\t<0, 1, 0>",
                       "\t<0.699999988079071, 0.699999988079071, 0.699999988079071>",
                       "\tarea_light <0.2, 0, 0>, <0, 0, 0.2>, 3, 3",
                       "\tadaptive 3",
                       "\tjitter",
                       "\tcircular",
                       "\torient",
                       "}",
                       "",
                       "",
                       ""};
  EXPECT_EQ(lines, want);

  m->CameraManager->ActivateCamera(StandardCameraName);
  TGLCamera* c = viewer.Camera();
  // The camera position is written unchanged, unlike that of a light. The view direction goes into
  // look_at, and the translate after it moves both ends: from 1, 2, 3 the camera faces 1, 2, 2.
  c->SetPosition(1, 2, 3);
  c->SetDirection({0, 0, -1});
  TPOVLines cam;
  m->CameraManager->ExportPOVRay(cam);
  ASSERT_GE(cam.size(), 10u);
  EXPECT_EQ(cam[0], "//Aktive Kamera");
  EXPECT_EQ(cam[6], "\tlook_at <0, 0, -1>");
  EXPECT_EQ(cam[7], "\ttranslate <1, 2, 3>");
  EXPECT_EQ(cam[10], "light_source");
}

// The small scene: a green textured square before the camera, rendered
// by povray into a small picture whose middle shows the texture's colour.
TEST_F(SceneFixture, RayTracerRendersTheMaterialsColour) {
  // The picture and the scene live in a temporary folder that is deleted with this object.
  QTemporaryDir dir;
  const std::string texture = dir.filePath("texture/grün.jpg").toStdString();
  // The folder has to exist first, since saving an image does not create it.
  QDir().mkpath(dir.filePath("texture"));
  QImage green(8, 8, QImage::Format_RGB888);
  green.fill(QColor(20, 200, 40));
  ASSERT_TRUE(green.save(QString::fromStdString(texture), "JPEG", 95));
  // The material's name is what the square refers to further down, so the two must agree.
  ASSERT_TRUE(m->MaterialManager->AddMaterialFromFile("Grün", texture, 1, 1));

  m->CameraManager->ActivateCamera(StandardCameraName);
  TGLCamera* c = viewer.Camera();
  // The camera stands three units in front of the square, which lies in the plane z = 0 with its
  // normals towards the camera. The light lands at <0, 2, 3> in the ray tracer's coordinates.
  c->SetPosition(0, 0, 3);
  c->SetDirection({0, 0, -1});
  c->SetUp({0, 1, 0});
  m->LightManager->AddLight()->SetPosition(0, -3, 2);  // in front, in plan coordinates

  TGLFreeForm square;
  auto* mo = square.AddMeshObject();
  mo->Vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mo->Normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mo->TexCoords = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  auto* fg = mo->AddFaceGroup();
  // Each corner has its own normal and texture point, so one index list serves all three.
  fg->VertexIndices = fg->NormalIndices = fg->TexCoordIndices = {0, 1, 2, 2, 3, 0};
  square.Material.LibMaterialName = "Grün";
  // The name alone is not enough: it is looked up in the library this pointer leads to.
  square.Material.MaterialLibrary = &m->MaterialManager->MaterialLibrary;

  // The exports append to the list, so the camera, the light and the mesh together form one scene
  // file.
  TPOVLines lines{"background { color rgb <0, 0, 0> }"};
  m->CameraManager->ExportPOVRay(lines);
  m->LightManager->ExportPOVRay(lines);
  ExportPOVMesh(square, lines, true);
  // The picture's copy has a plain ASCII name.
  const auto map = std::find_if(lines.begin(), lines.end(), [](const std::string& s) { return s.find("image_map") != std::string::npos; });
  ASSERT_NE(map, lines.end());
  // The letter ü is U+00FC and is written as &#xFC; in the file name. A file of exactly that name
  // must exist too, or the ray tracer could not open the picture.
  EXPECT_NE(map->find("gr&#xFC;n.jpg"), std::string::npos) << *map;
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("texture/gr&#xFC;n.jpg")));

  const QString povray = QStandardPaths::findExecutable("povray");
  // The skip comes after the checks of the text, which therefore run even without povray.
  if (povray.isEmpty()) KELMORIA_SKIP_MISSING("povray");
  const QString scene = dir.filePath("szene.pov"), picture = dir.filePath("bild.png");
  {
    // The block closes the stream, so the file is completely written before povray reads it.
    std::ofstream out(scene.toStdString());
    for (const auto& line : lines) out << line << "\n";
  }
  QProcess run;
  run.setWorkingDirectory(dir.path());
  // The options give the input, the output and a size of 40 by 30, turn the preview window off and
  // choose PNG.
  run.start(povray, {"+I" + scene, "+O" + picture, "+W40", "+H30", "-D", "+FN", "-GA"});
  ASSERT_TRUE(run.waitForFinished(60000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  QImage image(picture);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(40, 30));
  const QRgb middle = image.pixel(20, 15);
  // Lighting and JPEG change the exact values, so the channels are compared with each other. The
  // texture has 200 green against 20 red and 40 blue, which leaves a wide margin over the factor
  // 2. The lower limit of 40 rules out a nearly black pixel.
  EXPECT_GT(qGreen(middle), 2 * qRed(middle)) << qRed(middle) << " " << qGreen(middle) << " " << qBlue(middle);
  EXPECT_GT(qGreen(middle), 2 * qBlue(middle));
  EXPECT_GT(qGreen(middle), 40);
  // The corner is the black background.
  EXPECT_LT(qGreen(image.pixel(0, 0)), 20);
}


// A camera away from x = 0 looks at what it faces, and left stays left:
// red left of x = 0, blue right of it, seen obliquely from the front right.
TEST_F(SceneFixture, RayTracerCameraOffTheAxisSeesItsScene) {
  m->CameraManager->ActivateCamera(StandardCameraName);
  TGLCamera* c = viewer.Camera();
  // From 4, 0, 4 the direction -1, 0, -1 leads straight to the origin, so the edge between the two
  // squares falls in the middle of the picture.
  c->SetPosition(4, 0, 4);
  c->SetDirection({-1, 0, -1});
  c->SetUp({0, 1, 0});
  m->LightManager->AddLight()->SetPosition(4, -4, 0);  // plan coordinates: beside the camera

  // Builds an upright rectangle from x0 to x1 in the plane z = 0. The colour sits in the mesh's
  // own material, so no library is needed.
  const auto square = [](float x0, float x1, TVector Colour) {
    auto ff = std::make_unique<TGLFreeForm>();
    auto* mo = ff->AddMeshObject();
    mo->Vertices = {{x0, -1, 0}, {x1, -1, 0}, {x1, 1, 0}, {x0, 1, 0}};
    mo->Normals.assign(4, {0, 0, 1});
    mo->TexCoords = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    auto* fg = mo->AddFaceGroup();
    fg->VertexIndices = fg->NormalIndices = fg->TexCoordIndices = {0, 1, 2, 2, 3, 0};
    ff->Material.FrontProperties.Diffuse = Colour;
    return ff;
  };
  TPOVLines lines{"background { color rgb <0, 0, 0> }"};
  m->CameraManager->ExportPOVRay(lines);
  // The direction is written at length one: -1, 0, -1 becomes about -0.707, 0, -0.707. The search
  // accepts a line that starts this way.
  const auto look = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("\tlook_at <-0.7", 0) == 0; });
  EXPECT_NE(look, lines.end()) << "the view direction as it is";
  m->LightManager->ExportPOVRay(lines);
  ExportPOVMesh(*square(-2, 0, {1, 0, 0, 1}), lines, true);
  ExportPOVMesh(*square(0, 2, {0, 0, 1, 1}), lines, true);

  const QString povray = QStandardPaths::findExecutable("povray");
  if (povray.isEmpty()) KELMORIA_SKIP_MISSING("povray");
  QTemporaryDir dir;
  const QString scene = dir.filePath("szene.pov"), picture = dir.filePath("bild.png");
  {
    std::ofstream out(scene.toStdString());
    for (const auto& line : lines) out << line << "\n";
  }
  QProcess run;
  run.setWorkingDirectory(dir.path());
  run.start(povray, {"+I" + scene, "+O" + picture, "+W40", "+H30", "-D", "+FN", "-GA"});
  ASSERT_TRUE(run.waitForFinished(60000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  QImage image(picture);
  ASSERT_EQ(image.size(), QSize(40, 30));
  // Columns 17 and 24 lie on either side of the middle column 20. A mirrored picture would
  // exchange the colours and fail both comparisons.
  const QRgb left = image.pixel(17, 15), right = image.pixel(24, 15);
  EXPECT_GT(qRed(left), 30) << qRed(left) << " " << qGreen(left) << " " << qBlue(left);
  EXPECT_GT(qRed(left), 2 * qBlue(left));
  EXPECT_GT(qBlue(right), 30) << qRed(right) << " " << qGreen(right) << " " << qBlue(right);
  EXPECT_GT(qBlue(right), 2 * qRed(right));
}

}  // namespace
}  // namespace kelmoria
