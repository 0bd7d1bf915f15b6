// The viewer operations of the control: named camera views, the block
// names and the GEO and EGMS conversions with their message texts.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstring>

#include "BZip2Streams.h"
#include "GLObjectContainer.h"
#include "GLScene.h"
#include "GLSceneManager.h"
#include "KubrixControl.h"
#include "KubrixTestFiles.h"
#include "KubrixViewer.h"
#include "Streams.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;
using namespace kubrix_test;

// Takes the place of a centre component that is 0, and is also added to z in the top and bottom
// views.
constexpr float Tiny = 0.000001f;

// Undoes the bzip2 packing of the conversions' output, so that tests can search the plain text.
std::string Unpacked(TMemoryStream& packed) {
  TMemoryStream out;
  BZDecompressStream(&packed, &out);
  return out.DataString();
}

// For a centre (x, y, z), top is (x, 2z, Tiny - y) and front is (x, z, 2y); bottom and back flip
// the sign of the doubled part. Left and right are (-2x, z, -y) and (2x, z, -y). So (1, 2, 3) seen
// from the top gives (1, 6, Tiny - 2). Names are matched by case: "Top" is as unknown as
// "diagonal" and returns the previous position.
TEST(KubrixCamera, NamedViewsGoldenPositions) {
  const TAffineVector previous{7, 8, 9};
  struct Case {
    const char* view;
    TAffineVector min, max, expected;
  } cases[] = {
      // centre (1, 2, 3)
      {"top", {0, 0, 0}, {2, 4, 6}, {1, 6, Tiny - 2}},
      {"bottom", {0, 0, 0}, {2, 4, 6}, {1, -6, Tiny - 2}},
      {"front", {0, 0, 0}, {2, 4, 6}, {1, 3, 4}},
      {"back", {0, 0, 0}, {2, 4, 6}, {1, 3, -4}},
      {"left", {0, 0, 0}, {2, 4, 6}, {-2, 3, -2}},
      {"right", {0, 0, 0}, {2, 4, 6}, {2, 3, -2}},
      // centred at the origin: every component counts as 0.000001
      {"top", {-1, -1, -1}, {1, 1, 1}, {Tiny, 2 * Tiny, 0}},
      {"right", {-1, -1, -1}, {1, 1, 1}, {2 * Tiny, Tiny, -Tiny}},
      {"diagonal", {0, 0, 0}, {2, 4, 6}, previous},
      {"Top", {0, 0, 0}, {2, 4, 6}, previous},
  };
  for (const auto& c : cases) {
    const TAffineVector p = NamedViewCameraPosition(c.view, c.min, c.max, previous);
    // EXPECT_FLOAT_EQ allows 4 units in the last place, about 0.0000005 near -2, so a result
    // without the added Tiny would still be noticed.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p[i], c.expected[i]) << c.view << " component " << i;
  }
}

// The names run from the general to the particular, the reverse of the conversions' parameters,
// which take "plate", "tisch", "KEL". The flag of OFMLBlockName picks the suffix: false gives
// _GEO, true _EGMS.
TEST(KubrixConversions, BlockNames) {
  EXPECT_EQ(GeoJsonBlockName("KEL", "tisch", "plate"), "KEL::tisch::plate");
  EXPECT_EQ(OFMLBlockName("KEL", "tisch", "plate", false), "KEL_tisch_plate_GEO");
  EXPECT_EQ(OFMLBlockName("KEL", "tisch", "plate", true), "KEL_tisch_plate_EGMS");
}

class KubrixViewer : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  std::filesystem::path Dir() const { return dir_.path().toStdString(); }
  // Made anew for each test but shared by the rows of a table, so a row starts with the graphic
  // that the row before it left.
  TKubrixBlockViewer viewer_{nullptr, 0xFFFFFF, false, true, false, false};
};

TEST_F(KubrixViewer, GeoToJsonAsTable) {
  struct Case {
    const char* why;
    const char* name;
    std::string text;
    bool output;
  } cases[] = {
      {"a box", "box.geo", BoxGEO(1, 2, 3), true},
      {"the extension in capitals", "BOX.GEO", BoxGEO(1, 1, 1), true},
      {"another extension", "box.txt", BoxGEO(1, 1, 1), false},
      {"faces of two indices only", "flat.geo", "3 1\n0 0 0\n1 0 0\n0 1 0\n2 1 2\n", false},
      {"garbage", "junk.geo", "\x01\x02 nonsense\n", false},
  };
  for (const auto& c : cases) {
    const std::string file = WriteFile(Dir(), c.name, c.text);
    // The old content must not survive: a failed conversion has to leave the stream empty.
    // Likewise Graphic must be null after it, although the good rows before set one.
    TMemoryStream out("old");
    viewer_.ConvertGeoToJson(file, "plate", "tisch", "KEL", &out);
    if (!c.output) {
      EXPECT_EQ(out.Size(), 0) << c.why;
      EXPECT_EQ(viewer_.Graphic, nullptr) << c.why;
      continue;
    }
    ASSERT_GT(out.Size(), 0) << c.why;
    const std::string plain = Unpacked(out);
    ASSERT_GE(plain.size(), 4u) << c.why;
    std::uint32_t n = 0;
    // The unpacked text starts with the length of the rest in four bytes, lowest first, so the
    // loop runs from byte 3 down. Bytes 44, 1, 0, 0 give 1 * 256 + 44 = 300.
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(plain[i]);
    EXPECT_EQ(n, plain.size() - 4) << c.why;
    EXPECT_NE(plain.find("\"N\":\"KEL::tisch::plate\""), std::string::npos) << c.why;
    EXPECT_NE(viewer_.Graphic, nullptr) << c.why;
  }
  TMemoryStream out("old");
  viewer_.ConvertGeoToJson((Dir() / "missing.geo").string(), "a", "b", "c", &out);
  EXPECT_EQ(out.Size(), 0);
}

TEST_F(KubrixViewer, OFMLBlockAsTable) {
  struct Case {
    const char* why;
    const char* name;  // nullptr: a missing file
    std::string text;
    std::string msgAfterFile;  // Msg = prefix + file + this; empty: success
    const char* prefix;
  } cases[] = {
      {"a GEO box", "box.geo", BoxGEO(1, 1, 1), "", ""},
      {"an EGMS square", "sq.EGMS", SquareEGMS(), "", ""},
      {"a missing file", nullptr, "", "  --> Datei nicht gefunden", " Warnung bei: "},
      {"a text file", "notes.txt", "x", "  --> falsche Dateiendung", " Warnung bei: "},
      {"GEO faces of two indices", "flat.geo", "3 1\n0 0 0\n1 0 0\n0 1 0\n2 1 2\n", "  --> leerer Block",
       " Warnung bei: "},
  };
  for (const auto& c : cases) {
    const std::string file = c.name ? WriteFile(Dir(), c.name, c.text) : (Dir() / "gone.geo").string();
    TMemoryStream out("old");
    // A success must clear the message and a failure must replace it, not append to it.
    std::string msg = "stale";
    viewer_.ConvertOFMLBlock(file, "plate", "tisch", "KEL", "3", &out, msg);
    if (c.msgAfterFile.empty()) {
      EXPECT_EQ(msg, "") << c.why;
      ASSERT_GT(out.Size(), 0) << c.why;
      const std::string xml = Unpacked(out);
      EXPECT_NE(xml.find("Kelmoria gl_block"), std::string::npos) << c.why;
      // Searched without the suffix, because the GEO and the EGMS rows both pass here.
      EXPECT_NE(xml.find("KEL_tisch_plate_"), std::string::npos) << c.why;
      EXPECT_NE(viewer_.Graphic, nullptr) << c.why;
    } else {
      EXPECT_EQ(msg, c.prefix + file + c.msgAfterFile) << c.why;
      EXPECT_EQ(out.Size(), 0) << c.why;
      EXPECT_EQ(viewer_.Graphic, nullptr) << c.why;
    }
  }
}

TEST_F(KubrixViewer, EgmsWithoutHeaderNamesTheReaderErrorThenTheEmptyBlock) {
  const std::string file = WriteFile(Dir(), "bad.egms", "no symbol here\n");
  TMemoryStream out;
  std::string msg;
  viewer_.ConvertOFMLBlock(file, "p", "s", "h", "1", &out, msg);
  // The reader's error and the warning about the empty block follow each other with no separator
  // but the blank that starts the second.
  EXPECT_EQ(msg, " Fehler bei: " + file + "   keine EGM Datei! Warnung bei: " + file + "  --> leerer Block");
  EXPECT_EQ(out.Size(), 0);
}

TEST_F(KubrixViewer, NamedOrthogonalViewPutsTheTargetOnTheCentre) {
  const std::string file = WriteFile(Dir(), "box.geo", BoxGEO(2, 4, 6));
  TMemoryStream out;
  viewer_.ConvertGeoToJson(file, "p", "s", "h", &out);
  ASSERT_NE(viewer_.Graphic, nullptr);
  TAffineVector min, max;
  viewer_.Graphic->ContainerBounds(min, max);
  const TAffineVector c = gl::VectorScale(gl::VectorAdd(min, max), 0.5f);
  viewer_.SetCameraByName("top", 1);
  EXPECT_EQ(viewer_.ViewName, "top");
  EXPECT_EQ(viewer_.Options.CameraMode, 1);
  EXPECT_FLOAT_EQ(viewer_.TargetPosition[0], c[0]);
  // The scene has its height in y where the block has it in z: a block centre (1, 2, 3) becomes
  // the target (1, 3, -2), with the graphic's own z position added to the height.
  EXPECT_FLOAT_EQ(viewer_.TargetPosition[1], c[2] + viewer_.Graphic->Position()[2]);
  EXPECT_FLOAT_EQ(viewer_.TargetPosition[2], -c[1]);
  // The empty previous position doesn't matter here, as a known name doesn't fall back on it.
  const TAffineVector named = NamedViewCameraPosition("top", min, max, {});
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(viewer_.PerspectivePosition[i], named[i]);
  viewer_.SetCameraByName("diagonal", 0);
  // Style 1 gave camera mode 1, style 0 gives mode 3. The mode changes even though the view name
  // is unknown; only the position stays.
  EXPECT_EQ(viewer_.Options.CameraMode, 3);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(viewer_.PerspectivePosition[i], named[i]) << "kept";
}

TEST_F(KubrixViewer, TheOrthogonalFrontViewDrawsTheBoxAtTheCentre) {
  viewer_.SetBackgroundColor(0x000000);
  viewer_.resize(400, 400);
  viewer_.show();
  TMemoryStream out;
  viewer_.ConvertGeoToJson(WriteFile(Dir(), "box.geo", BoxGEO(1, 1, 1)), "p", "s", "h", &out);
  ASSERT_NE(viewer_.Graphic, nullptr);
  viewer_.SetCameraByName("front", 1);
  // The picture has the size asked for, not the widget's 400 x 400. RGB32 makes each pixel opaque,
  // so it can be compared with qRgb, whose alpha is 255.
  const QImage p = viewer_.GetBitmap(QSize(200, 200)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(p.size(), QSize(200, 200));
  if (qEnvironmentVariableIsSet("KUBRIX_SHOTS")) p.save("/tmp/kubrix-front-ortho.png");
  const QRgb black = qRgb(0, 0, 0);
  EXPECT_NE(p.pixel(100, 100), black) << "the box covers the centre";
  for (auto [x, y] : {std::pair{2, 2}, {197, 2}, {2, 197}, {197, 197}})
    EXPECT_EQ(p.pixel(x, y), black) << "a corner at " << x << "," << y << " stays background";
}

// The article drawing, on the control itself.
TEST(KubrixDrawArticle, FailuresAndTheTypeMessage) {
  // Static, so that the lambda can reach it without a capture.
  static QString shown;
  // The handler is a static member and outlives this test, so it is put back to nullptr at the
  // end.
  kubrix::TKubrix::ShowMessage = [](QWidget*, const QString& text) { shown = text; };
  QWidget host;
  host.resize(300, 200);
  host.show();
  kubrix::TKubrix control(nullptr);
  ASSERT_EQ(control.GL_CreateGLWindow(0xFFFFFF, false, true, false, false), kubrix::S_OK);
  std::int32_t id = 0;
  QString type = "FOS";
  EXPECT_EQ(control.GL_DrawArticle(&host, type), kubrix::E_FAIL) << "no configurator attached";
  EXPECT_EQ(control.LastError(), "Es ist kein Konfigurator verbunden.");
  control.GL_GetCurrentID(id);
  EXPECT_EQ(id, -1) << "a failed draw keeps the id";
  EXPECT_EQ(control.parentWidget(), &host) << "docked into the typed host";
  type = "XYZ";
  // An unknown type counts as handled: it is reported through ShowMessage, and the call succeeds.
  EXPECT_EQ(control.GL_DrawArticle(&host, type), kubrix::S_OK);
  EXPECT_EQ(shown, "Artikeltyp = XYZ");
  type.clear();
  // An empty type takes the control out of its host and hides it.
  EXPECT_EQ(control.GL_DrawArticle(&host, type), kubrix::S_OK);
  EXPECT_EQ(control.parentWidget(), nullptr);
  EXPECT_FALSE(control.isVisible());
  type = "OCD21";
  EXPECT_EQ(control.GL_DrawArticle(nullptr, type), kubrix::E_FAIL);
  EXPECT_FALSE(control.LastError().isEmpty());
  // a hidden host: docked, nothing drawn, no failure
  QWidget hidden;
  // Drops the text of the earlier call, so that an empty string below proves that no message came
  // for the hidden host.
  shown.clear();
  type = "XYZ";
  EXPECT_EQ(control.GL_DrawArticle(&hidden, type), kubrix::S_OK);
  EXPECT_EQ(control.parentWidget(), &hidden);
  EXPECT_TRUE(shown.isEmpty());
  // hidden is declared after control and so destroyed first, and a QWidget deletes its children.
  // Without this line it would delete control, which lives on the stack.
  control.setParent(nullptr);
  kubrix::TKubrix::ShowMessage = nullptr;
}

}  // namespace
}  // namespace kelmoria
