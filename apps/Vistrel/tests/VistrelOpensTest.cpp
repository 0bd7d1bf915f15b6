// The viewer's window, wired as the program wires it, opens what the
// planner saves: storeys with walls and a window in one, a textured
// article (the texture saved into the file, the picture gone from disk),
// and an article the block-viewer control converted from a GEO file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "GLFloor.h"
#include "GLObjectContainer.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "GLWallElement.h"
#include "KubrixTestFiles.h"
#include "KubrixViewer.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"
#include "SceneDocuments.h"
#include "Streams.h"
#include "ViewerBuild.h"
#include "WallElementFixture.h"
#include "Wiring.h"

namespace kelmoria {
namespace {

struct TSceneCounts {
  int Storeys = 0, Walls = 0, WallElements = 0, Graphics = 0;
  bool operator==(const TSceneCounts&) const = default;
};

TSceneCounts Count(TGLSceneManager& m) {
  TSceneCounts c;
  for (int i = 0; i < m.RoomManager->Count(); ++i)
    if (auto* floor = dynamic_cast<TGLFloor*>(m.RoomManager->Children(i))) {
      ++c.Storeys;
      for (TGLWall* w : floor->Walls()) {
        ++c.Walls;
        for (int k = 0; k < w->Count(); ++k) c.WallElements += dynamic_cast<TGLWallElement*>(w->Children(k)) != nullptr;
      }
    }
  for (int i = 0; i < m.Sceneqvo->Count(); ++i) c.Graphics += dynamic_cast<TGLObjectContainer*>(m.Sceneqvo->Children(i)) != nullptr;
  return c;
}

TEST(VistrelOpens, WhatThePlannerSavesAndTheControlConverted) {
  WireVistrel();
  QTemporaryDir dir;
  const QString scene = dir.filePath("buero.qvv");
  QString texture;
  TSceneCounts saved;
  {
    TForm_Main planner;
    TGLSceneManager& m = planner.SceneManager();
    // a picture of the user's texture folder, as the material chooser keeps them
    texture = QString::fromStdString(m.MaterialManager->TextureRoot() + "/texture/user/vistrel-gruen.jpg");
    for (float level : {0.0f, 2.8f}) {
      auto* floor = m.RoomManager->AddNewChild<TGLFloor>();
      floor->SetSceneManager(&m);
      floor->SetPosition(0, 0, level);
      TGLWall* w = floor->AddWall({0, 0, 0}, {4, 0, 0});
      floor->AddWall({4, 0, 0}, {4, 0, -3});
      if (level == 0) {
        auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
        e->Assign(*testing_support::MakeTemplate());
        w->RefitElements();
        e->SetAbstandP1(2);
      }
      floor->RebuildWalls();
    }
    ASSERT_NE(testing_support::AddTexturedCubeGraphic(m, texture.toStdString()), nullptr);
    // the control's conversion of a catalogue GEO file, as its block stream
    TKubrixBlockViewer control(nullptr, clNone, false, true, false, false);
    TMemoryStream json, blocks;
    control.ConvertGeoToJson(
        kubrix_test::WriteFile(dir.path().toStdString(), "platte.geo", kubrix_test::BoxGEO(1.6, 0.025, 0.8)), "platte",
        "tisch", "KEL", &json);
    ASSERT_NE(control.Graphic, nullptr);
    ASSERT_TRUE(control.SaveToBlockStream(false, &blocks, {control.Graphic->ID()}));
    std::vector<int> olds, news;
    std::string message;
    ASSERT_TRUE(LoadFromBlockStream(m, &blocks, olds, news, false, message)) << message;
    saved = Count(m);
    ASSERT_TRUE(planner.SaveSceneFileAs(scene, true));
  }
  ASSERT_EQ(saved.Storeys, 2);
  ASSERT_EQ(saved.WallElements, 1);
  ASSERT_EQ(saved.Graphics, 2);
  QFile::remove(texture);

  TForm_Main viewer;
  ApplyViewerRestrictions(viewer);
  ASSERT_TRUE(viewer.OpenSceneFile(scene));
  TGLSceneManager& m = viewer.SceneManager();
  EXPECT_EQ(Count(m), saved);
  const gl::TGLLibMaterial* green = m.MaterialManager->MaterialLibrary.LibMaterialByName("Grün");
  ASSERT_NE(green, nullptr);
  EXPECT_FALSE(green->Material.Texture.Image.isNull()) << "the texture came from the file";
}

}  // namespace
}  // namespace kelmoria
