// Without OpenGL (the offscreen platform) the viewer widget shows a
// message instead of the picture, and a window holding it can be shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "GLMemoryViewer.h"
#include "GLSceneViewerWidget.h"

namespace kelmoria::gl {
namespace {

TEST(NoOpenGL, ViewerWidgetShowsAMessage) {
  ASSERT_FALSE(OpenGLAvailable());
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* view = new TGLSceneViewerWidget(&window);
  layout->addWidget(view);
  window.resize(300, 200);
  window.show();
  QCoreApplication::processEvents();  // an OpenGL child crashed here

  EXPECT_FALSE(view->DrawsWithOpenGL());
  ASSERT_NE(view->Message(), nullptr);
  EXPECT_TRUE(view->Message()->isVisible());
  EXPECT_EQ(view->Message()->text().toStdString(), NoOpenGLMessage());
  EXPECT_EQ(NoOpenGLMessage(),
            "OpenGL ist auf dieser Anzeige nicht verfügbar, die 3D-Ansicht kann nicht gezeigt werden.");
  // the scene's owner goes on as with a picture
  TGLScene scene;
  auto* camera = scene.Objects().AddNewChild<TGLCamera>();
  view->SetCamera(camera);
  view->Invalidate();
  EXPECT_EQ(view->Camera(), camera);
  EXPECT_GT(view->Width(), 0);
  QCoreApplication::processEvents();
}

TEST(NoOpenGL, MemoryViewerThrowsItsMessage) {
  TGLMemoryViewer viewer(10, 10);
  try {
    viewer.Render();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "OpenGL-Kontext konnte nicht erstellt werden");
  }
}

}  // namespace
}  // namespace kelmoria::gl
