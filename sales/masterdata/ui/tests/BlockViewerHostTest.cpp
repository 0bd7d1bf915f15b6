// The article module's block viewer over the real control library: a
// stored graphic loaded, its preview always a 200 x 150 JPEG, its block
// stream saved, and an unknown graphic giving an empty stream.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <fstream>

#include "GLObjectContainer.h"
#include "IKubrix.h"
#include "KubrixViewer.h"
#include "Streams.h"
#include "UnitBlockViewer.h"

namespace kelmoria {
namespace {

std::string BoxFile(const QTemporaryDir& dir) {
  const std::string file = dir.path().toStdString() + "/box.geo";
  std::ofstream out(file);
  out << "8 12\n";
  for (int i = 0; i < 8; ++i) out << (i & 1) << " " << ((i >> 1) & 1) << " " << ((i >> 2) & 1) << "\n";
  for (const char* f : {"1 3 2", "2 3 4", "5 6 8", "5 8 7", "1 2 6", "1 6 5", "3 7 8", "3 8 4", "1 5 7", "1 7 3",
                        "2 4 8", "2 8 6"})
    out << "3 " << f << "\n";
  return file;
}

TEST(BlockViewerHost, StoredGraphicPreviewAndStream) {
  QTemporaryDir dir;
  // a block stream as the article stores it, written by a viewer of the program
  TPlanungBytes stored;
  {
    TKubrixBlockViewer maker(nullptr, clNone, false, true, false, false);
    TMemoryStream json, blocks;
    maker.ConvertGeoToJson(BoxFile(dir), "b", "s", "h", &json);
    ASSERT_NE(maker.Graphic, nullptr);
    ASSERT_TRUE(maker.SaveToBlockStream(true, &blocks, {maker.Graphic->ID()}));
    stored.assign(blocks.DataString().begin(), blocks.DataString().end());
  }
  ASSERT_FALSE(stored.empty());

  TFormBlockViewer form(nullptr, KUBRIX_LIBRARY);
  EXPECT_EQ(form.windowTitle(), "Artikel");
  std::vector<int> ids;
  form.LoadFromBlockStream(stored, ids);
  ASSERT_EQ(ids.size(), 1u);
  const TPlanungBytes jpeg = form.GetArticleBitmap(ids.front());
  ASSERT_GE(jpeg.size(), 3u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8) << "JPEG data";
  const QImage picture = QImage::fromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG");
  EXPECT_EQ(picture.size(), QSize(200, 150));
  EXPECT_FALSE(form.SaveToBlockStream(ids.front()).empty());
  EXPECT_TRUE(form.SaveToBlockStream(ids.front() + 1000).empty()) << "an id the control does not know";
  // a damaged stream raises with the control's message, the ids cleared
  std::vector<int> again{5};
  EXPECT_THROW(form.LoadFromBlockStream({1, 2, 3}, again), std::runtime_error);
  EXPECT_TRUE(again.empty());
}

// While the configurator dialog is coupled, its preview window gets the
// control; a failing control call raises with the control's message.
TEST(BlockViewerHost, TheConfiguratorsPreviewWindowsAreForwarded) {
  TFormBlockViewer form(nullptr, KUBRIX_LIBRARY);
  QWidget preview;
  preview.resize(320, 240);
  preview.show();
  form.ArtivonOpen(nullptr);
  form.UpdatePosition(&preview);
  EXPECT_EQ(form.Control().Widget()->size(), QSize(320, 240));
  std::string type = "FOS";
  EXPECT_THROW(form.DrawArticle2(nullptr, type), std::runtime_error) << "no window to draw into";
  EXPECT_THROW(form.UpdatePosition(nullptr), std::runtime_error);
  // an empty type takes the control out of the preview window again
  type.clear();
  form.DrawArticle2(&preview, type);
  EXPECT_NE(form.Control().Widget()->parentWidget(), &preview);
  form.ArtivonClose(nullptr);
}

TEST(BlockViewerHost, AMissingLibraryIsAGermanError) {
  try {
    TFormBlockViewer form(nullptr, "/nonexistent/libKubrix.so");
    FAIL() << "loaded a missing library";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Der Blockbetrachter kann nicht geladen werden"), std::string::npos);
  }
  // Where the user asks for the viewer, a missing or broken library is told
  // and the null viewer stands in.
  QTemporaryDir dir;
  const std::string broken = dir.path().toStdString() + "/libKubrix.so";
  std::ofstream(broken) << "no library";
  for (const std::string& library : {std::string("/nonexistent/libKubrix.so"), broken}) {
    SCOPED_TRACE(library);
    std::vector<std::string> told;
    auto viewer = NewFormBlockViewer(nullptr, library, [&](const std::string& m) { told.push_back(m); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Der Blockbetrachter kann nicht geladen werden: ", 0), 0u) << told[0];
    EXPECT_FALSE(viewer->ShowModal());
    EXPECT_TRUE(viewer->SaveToBlockStream(1).empty());
  }
  // Absent, the slot stays null and the actions needing it disabled.
  SharedSlots().BlockViewer = nullptr;
  EXPECT_FALSE(BlockViewerLibraryPresent("/nonexistent/libKubrix.so"));
  RegisterBlockViewer("/nonexistent/libKubrix.so");
  EXPECT_FALSE(SharedSlots().BlockViewer);
  EXPECT_TRUE(BlockViewerLibraryPresent(KUBRIX_LIBRARY));
  RegisterBlockViewer(KUBRIX_LIBRARY);
  EXPECT_TRUE(SharedSlots().BlockViewer);
  SharedSlots().BlockViewer = nullptr;
}

}  // namespace
}  // namespace kelmoria
