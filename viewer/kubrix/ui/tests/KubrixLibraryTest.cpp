// The control loaded from libKubrix.so the way a host loads it: a block
// converted and drawn, its picture where the block's projection falls, the
// block stream round trip, and bad input that fails and keeps the picture;
// the parts of a parts list from a block-pool file; GEO and EGMS files of
// catalogue articles converted through the library, and damaged ones.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "GLObjectContainer.h"
#include "IKubrix.h"
#include "KubrixTestFiles.h"
#include "KubrixViewer.h"
#include "Streams.h"

namespace kelmoria {
namespace {

namespace kx = kelmoria::kubrix;
using namespace kubrix_test;

using TCreate = kx::HRESULT (*)(QWidget*, kx::IKubrix**);

// Yields the library's entry point, or nullptr when the library or the symbol can't be found.
// Statics are initialised in order on the first call, so LANGUAGE is set before the library is
// opened; the handle is then kept for the whole run and not closed, so code of the controls stays
// mapped.
TCreate Factory() {
  // The library sets up its own translation from the environment when it
  // is first created; the messages below are its German ones.
  static const bool german = (qputenv("LANGUAGE", "de"), true);
  (void)german;
  // RTLD_NOW makes an unresolved symbol fail here, not at the first call that needs it. RTLD_LOCAL
  // keeps the library's symbols out of the lookup of libraries loaded later, which matters because
  // this test also uses viewer classes directly.
  static void* lib = dlopen(KUBRIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  return reinterpret_cast<TCreate>(dlsym(lib, "CreateKubrix"));
}

// Folds a missing library, a missing symbol and a failing factory call into one nullptr, which
// callers have to check. On success the raw pointer goes straight into the unique_ptr, which owns
// the control from then on.
std::unique_ptr<kx::IKubrix> NewControl(QWidget* parent) {
  kx::IKubrix* c = nullptr;
  TCreate create = Factory();
  if (!create || !kx::Succeeded(create(parent, &c))) return nullptr;
  return std::unique_ptr<kx::IKubrix>(c);
}

// GL_GetArticlesBitmap3D takes a BMP and writes its picture back into the same array; the picture
// comes back at the size of the BMP handed in, so this blank one is how a test picks the size.
QByteArray BlankBitmap(int w, int h) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(Qt::black);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  image.save(&b, "BMP");
  return bytes;
}

class KubrixLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.resize(400, 300);
    control_ = NewControl(&host_);
    ASSERT_NE(control_, nullptr) << dlerror();
  }
  // A 1 x 1 x 1 box shown in the control, on a black background.
  void ShowBox() {
    ASSERT_EQ(control_->GL_CreateGLWindow(0x1FFFFFFF, false, true, false, false), kx::S_OK);
    const std::string file = WriteFile(dir_.path().toStdString(), "box.geo", BoxGEO(1, 1, 1));
    QByteArray json;
    ASSERT_EQ(control_->GL_ConvertGeoJson(QString::fromStdString(file), "box", "tisch", "KEL", json), kx::S_OK);
    ASSERT_FALSE(json.isEmpty());
    ASSERT_EQ(control_->GL_SetColor(0x000000), kx::S_OK);
    // the host shows the control at its size
    control_->Widget()->setGeometry(0, 0, 400, 300);
    host_.show();
    // Delivers the pending show and resize events, so that the control has its 400 x 300 geometry
    // before a test draws.
    QApplication::processEvents();
  }
  // The ASSERT macros return without a value and can't be used in a method that returns one, so a
  // failing call is only recorded here and the test goes on with whatever the array holds.
  QImage Picture(int w, int h) {
    QByteArray bmp = BlankBitmap(w, h);
    EXPECT_EQ(control_->GL_GetArticlesBitmap3D(bmp, 0), kx::S_OK) << control_->LastError().toStdString();
    return QImage::fromData(bmp, "BMP");
  }
  QTemporaryDir dir_;
  QWidget host_;
  // Declared after host_ and so destroyed before it: the control goes while its parent widget
  // still exists.
  std::unique_ptr<kx::IKubrix> control_;
};

TEST_F(KubrixLibrary, OnlyTheFactoryIsExported) {
  void* lib = dlopen(KUBRIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(dlsym(lib, "CreateKubrix"), nullptr);
  // The mangled name of TKubrix::GL_CreateGLWindow with one int and four bool parameters. It must
  // follow the signature: after a change there, the old name would be absent whether or not the
  // method is exported.
  EXPECT_EQ(dlsym(lib, "_ZN7kelmoria6kubrix6TKubrix17GL_CreateGLWindowEibbbb"), nullptr);
  kx::HRESULT (*create)(QWidget*, kx::IKubrix**) = Factory();
  EXPECT_EQ(create(nullptr, nullptr), kx::E_POINTER);
}

TEST_F(KubrixLibrary, MethodsBeforeTheViewerFailWithAMessage) {
  std::int32_t id = 5;
  EXPECT_EQ(control_->GL_GetCurrentID(id), kx::S_OK);
  // The id is 0 while there is no viewer and -1 once there is one that shows no article. The call
  // succeeds in both states, unlike GL_GetSize and GL_SetCam, which need the viewer.
  EXPECT_EQ(id, 0);
  double x = 1, y = 1, z = 1;
  EXPECT_EQ(control_->GL_GetSize(x, y, z), kx::E_FAIL);
  EXPECT_EQ(control_->LastError(), "Der Blockbetrachter wurde noch nicht angelegt.");
  EXPECT_EQ(control_->GL_SetCam("top", 1), kx::E_FAIL);
  ASSERT_EQ(control_->GL_CreateGLWindow(0, true, true, false, false), kx::S_OK);
  // A successful call clears the message that the failed ones before it left.
  EXPECT_TRUE(control_->LastError().isEmpty());
  control_->GL_GetCurrentID(id);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(control_->GL_GetSize(x, y, z), kx::S_OK);
  // All three started at 1 and the failed call is followed by this one, so a sum of 0 means that
  // the sizes were written.
  EXPECT_EQ(x + y + z, 0) << "no graphic shown";
}

TEST_F(KubrixLibrary, TheBlockIsDrawnWhereItsProjectionFalls) {
  ShowBox();
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(control_->GL_GetSize(x, y, z), kx::S_OK);
  EXPECT_NEAR(x, 1, 1e-5);
  EXPECT_NEAR(y, 1, 1e-5);
  EXPECT_NEAR(z, 1, 1e-5);
  // Fitted, the box fills much of the picture and leaves its corners free,
  // orthogonally and in perspective.
  for (const char* view : {"front", "top", "left"}) {
    for (int style : {1, 0}) {
      ASSERT_EQ(control_->GL_SetCam(view, style), kx::S_OK);
      const QImage p = Picture(200, 150);
      ASSERT_EQ(p.size(), QSize(200, 150));
      // With KUBRIX_SHOTS set in the environment the pictures are kept for a look by eye, for
      // example as /tmp/kubrix-front-1.png.
      if (qEnvironmentVariableIsSet("KUBRIX_SHOTS")) p.save(QString("/tmp/kubrix-%1-%2.png").arg(view).arg(style));
      const QRgb background = qRgb(0, 0, 0);
      EXPECT_NE(p.pixel(100, 75), background) << view << style << ": the box covers the centre";
      for (const QPoint& corner : {QPoint(1, 1), QPoint(198, 1), QPoint(1, 148), QPoint(198, 148)})
        EXPECT_EQ(p.pixel(corner), background) << view << style << ": a corner stays background";
      int covered = 0;
      for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) covered += p.pixel(x, y) != background;
      const double share = static_cast<double>(covered) / (p.width() * p.height());
      // Of the 200 x 150 = 30000 pixels, the square face seen orthogonally can take at most 150 x
      // 150 = 22500, a share of 0.75, when it just fits the height. The bounds leave room for a
      // margin around it, and the lower one is looser in perspective, where the box may come out
      // smaller.
      EXPECT_GT(share, style == 1 ? 0.4 : 0.15) << view << style << ": the box fills the view";
      EXPECT_LT(share, 0.9) << view << style;
    }
  }
}

TEST_F(KubrixLibrary, BlockStreamRoundTripAndBadInputKeepsThePicture) {
  // the stored stream of a box graphic, as a viewer of the program writes it
  TKubrixBlockViewer maker(nullptr, clNone, false, true, false, false);
  TMemoryStream packed;
  // Run for the graphic it leaves in maker.Graphic; the packed JSON itself isn't looked at.
  maker.ConvertGeoToJson(WriteFile(dir_.path().toStdString(), "box.geo", BoxGEO(1, 1, 1)), "b", "s", "h", &packed);
  ASSERT_NE(maker.Graphic, nullptr);
  TMemoryStream blocks;
  ASSERT_TRUE(maker.SaveToBlockStream(false, &blocks, {maker.Graphic->ID()}));
  const QByteArray stream = QByteArray::fromStdString(blocks.DataString());
  bool res = false;

  // A second control that has shown nothing yet, so the size read below can come only from the
  // loaded stream. As a local it is destroyed before the fixture's host_, its parent.
  auto other = NewControl(&host_);
  ASSERT_EQ(other->GL_CreateGLWindow(0, false, true, false, false), kx::S_OK);
  kx::TIDList olds, news;
  ASSERT_EQ(other->GL_LoadFromBlockStream(stream, olds, news, res), kx::S_OK) << other->LastError().toStdString();
  EXPECT_TRUE(res);
  double x = 0, y = 0, z = 0;
  other->GL_GetSize(x, y, z);
  EXPECT_NEAR(x * y * z, 1, 1e-4);
  ASSERT_EQ(news.size(), 1u);
  QByteArray again;
  // Saves by the id that loading has just reported in news, which shows that this id names the
  // loaded graphic.
  EXPECT_EQ(other->GL_SaveToBlockStream(true, again, news, res), kx::S_OK);
  EXPECT_TRUE(res);
  EXPECT_FALSE(again.isEmpty());

  struct Case {
    const char* why;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"garbage", QByteArray("no bzip2 here at all")},
  };
  for (const auto& c : cases) {
    // Values that a failing load must treat differently: res has to turn false, while olds has to
    // keep its 7. Both are set anew for each case.
    olds = {7};
    res = true;
    EXPECT_EQ(other->GL_LoadFromBlockStream(c.bytes, olds, news, res), kx::E_FAIL) << c.why;
    EXPECT_FALSE(res) << c.why;
    EXPECT_FALSE(other->LastError().isEmpty()) << c.why;
    EXPECT_EQ(olds, kx::TIDList{7}) << c.why;
    double a = 0, b = 0, d = 0;
    other->GL_GetSize(a, b, d);
    EXPECT_NEAR(a * b * d, 1, 1e-4) << c.why << ": the last picture stays";
  }
  QByteArray out("keep");
  // No graphic has this id. The save must fail as a whole and leave the caller's array as it was,
  // as the failing picture call below does.
  EXPECT_EQ(other->GL_SaveToBlockStream(false, out, {123456}, res), kx::E_FAIL);
  EXPECT_EQ(other->LastError(), "Die Grafik 123456 ist nicht vorhanden.");
  EXPECT_EQ(out, "keep");
  QByteArray bmp("not a bitmap");
  EXPECT_EQ(other->GL_GetArticlesBitmap3D(bmp, 0), kx::E_FAIL);
  EXPECT_EQ(bmp, "not a bitmap");
}

TEST_F(KubrixLibrary, GeoAndEgmsFilesConvertThroughTheLibrary) {
  ASSERT_EQ(control_->GL_CreateGLWindow(0, false, true, false, false), kx::S_OK);
  const std::string folder = dir_.path().toStdString();
  struct Case {
    const char* why;
    std::string name, text;
    double x, y, z;  // of the block shown; all 0: none shown, the message names the file
  } cases[] = {
      {"a GEO box", "box.geo", BoxGEO(2, 1, 0.5), 2, 1, 0.5},
      // its lines lie 0.001 above the surface
      {"an EGMS symbol", "square.egms", SquareEGMS(), 1, 0.001, 1},
      {"a GEO file with huge counts", "huge.geo", "999999999 999999999\n0 0 0\n", 0, 0, 0},
      {"an EGMS file with a huge point count", "huge.egms",
       "EGM version 1 0\ncommon egm_type x x2DSYMBOL\ngr2dobj polyline 1 999999999 0 0 1 0\n", 0, 0, 0},
  };
  // The rows share one control and their order counts: the damaged files come after two good ones,
  // so a size of 0 shows that the earlier block was taken away. A failed block stream, by
  // contrast, keeps the last picture.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const QString file = QString::fromStdString(WriteFile(folder, c.name, c.text));
    QByteArray stream;
    QString message;
    // The call returns S_OK for damaged files too; what went wrong with the file is told only by
    // the message and the empty stream.
    ASSERT_EQ(control_->GL_ConvertOFMLBlock(file, "plate", "tisch", "KEL", "1", stream, message), kx::S_OK);
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(control_->GL_GetSize(x, y, z), kx::S_OK);
    if (c.x + c.y + c.z > 0) {
      EXPECT_TRUE(message.isEmpty()) << message.toStdString();
      EXPECT_FALSE(stream.isEmpty());
      EXPECT_NEAR(x, c.x, 1e-4);
      EXPECT_NEAR(y, c.y, 1e-4);
      EXPECT_NEAR(z, c.z, 1e-4);
    } else {
      EXPECT_TRUE(stream.isEmpty());
      // Two texts are joined in one message: first the reader's error, then the warning that the
      // block is empty.
      EXPECT_TRUE(message.contains(" Fehler bei: " + file)) << message.toStdString();
      EXPECT_TRUE(message.endsWith(" Warnung bei: " + file + "  --> leerer Block")) << message.toStdString();
      EXPECT_EQ(x + y + z, 0) << "no block shown";
    }
  }
}

TEST_F(KubrixLibrary, APoolFileShowsThePartsOfAListWithTheirSizes) {
  ASSERT_EQ(control_->GL_CreateGLWindow(0, false, true, false, false), kx::S_OK);
  // The desk needs its leg; the cupboard, last in the file, is asked for
  // only from the damaged copies below.
  const std::string pool = PoolFile({{"PLATTE", "1", WallBody("PLATTE", 1.6, 0.8), {1}},
                                     {"BEIN", "2", WallBody("BEIN", 0.1, 0.7), {}},
                                     {"REGAL", "2 b", WallBody("REGAL", 0.4, 2), {}},
                                     {"SCHRANK", "1", WallBody("SCHRANK", 1, 1), {}}});
  const std::string file = WriteFile(dir_.path().toStdString(), "pool.cxf", pool);
  const QString path = QString::fromStdString(file);
  struct Case {
    const char* why;
    std::vector<std::tuple<std::string, std::string, double>> parts;
    double x, z;
  } cases[] = {
      {"two blocks of the pool, versions as stored", {{"PLATTE", "1", 0}, {"BEIN", "2", 2}}, 2.1, 0.8},
      {"a part without version takes the pool's", {{"BEIN", "", 0}}, 0.1, 0.7},
      {"3D99_ parts are left out; a version of two words", {{"REGAL", "2 b", 0}, {"3D99_REGAL", "1", 5}}, 0.4, 2},
  };
  std::int32_t before = 0;
  control_->GL_GetCurrentID(before);
  // In the first row the desk spans x 0 to 1.6 and the leg, placed at 2, ends at 2.1; the height
  // is the larger of 0.8 and 0.7. In the last row the 3D99_ part stands at 5, so drawing it would
  // widen the result far beyond 0.4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_EQ(control_->GL_ViewBlockList(Parts(c.parts), path), kx::S_OK) << control_->LastError().toStdString();
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(control_->GL_GetSize(x, y, z), kx::S_OK);
    EXPECT_NEAR(x, c.x, 1e-4);
    // WallBody raises its face along z, but GL_GetSize reports the height as y, hence c.z against
    // y.
    EXPECT_NEAR(y, c.z, 1e-4) << "the height";
    EXPECT_NEAR(z, 0, 1e-4);
  }
  std::int32_t after = 0;
  control_->GL_GetCurrentID(after);
  EXPECT_EQ(after, before) << "the parts list leaves the article id alone";

  // The host's own block list naming the pool file, without a configurator.
  std::vector<TBauliste41> list(2);
  // A short string has a length byte before its characters, so 255 characters fill bytes 0 to 255
  // and the block name starts at 256.
  for (auto& e : list) e.SetShortString(0, 255, file);
  list[0].SetShortString(256, 40, "PLATTE");
  list[1].SetShortString(256, 40, "BEIN");
  const auto bytes = BaulisteToVariant(list);
  std::int32_t id = 0;
  ASSERT_EQ(control_->GL_LoadSalesX(0, nullptr, 0, Parts({{"PLATTE", "", 0}, {"BEIN", "", 1}}),
                                    QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
                                    {}, id),
            kx::S_OK)
      << control_->LastError().toStdString();
  EXPECT_GT(id, 0);
  double sx = 0, sy = 0, sz = 0;
  control_->GL_GetSize(sx, sy, sz);
  // The leg stands at 1 and ends at 1.1, inside the desk's 0 to 1.6, so the desk alone sets the
  // width.
  EXPECT_NEAR(sx, 1.6, 1e-4);
  EXPECT_NEAR(sy, 0.8, 1e-4);

  // Damaged pools fail with a message naming the file (and the block).
  const std::size_t bodies = 137 + 4 * 76 + 4;
  struct Bad {
    const char* why;
    std::string data;
    std::vector<std::string> named;
  } bad[] = {
      {"cut inside the index", pool.substr(0, 150), {file}},
      {"cut inside a body", pool.substr(0, pool.size() - 5), {file, "SCHRANK"}},
      {"no pool file", std::string(bodies, 'x'), {file}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.why);
    const std::string f = WriteFile(dir_.path().toStdString(), "bad.cxf", b.data);
    EXPECT_EQ(control_->GL_ViewBlockList(Parts({{"SCHRANK", "1", 0}}), QString::fromStdString(f)), kx::E_FAIL);
    const std::string message = control_->LastError().toStdString();
    // The table names the intact pool, but the damaged copy is written under another path, so that
    // entry is swapped for the path actually opened.
    for (const auto& n : b.named) EXPECT_NE(message.find(n == file ? f : n), std::string::npos) << message;
    double x = 0, y = 0, z = 0;
    control_->GL_GetSize(x, y, z);
    // The cupboard is 1 high and the desk 0.8, so the height tells whether the failed call
    // replaced the picture.
    EXPECT_NEAR(y, 0.8, 1e-4) << "the desk stays shown";
  }
}

}  // namespace
}  // namespace kelmoria
