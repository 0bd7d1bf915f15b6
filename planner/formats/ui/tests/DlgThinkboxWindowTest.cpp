#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

#include "DXF_Reader.h"
#include "DlgThinkboxWindow.h"

namespace kelmoria {
namespace {

TEST(DlgThinkboxWindow, ShowsTextAndProgressSizedByTheCharacterCell) {
  RegisterDXFWindows();
  TThinkingBoxWindow* box = ThinkingBoxWindow();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isEnabled());
  const int cw = box->CellWidth();
  const int ch = box->CellHeight();
  ASSERT_GT(cw, 0);

  Thinking_box().SetMax(10);
  Thinking_box().SetPosition(3);
  ShowThinkingProgress(nullptr, "Lese DXF-Datei...");  // 17 characters
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->width(), 17 * cw + 12);
  EXPECT_EQ(box->height(), ch + 30);
  EXPECT_TRUE(box->barpanel()->isVisible());
  EXPECT_EQ(box->bar()->width(), 17 * cw - 4);
  EXPECT_EQ(box->bar()->x(), 8);
  EXPECT_EQ(box->bar()->value(), 3);
  EXPECT_EQ(box->bar()->maximum(), 10);
  EXPECT_EQ(box->think_msg()->text(), "Lese DXF-Datei...");

  ShowThinkingText(nullptr, "Datei enthält keine Ausdehnungsangaben. Suche...");
  EXPECT_FALSE(box->barpanel()->isVisible());
  EXPECT_EQ(box->height(), ch + 6);
  EXPECT_EQ(box->width(), 48 * cw + 12);  // characters, not bytes

  QElapsedTimer timer;
  timer.start();
  Thinking_box().Wait(50);
  EXPECT_GE(timer.elapsed(), 50);

  HideThinkingBox();
  EXPECT_FALSE(box->isVisible());
  RemoveDXFWindows();
  EXPECT_EQ(Thinking_box().View(), nullptr);
}

TEST(DlgThinkboxWindow, CentresOnAControl) {
  RegisterDXFWindows();
  QWidget host;
  host.setGeometry(100, 100, 400, 300);
  host.show();
  ShowThinkingText(&host, "abc");
  TThinkingBoxWindow* box = ThinkingBoxWindow();
  const QPoint origin = host.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(box->x(), origin.x() + (400 - box->width()) / 2);
  EXPECT_EQ(box->y(), origin.y() + (300 - box->height()) / 2);
  HideThinkingBox();
  RemoveDXFWindows();
}

}  // namespace
}  // namespace kelmoria
