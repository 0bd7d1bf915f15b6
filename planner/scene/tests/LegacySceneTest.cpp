// Older text scenes: what they bring, and bad files that change nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>

#include "BZip2Streams.h"
#include "GLSceneManager.h"
#include "LegacyPlacement.h"
#include "UnitBase64.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

// A viewer with a fixed size and no window. Handing it to the manager lets a test ask which camera
// the load has made current.
class TViewer : public TGLSceneViewer {
 public:
  int Width() const override { return 100; }
  int Height() const override { return 100; }
};

// Takes the text as one string, so a test can pack content that does not match the header. The
// header is 256 bytes: a length byte, the signature and zeros, for example 10 followed by the ten
// characters of the default. The packed text starts right after it. The signature may have at most
// 255 characters, otherwise the header would grow.
std::string Container(const std::string& Text, const std::string& Signature = "Kelmoria d") {
  std::string header(256, '\0');
  header[0] = static_cast<char>(Signature.size());
  header.replace(1, Signature.size(), Signature);
  TMemoryStream source(Text), packed;
  BZCompressStream(&source, &packed);
  return header + packed.DataString();
}

std::string Body(const std::vector<std::string>& Lines) {
  std::string s;
  for (const auto& l : Lines) s += l + "\r\n";
  return s;
}

// The tests below replace lines by index: 2 is the layer, 8 the light's switch and 13 the camera's
// switch. A line added in between would shift these and make the wrong section bad.
const std::vector<std::string> GoodScene = {"Kelmoria d",
                                            "begin tebene",
                                            "ebene=2 true W\xe4nde",  // cp1252, as the files are
                                            "aktivebene=2",
                                            "end tebene",
                                            "begin tlicht",
                                            "qvo_ebene=2",
                                            "qvo_transl=1000 2000 3000",
                                            "3hlf_aktiv=true",
                                            "end tlicht",
                                            "begin tkamera",
                                            "qvo_rotat=0 0 0",
                                            "qvo_transl=0 1600 5000",
                                            "3hlf_aktiv=true",
                                            "end tkamera",
                                            "Pool_blocks data_begin",
                                            "Pool_blocks data_end"};

// The viewer is declared before the manager that points to it and is therefore destroyed after it.
// Messages of the file reader and of the material manager go into one list, so a test sees them in
// the order they came.
struct LegacyFixture : ::testing::Test {
  TViewer viewer;
  std::unique_ptr<TGLSceneManager> m;
  std::vector<std::string> messages;
  void SetUp() override {
    PlannerFormatsSlots().LegacyFileMessage = [this](TLegacyMessageKind, const std::string& t) { messages.push_back(t); };
    PlannerSceneSlots().MaterialManagerMessage = [this](const std::string& t) { messages.push_back(t); };
    // The pictures must be there before the manager is made, because its materials look for them
    // while it is constructed.
    WriteDefaultMaterialPictures(TqvoConfig::GetTempDir());
    m = std::make_unique<TGLSceneManager>(false, nullptr, &viewer);
    // The renamed layer and the light at 7, 7, 7 are marks that the good scene does not contain.
    // ExpectUnchanged looks for them after a failed load.
    m->LayerManager->Rename(5, "Vorher");
    m->LightManager->AddLight()->SetPosition(7, 7, 7);
    messages.clear();
  }
  void TearDown() override {
    PlannerFormatsSlots().LegacyFileMessage = nullptr;
    PlannerSceneSlots().MaterialManagerMessage = nullptr;
  }
  void ExpectUnchanged() {
    EXPECT_EQ(m->LayerManager->LayerName(5), "Vorher");
    // An ASSERT in a helper leaves just the helper. Here it keeps Children(0) from being asked of
    // an empty list.
    ASSERT_EQ(m->LightManager->Count(), 1);
    EXPECT_EQ(m->LightManager->Children(0)->Position(), (gl::TAffineVector{7, 7, 7}));
  }
};

TEST_F(LegacyFixture, AGoodSceneBringsLayersLightsAndCameras) {
  TMemoryStream s(Container(Body(GoodScene)));
  ASSERT_TRUE(m->LoadLegacyScene(s));
  // The file holds the umlaut as the single byte E4; in the program it is UTF-8.
  EXPECT_EQ(m->LayerManager->LayerName(2), "Wände");
  EXPECT_EQ(m->LayerManager->ActiveLayer, 2);
  // The light set up before the load is gone: a loaded scene replaces the old lights and does not
  // add to them.
  ASSERT_EQ(m->LightManager->Count(), 1);
  EXPECT_EQ(m->LightManager->Children(0)->Position(), (gl::TAffineVector{1, 3, 2}));
  // The file names no colour, so this is the default of a loaded light.
  EXPECT_EQ(dynamic_cast<TGLLight*>(m->LightManager->Children(0))->Diffuse, (gl::TVector{0.7f, 0.7f, 0.7f, 1}));
  ASSERT_TRUE(m->CameraManager->FindCamera("Kamera_1"));
  EXPECT_EQ(viewer.Camera(), m->CameraManager->FindCamera("Kamera_1"));
  // Cameras change axes in another way than objects: y stays the height and z turns its sign, so 0
  // 1600 5000 becomes 0, 1.6, -5. The light above had y and z exchanged.
  EXPECT_EQ(viewer.Camera()->Position(), (gl::TAffineVector{0, 1.6f, -5}));
}

TEST_F(LegacyFixture, BadFilesChangeNothing) {
  struct Case {
    std::string bytes;
    bool raises;
    std::string message;
  };
  const std::string good = Container(Body(GoodScene));
  std::vector<std::string> layers = GoodScene;
  // Capitals are enough to make the switch of a layer invalid.
  layers[2] = "ebene=2 TRUE W\xe4nde";
  std::vector<std::string> lights = GoodScene;
  lights[8] = "3hlf_aktiv=vielleicht";
  std::vector<std::string> cameras = GoodScene;
  cameras[13] = "3hlf_aktiv=ja";
  // An unknown signature returns false with a message, while damage behind a known one raises an
  // exception. Letter case in the signature matters, and the text must open with the right
  // signature too, not just the header. Bytes after the packed stream count as damage just like
  // missing ones.
  const Case cases[] = {
      {Container(Body(GoodScene), "Kelmoria x"), false, "Keine gültige Dateiversion"},
      {Container(Body(GoodScene), "kelmoria d"), false, "Keine gültige Dateiversion"},
      {Container("Kelmoria c\r\nbegin tlicht\r\n"), false, "Keine gültige Dateiversion"},  // text of another kind
      {good.substr(0, 200), true, "Die Szene ist beschädigt oder unvollständig."},
      {good.substr(0, good.size() - 20), true, "Die Szene ist beschädigt oder unvollständig."},
      {good + "Rest", true, "Die Szene ist beschädigt oder unvollständig."},
      {Container(Body(layers)), true, "Fehler beim Laden der Ebenen"},
      {Container(Body(lights)), true, "Fehler beim Laden der Lichtquellen"},
      {Container(Body(cameras)), true, "Fehler beim Laden der Kameras"},
  };
  for (const auto& c : cases) {
    messages.clear();
    TMemoryStream s(c.bytes);
    if (c.raises) {
      try {
        m->LoadLegacyScene(s);
        ADD_FAILURE() << "no exception for " << c.message;
      } catch (const Tqvo_exception& e) {
        EXPECT_EQ(e.what(), c.message);
      }
    } else {
      EXPECT_FALSE(m->LoadLegacyScene(s));
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    // Checked after each case on the same manager, so a partly applied load is pinned to the file
    // that caused it.
    ExpectUnchanged();
  }
  messages.clear();
  // The overload with a path reports a file that cannot be opened through the slot and does not
  // throw.
  EXPECT_FALSE(m->LoadLegacyScene("/nicht/da.qvo"));
  EXPECT_EQ(messages, std::vector<std::string>{"Datei \"/nicht/da.qvo\" kann nicht geöffnet werden"});
}

TEST_F(LegacyFixture, AColourTablePictureThatIsNoImage) {
  std::vector<std::string> lines = GoodScene;
  // Two entries with an unreadable picture, the second also with .. as its folder key. The message
  // for the second speaks of the picture and not of the name, so the picture is examined first.
  const std::vector<std::string> table = {"data_begin farbtab", "farbtab.hersteller=ABC", "farbtab.name=kaputt",
                                          "farbtab.bitmap=" + Base64Encode("kein Bild"), "data_end farbtab",
                                          "data_begin farbtab", "farbtab.hersteller=..", "farbtab.name=weg",
                                          "farbtab.bitmap=" + Base64Encode("kein Bild"), "data_end farbtab"};
  lines.insert(lines.end(), table.begin(), table.end());
  const std::string root = m->MaterialManager->TextureRoot();
  QTemporaryDir probe;  // the temporary folder's own files stay as they are
  QStringList before;
  for (QDirIterator it(QString::fromStdString(root), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) before << it.next();
  TMemoryStream s(Container(Body(lines)));
  // A bad texture costs a message, not the scene.
  ASSERT_TRUE(m->LoadLegacyScene(s));
  EXPECT_EQ(messages, (std::vector<std::string>{"Die Textur \"kaputt\" ist kein lesbares Bild.",
                                                "Die Textur \"weg\" ist kein lesbares Bild."}));
  QStringList after;
  for (QDirIterator it(QString::fromStdString(root), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) after << it.next();
  // Neither entry may leave a file behind, not even for a moment that outlasts the load.
  EXPECT_EQ(after, before);
  EXPECT_FALSE(m->MaterialManager->FindMaterial("kaputt"));
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

// The numbers differ on each axis, so an exchange that is missing or done twice would show.
TEST(LegacyPlacementTest, ScalesMovesAndTurns) {
  LegacyPlacement p;
  p.Scale = {2, 3, 4};
  p.Position = {1000, 2000, 3000};
  p.Rotation = {0, static_cast<float>(M_PI / 2), 0};  // 90 degrees about the file's y
  // Converts the placement in place and must run just once; both calls below work on the converted
  // values.
  ConvertPlacementMMToGL(p);
  gl::TGLDummyCube o;
  // The object starts with a z scale other than 1, which tells multiplying from overwriting.
  o.SetScale({1, 1, 0.5f});
  ApplyPlacement(o, p);
  // The file's 2, 3, 4 becomes 2, 4, 3 by the change of axes, and times 1, 1, 0.5 it gives 2, 4,
  // 1.5.
  EXPECT_EQ(o.Scale(), (gl::TAffineVector{2, 4, 1.5f}));
  EXPECT_EQ(o.Position(), (gl::TAffineVector{1, 3, 2}));
  // After the conversion the file's y turn is the roll.
  EXPECT_NEAR(o.RollAngle(), 270, 1e-4);  // -90, kept from 0 to 360
  EXPECT_NEAR(o.TurnAngle(), 0, 1e-4);
  // Adds the turn to the one already there: 270 less 90 is 180. The scale is multiplied in once
  // more, 2·2, 4·4 and 1.5·3.
  ApplyPlacementAddRotation(o, p);
  EXPECT_NEAR(o.RollAngle(), 180, 1e-4);
  EXPECT_EQ(o.Scale(), (gl::TAffineVector{4, 16, 4.5f}));
}

}  // namespace
}  // namespace kelmoria
