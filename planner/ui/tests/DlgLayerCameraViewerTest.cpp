// The layer and camera windows on real managers of a scene.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "DlgCameraViewer.h"
#include "DlgLayerViewer.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"

namespace kelmoria {
namespace {

TEST(LayerViewer, ChecksRenamingAndTheActiveLayer) {
  TGLLayerManager m;
  TGLLayerViewer w(m);
  // Row 0 is the entry for showing everything and rows 1 to 99 are the layers, so a row index is
  // also the layer number.
  ASSERT_EQ(w.LayerList->count(), 100);
  EXPECT_EQ(w.LayerList->item(0)->text(), "alles anzeigen");
  EXPECT_EQ(w.LayerList->item(1)->text(), "[1]: Standardebene");
  EXPECT_EQ(w.LayerList->item(7)->text(), "[7]:");
  EXPECT_EQ(w.Panel1->text(), "aktive Ebene: [1]");

  w.LayerList->item(0)->setCheckState(Qt::Unchecked);
  w.LayerList->item(1)->setCheckState(Qt::Checked);
  w.LayerList->item(3)->setCheckState(Qt::Checked);
  EXPECT_EQ(m.VisibleLayers, (std::vector<int>{1, 3}));
  // Emitting the signal stands in for a double click, which ticks the unticked row. Its 0 goes to
  // the front, as the list stays sorted.
  emit w.LayerList->itemDoubleClicked(w.LayerList->item(0));
  EXPECT_EQ(m.VisibleLayers, (std::vector<int>{0, 1, 3}));

  w.LayerList->setCurrentRow(0);
  // Row 0 is not a layer, so it offers nothing to rename or activate.
  EXPECT_FALSE(w.MenuEnabled());
  w.LayerList->setCurrentRow(7);
  EXPECT_TRUE(w.MenuEnabled());
  QString shown;
  // Takes the place of the popup: it notes the text offered, empty for the unnamed layer 7, and
  // returns true to accept the new one. The semicolon has to survive as part of the name.
  w.OnEditName = [&](TEditPopUp& popup) {
    shown = popup.Edit->text();
    popup.Edit->setText("Regal;Wand");
    return true;
  };
  w.RenameSelected();
  EXPECT_EQ(shown, "");
  EXPECT_EQ(w.LayerList->item(7)->text(), "[7]: Regal;Wand");
  EXPECT_EQ(m.LayerName(7), "Regal;Wand");

  w.LayerList->setCurrentRow(4);
  // Row 4 was not ticked before; making a layer active also makes it visible.
  w.MakeSelectedActive();
  EXPECT_EQ(m.ActiveLayer, 4);
  EXPECT_EQ(w.LayerList->item(4)->checkState(), Qt::Checked);
  EXPECT_EQ(w.Panel1->text(), "aktive Ebene: [4]");
}

TEST(CameraViewer, AddCheckAndDelete) {
  gl::TGLSceneViewerWidget view;
  TGLSceneManager scene(false, nullptr, &view);
  auto& cams = *scene.CameraManager;
  // Answers the confirmation with yes, so no question waits for a user.
  cams.OnConfirm = [](const std::string&, const std::string&) { return true; };
  TGLCameraViewer w(cams);
  ASSERT_EQ(w.CameraList->count(), 1);
  EXPECT_EQ(w.CameraList->item(0)->text(), "Standardkamera");
  w.Add_Camera->click();
  ASSERT_EQ(w.CameraList->count(), 2);
  // The new camera is listed ahead of the home camera and becomes the view's camera at once.
  EXPECT_EQ(w.CameraList->item(0)->text(), "Kamera_1");
  EXPECT_EQ(w.CameraList->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(view.Camera(), cams.FindCamera("Kamera_1"));
  // The ticks exclude one another: ticking one camera switches the view and clears the other.
  w.CameraList->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(view.Camera(), cams.FindCamera("Standardkamera"));
  EXPECT_EQ(w.CameraList->item(0)->checkState(), Qt::Unchecked);

  w.CameraList->setCurrentRow(1);  // the home camera stays
  w.Delete_Camera->click();
  EXPECT_EQ(w.CameraList->count(), 2);
  // Made current before it is deleted, so the view has to fall back to the home camera.
  w.CameraList->item(0)->setCheckState(Qt::Checked);
  w.CameraList->setCurrentRow(0);
  w.Delete_Camera->click();
  EXPECT_EQ(w.CameraList->count(), 1);
  EXPECT_FALSE(cams.FindCamera("Kamera_1"));
  EXPECT_EQ(view.Camera(), cams.FindCamera("Standardkamera"));
}

}  // namespace
}  // namespace kelmoria
