// The converter's window on a platform without OpenGL (the offscreen
// platform here): the preview shows the message, the rest works.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>

#include "FakeConversionService.h"
#include "Frm_UserInterface.h"
#include "GLSceneViewerWidget.h"
#include "Registry.h"
#include "SampleDrawing.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

namespace kelmoria::cadopus {
namespace {

namespace fs = std::filesystem;

TEST(WindowWithoutOpenGL, ShowsTheMessageAndStillConverts) {
  ASSERT_FALSE(gl::OpenGLAvailable());
  testing::TFakeConversionService service;
  service.Dump = testing::kSampleDump;
  TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyCadopus, "ServiceHost", service.Address());
  std::vector<std::string> messages;
  TFormUserInterface::MessageHandler() = [&](QWidget*, const QString& m) { messages.push_back(m.toStdString()); };
  RegisterPreviewView();
  TFormUserInterface w;
  w.show();
  QCoreApplication::processEvents();  // painting the window crashed here

  const fs::path drawing = kelmoria::testing::TempDir() / "Büro.dxf";
  kelmoria::testing::WriteFile(drawing, "0\nEOF\n");
  w.OpenFile(drawing.string());
  w.A_Camera3D->trigger();  // a new view of the other kind
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(w.CheckListBox1->count(), 4);
  EXPECT_TRUE(w.ASave->isEnabled());
  EXPECT_NE(w.Scene()->GetBlockString().find("<blockname>2D - Wände</blockname>"), std::string::npos);

  const auto views = w.Panel2->findChildren<gl::TGLSceneViewerWidget*>();
  int shown = 0;
  for (const auto* v : views) {
    if (!v->isVisible()) continue;  // the 2D view on its way out
    ++shown;
    EXPECT_FALSE(v->DrawsWithOpenGL());
    ASSERT_NE(v->Message(), nullptr);
    EXPECT_EQ(v->Message()->text().toStdString(),
              "OpenGL ist auf dieser Anzeige nicht verfügbar, die 3D-Ansicht kann nicht gezeigt werden.");
  }
  EXPECT_EQ(shown, 1);
  if (const char* out = std::getenv("CADOPUS_SCREENSHOT")) w.grab().save(QString::fromLocal8Bit(out));
}

}  // namespace
}  // namespace kelmoria::cadopus
