#pragma once
// One placed object of the older text files: a graphic made of block
// inserts, or a wall with its windows and doors. The reader parses the
// object's lines; the graphic is built here, walls by the building model
// (LegacyWalls.h) from the same reader.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "GLBlockPool.h"
#include "filesloadsave.h"

namespace kelmoria {

class TGLMaterialProxyObject;
class TGLSceneManager;
class TMyGLGraphic;

class ToBlockPolyBlock {
 public:
  LegacyPlacement Placement;
  std::string BlockName, BlockVersion;
  std::string MaterialName, TextureSet;
  int Color = 0;
  int ProxyNumber = 0, ProxyReference = 0;
  std::array<float, 3> Direction{0, 0, 0};
  std::string ClassName;

  bool Read(const TLegacyLines& Lines);
  // With a pool by name and version, else the manager's object named
  // after the block (which must be a pool block).
  TGLBlock* FindBlock(TGLBlockPool* Pool, TGLSceneManager& Manager) const;
  // The block exists and is an insert or holds a mesh or lines.
  bool IsAvailable(TGLBlockPool* Pool, TGLSceneManager& Manager) const;
  // False when the proxy was freed (its block has no children).
  bool LinkProxy(TGLBlockPool* Pool, TGLSceneManager& Manager, TGLMaterialProxyObject*& Proxy) const;
};

class ToBlockPolyReader {
 public:
  explicit ToBlockPolyReader(TGLBlockPool* Pool) : pool_(Pool) {}

  std::vector<std::unique_ptr<ToBlockPolyBlock>> Blocks3D, Blocks2D;
  LegacyPlacement Placement;
  int ObjectID = 0, Layer = 0, LineWidth = 1, PenColor = 0, Color2D = 0, BrushStyle = 0;
  int WallThickness = 0, WallHeight = 0;
  std::string MaterialName, TextureSet;
  int MaterialColor = 0;
  std::array<float, 3> Node0{0, 0, 0}, Node1{0, 0, 0};

  bool ReadObject(const TLegacyLines& Lines);
  bool BuildGraphic(TGLSceneManager& Manager, TMyGLGraphic& Graphic) const;
  TGLBlockPool* Pool() const { return pool_; }

 private:
  TGLBlockPool* pool_;
};

// Pen widths are stored in tenths: rounded half to even, at least 1.
int LegacyLineWidth(int Tenths);

}  // namespace kelmoria
