/*
 * Drives a TArtivonClient through the events it installs on a recording control, and checks how
 * streams and byte arrays convert into each other. An event makes the client read article data
 * back from the control and hand it to a preview made by the fixture's hook. Control and preview
 * each write their calls as text, so the tests compare both the calls and their order. Attach has
 * to come first, because the tests raise the events directly.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "ArtivonClient.h"
#include "GLBlockPool.h"
#include "GLSceneManager.h"
#include "OLE_Convert.h"

namespace kelmoria {
namespace {

// The control: answers with fixed article data and records the calls.
struct RecordingControl : IArtivonX {
  TArtivonXEvents events;
  std::vector<std::string> calls;
  // Only vqvox_ArticleFOSGraphicLayerExt looks at this; the call is still recorded before the
  // throw.
  bool failing = false;

  TArtivonXEvents& Events() override { return events; }
  int vqvox_ArticleCount() override { return 1; }
  TArtivonArticleBasics vqvox_ArticleBasics(int) override { return {}; }
  int vqvox_ArticleEditDialog(const TArtivonArticleKeys&) override { return 0; }
  void vqvox_ArticleFOSBlockList(int i, TArtivonBytes& blocks, TArtivonBytes& versions) override {
    calls.push_back("FOSBlockList " + std::to_string(i));
    // Two blocks against one version and one layer byte, so a block list passed in the wrong
    // position changes the sizes the preview records.
    blocks = {1, 2};
    versions = {3};
  }
  TArtivonBytes vqvox_ArticleFOSGraphicLayerExt(int i) override {
    calls.push_back("FOSGraphicLayerExt " + std::to_string(i));
    if (failing) throw std::runtime_error("Steuerelement meldet einen Fehler");
    return {9};
  }
  void vqvox_ArticleOCDBlockXML(int i, std::string& odb2D, std::string& odb3D) override {
    calls.push_back("OCDBlockXML " + std::to_string(i));
    odb2D = "2d";
    odb3D = "3d";
  }
  int vqvox_ArticleCheckDialog(const TArtivonArticleKeys&) override { return 0; }
  int vqvox_ArticleCopyProfil(const TArtivonArticleKeys&) override { return 0; }
  int vqvox_ArticleRefresh(const TArtivonArticleKeys&) override { return 0; }
  int vqvox_CountCopyProfilManufID(const std::string&) override { return 0; }
  std::string vqvox_GetEditablePropertiesForPlausiPruefung(int) override { return {}; }
  void vqvox_GotoNamePath(const std::string&) override {}
  std::string vqvox_GetLastSelectedNamePath() override { return {}; }
};

struct PreviewLog {
  std::vector<std::string> calls;
  int alive = 0;
};

// Counts itself in and out of log.alive, which lets a test see that an old preview is destroyed
// and not merely replaced. FitToWindow records the call but leaves window at the value given on
// construction.
struct FakePreview : IArtivonPreview {
  PreviewLog& log;
  TArtivonWindow window;
  TPreviewViewOptions options;
  bool shown = true;
  FakePreview(PreviewLog& Log, TArtivonWindow Window) : log(Log), window(Window) { ++log.alive; }
  ~FakePreview() override { --log.alive; }
  TArtivonWindow Window() const override { return window; }
  void FitToWindow(TArtivonWindow w) override { log.calls.push_back("fit " + std::to_string(w)); }
  bool IsShown() const override { return shown; }
  TPreviewViewOptions ViewOptions() const override { return options; }
  void SetViewOptions(const TPreviewViewOptions& o) override {
    options = o;
    // at throws when there is no "zoom" entry, so a client that passed on an empty set of options
    // would fail here.
    log.calls.push_back("options " + o.at("zoom"));
  }
  void LoadSalesX(int i, IArtivonX&, const TArtivonBytes& layers, const TArtivonBytes& blocks,
                  const TArtivonBytes& versions) override {
    // The three sizes are joined without separators: 1 layer byte, 2 block bytes and 1 version
    // byte give "SalesX 0 121".
    log.calls.push_back("SalesX " + std::to_string(i) + " " + std::to_string(layers.size()) + std::to_string(blocks.size()) +
                        std::to_string(versions.size()));
  }
  void LoadSalesOFML(int i, IArtivonX&, int old, const std::string& a, const std::string& b) override {
    log.calls.push_back("OFML " + std::to_string(i) + " " + std::to_string(old) + " " + a + " " + b);
  }
  // Red tells a picture from the preview apart from the white one delivered without a preview.
  void GetBitmap(QImage& p) override { p.fill(Qt::red); }
};

struct ArtivonFixture : ::testing::Test {
  TGLSceneManager scene{false, nullptr, nullptr};
  PreviewLog log;
  std::vector<std::string> messages;
  // Not owning: set by the CreatePreview hook and dangling once that preview is closed, until the
  // next one is created.
  FakePreview* last = nullptr;
  // The control outlives the client, which lets go of it when it goes.
  RecordingControl control;
  std::unique_ptr<TArtivonClient> client;

  void SetUp() override {
    TArtivonClientSlots hooks;
    hooks.CreatePreview = [this](TArtivonWindow w) {
      auto p = std::make_unique<FakePreview>(log, w);
      last = p.get();
      return p;
    };
    hooks.ShowMessage = [this](const std::string& t) { messages.push_back(t); };
    client = std::make_unique<TArtivonClient>(scene, std::move(hooks));
  }
  // Taking type by value gives the event a modifiable string even when a test passes a literal.
  void Draw(TArtivonWindow w, std::string type) { control.events.Onvqvox_GLArtivonDraw2(w, type); }
};

TEST_F(ArtivonFixture, AttachHooksTheEventsAndDetachLetsGo) {
  client->Attach(control);
  // A block built for the preview while attached, used by no graphic.
  scene.BlockPool->AddBlock("Vorschau", "1");
  EXPECT_TRUE(scene.BlockPool->CacheNewBlocks);
  EXPECT_TRUE(control.events.Onvqvox_GLArtivonDraw2 && control.events.Onvqvox_GLArtivonUpdatePosition &&
              control.events.Onvqvox_GetBitmap3D);
  // The client leaves this event alone; the Ttest_form tests raise it after the form has been set
  // up.
  EXPECT_FALSE(control.events.Onvqvox_LoadArticle);
  Draw(7, "FOS");
  ASSERT_EQ(log.alive, 1);
  client->Detach(control);
  EXPECT_EQ(log.alive, 0);
  EXPECT_FALSE(control.events.Onvqvox_GLArtivonDraw2);
  EXPECT_FALSE(control.events.Onvqvox_GetBitmap3D);
  // Left assigned: without a preview it does nothing.
  ASSERT_TRUE(control.events.Onvqvox_GLArtivonUpdatePosition);
  control.events.Onvqvox_GLArtivonUpdatePosition(7);
  EXPECT_FALSE(scene.BlockPool->CacheNewBlocks);
  // Detaching ends the caching and also drops the block no graphic uses, so previews leave nothing
  // behind in the shared pool.
  EXPECT_EQ(scene.BlockPool->FindBlock("Vorschau", "1"), nullptr);
  EXPECT_EQ(client->Control(), nullptr);
}

TEST_F(ArtivonFixture, DrawRequestsByArticleTypeAndWindow) {
  client->Attach(control);
  // The steps build on each other: each starts with the preview the step before left open, so
  // their order matters.
  struct Step {
    TArtivonWindow window;
    const char* type;
    std::vector<std::string> preview;  // the preview's calls of this step
    std::vector<std::string> controlCalls;
  } steps[] = {
      {7, "FOS", {"fit 7", "SalesX 0 121"}, {"FOSGraphicLayerExt 0", "FOSBlockList 0"}},
      // the same window: the preview stays and loads again
      {7, "OCD21", {"OFML 0 0 2d 3d"}, {"OCDBlockXML 0"}},
      // another window: a new preview there
      {8, "OCD21", {"fit 8", "OFML 0 0 2d 3d"}, {"OCDBlockXML 0"}},
      {8, "XYZ", {}, {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.type) + " " + std::to_string(s.window));
    log.calls.clear();
    control.calls.clear();
    Draw(s.window, s.type);
    EXPECT_EQ(log.calls, s.preview);
    EXPECT_EQ(control.calls, s.controlCalls);
    // Still one after the move from window 7 to 8, which proves the old preview was destroyed. The
    // unknown type XYZ keeps the open one.
    EXPECT_EQ(log.alive, 1);
    EXPECT_EQ(client->Preview()->Window(), s.window);
  }
  // Checked after the loop, so it also shows that FOS and OCD21 gave no message.
  EXPECT_EQ(messages, std::vector<std::string>{"Artikeltyp = XYZ"});

  // A failing control leaves the preview as it was.
  control.failing = true;
  log.calls.clear();
  // The layers are asked for first, so the throw comes before anything reaches the preview, and
  // the client keeps the exception from the control.
  EXPECT_NO_THROW(Draw(8, "FOS"));
  EXPECT_TRUE(log.calls.empty());
  // A hidden preview is not drawn into.
  control.failing = false;
  last->shown = false;
  control.calls.clear();
  Draw(8, "FOS");
  // Being hidden is checked before the control is asked, which spares reading the article's data;
  // the position is still followed below.
  EXPECT_TRUE(control.calls.empty());
  control.events.Onvqvox_GLArtivonUpdatePosition(8);
  EXPECT_EQ(log.calls.back(), "fit 8");
}

TEST_F(ArtivonFixture, ClosedPreviewKeepsItsViewOptionsForTheNext) {
  client->Attach(control);
  Draw(7, "FOS");
  // Written straight into the field, as if changed in the preview itself, so no "options" call is
  // logged.
  last->options = {{"zoom", "2.5"}};
  // An empty type closes the preview.
  Draw(7, "");
  EXPECT_EQ(log.alive, 0);
  EXPECT_EQ(client->Preview(), nullptr);
  log.calls.clear();
  Draw(9, "FOS");
  ASSERT_GE(log.calls.size(), 2u);
  // The kept options come before fitting and loading, and they carry over although the window is
  // now 9 instead of 7.
  EXPECT_EQ(log.calls[0], "options 2.5");
  EXPECT_EQ(last->options.at("zoom"), "2.5");
}

QImage FromBytes(const TArtivonBytes& b) {
  // The format is named, so nothing but BMP is accepted; bytes that do not read give a null image,
  // whose size fails the checks.
  return QImage::fromData(reinterpret_cast<const uchar*>(b.data()), static_cast<int>(b.size()), "BMP");
}

TEST_F(ArtivonFixture, PicturesAreBmpBytesOfTheRequestedSize) {
  client->Attach(control);
  TArtivonBytes bytes;
  control.events.Onvqvox_GetBitmap3D(30, 20, bytes);
  // Every byte of the file, a 0 byte included, is carried.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // A BMP header holds the file size in bytes 2 to 5, lowest byte first: 102, 7, 0, 0 would be 102
  // + 7 * 256 = 1894. The cast keeps a high top byte from overflowing a signed int.
  const std::uint32_t fileSize = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | static_cast<std::uint32_t>(bytes[5]) << 24;
  EXPECT_EQ(fileSize, bytes.size());
  QImage blank = FromBytes(bytes);
  EXPECT_EQ(blank.size(), QSize(30, 20));
  EXPECT_EQ(blank.pixelColor(5, 5), QColor(Qt::white));

  Draw(7, "FOS");
  control.events.Onvqvox_GetBitmap3D(30, 20, bytes);
  EXPECT_EQ(FromBytes(bytes).pixelColor(5, 5), QColor(Qt::red));
}

TEST(OLEConvert, StreamsAndByteArrays) {
  TMemoryStream empty;
  EXPECT_TRUE(StreamToVariant(empty).empty());
  TMemoryStream target(std::string("ab"));
  target.SetPosition(2);
  // An empty array writes nothing and leaves the stream's content as it is.
  VariantToStream({}, target);
  EXPECT_EQ(target.DataString(), "ab");
  // Zeros at the start and in the middle would cut the data short if it were handled as a C
  // string.
  const TArtivonBytes bytes{0, 'x', 0, 255};
  VariantToStream(bytes, target);
  // Written from position 2 on: 2 bytes kept plus 4 new ones.
  EXPECT_EQ(target.Size(), 6);
  target.SetPosition(5);
  TArtivonBytes back = StreamToVariant(target);
  // All six bytes come back although the position was 5, so the conversion reads the whole stream
  // and not just the rest.
  EXPECT_EQ(back, (TArtivonBytes{'a', 'b', 0, 'x', 0, 255}));
}

}  // namespace
}  // namespace kelmoria
