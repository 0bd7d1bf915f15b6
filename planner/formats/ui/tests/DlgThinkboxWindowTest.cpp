/*
 * Runs the real window and the real message boxes against the DXF reader's hooks. Each test
 * registers the windows at its start and removes them at its end, because view and slots are
 * global and would carry over. Sizes are worked out from the measured character cell, so the
 * checks hold for whatever font is found.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include <vector>

#include "DXF_Reader.h"
#include "DXF_structs.h"
#include "DlgThinkboxWindow.h"
#include "TestEnvironment.h"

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

  // Set before the box is shown; the bar must have the values when it appears.
  Thinking_box().SetMax(10);
  Thinking_box().SetPosition(3);
  ShowThinkingProgress(nullptr, "Lese DXF-Datei...");  // 17 characters
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->width(), 17 * cw + 12);
  EXPECT_EQ(box->height(), ch + 30);
  EXPECT_TRUE(box->barpanel()->isVisible());
  // The window is 17 * cw + 12 wide and the bar starts at 8, so 8 pixels remain on the right as
  // well.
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
  // Asked from the system, because a window manager may have moved the host away from 100, 100.
  const QPoint origin = host.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(box->x(), origin.x() + (400 - box->width()) / 2);
  EXPECT_EQ(box->y(), origin.y() + (300 - box->height()) / 2);
  HideThinkingBox();
  RemoveDXFWindows();
}

// The reader's question about a broken entity is a real message box: OK
// goes on with the next entity, Cancel ends the reading, which is then
// reported as a read error; what was read before stays.
TEST(DlgThinkboxWindow, TheReadersQuestionIsAskedAndItsAnswerHonoured) {
  RegisterDXFWindows();
  std::string text;
  // The pairs of code and value hold three LINE entities. The second has "1,5" as a coordinate,
  // which the reader refuses, so it is the broken one.
  for (const char* l : {"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "ENDSEC",
                        "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                        "0", "LINE", "8", "A", "10", "1", "11", "2", "0", "LINE", "8", "A", "10", "1,5", "11", "2",
                        "0", "LINE", "8", "A", "10", "3", "11", "4", "0", "ENDSEC", "0", "EOF"})
    text += std::string(l) + "\n";
  const auto path = testing::TempDir() / "broken.dxf";
  testing::WriteFile(path, text);
  const auto lines = [](const DXF_Object& d) {
    std::size_t n = 0;
    for (const auto& layer : d.Layers)
      for (const auto& list : layer->Lists) n += list->Entities.size();
    return n;
  };
  struct {
    QMessageBox::StandardButton answer;
    std::vector<QString> boxes;  // their captions, in order
    std::size_t entities;
  } const cases[] = {
      {QMessageBox::Ok, {"DXF read error warning"}, 2},
      {QMessageBox::Cancel, {"DXF read error warning", "DXF Lesefehler"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer == QMessageBox::Ok ? "OK" : "Cancel");
    std::vector<QString> seen;
    QTimer answer;
    // Loading blocks inside the message box's own event loop. The timer still fires there and
    // presses the button, which lets the load go on.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The timer may also fire while no box is open.
      if (!box) return;
      seen.push_back(box->windowTitle());
      if (seen.size() == 1) {
        EXPECT_FALSE(ThinkingBoxWindow()->isVisible()) << "the thinking box makes way for the question";
        EXPECT_TRUE(box->text().contains("Invalid Floating point conversion")) << box->text().toStdString();
      }
      // Only the first box is the question; a later one just reports and is closed with OK.
      QAbstractButton* b = box->button(seen.size() == 1 ? c.answer : QMessageBox::Ok);
      ASSERT_NE(b, nullptr);
      b->click();
    });
    answer.start(20);
    auto d = DXF_Object::CreateFromFile(path.string(), nullptr);
    answer.stop();
    // An object comes back even after Cancel.
    ASSERT_TRUE(d);
    EXPECT_EQ(seen, c.boxes);
    EXPECT_EQ(lines(*d), c.entities);
  }
  RemoveDXFWindows();
}

}  // namespace
}  // namespace kelmoria
