#pragma once
// A placed graphic with one cube block, as the planner's window tests use it.

#include <string>

#include "GLBlockPool.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"

namespace kelmoria::testing_support {

inline TMyGLGraphic* AddCubeGraphic(TGLSceneManager& m, const std::string& BlockName,
                                    gl::TGLBaseSceneObject* Parent = nullptr) {
  auto* block = m.BlockPool->FindBlock(BlockName, "1");
  if (!block) {
    block = m.BlockPool->AddBlock(BlockName, "1");
    block->AddNewChild<TGLCubeEx>();
  }
  auto* g = m.Sceneqvo->AddGraphic(Parent ? Parent : m.Sceneqvo);
  g->AddProxy3D()->SetMasterObject(block);
  return g;
}

}  // namespace kelmoria::testing_support
