#pragma once
// The block pool: shared geometry blocks found by name and version, seen
// in the scene only through the proxies that use them.

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLXMLObjects.h"

class QPainter;

namespace kelmoria {

// While on, a block whose use count falls to 0 and that is not cached
// frees itself; switched off while many objects go at once.
extern bool AutoFreeUnusedBlocks;

class TGLBlock : public TGLDummyCube {
 public:
  const char* ClassName() const override { return "TGLBlock"; }
  std::string Nameqvo;
  std::string Version;
  int IsUsed = 0;
  bool Cached = false;
  bool FlipedNormals = false;
  // An insert only places the blocks named here and is itself a template.
  bool IsInsert = false;
  std::vector<std::string> RefBlocks;
  // Set once the plan lines have been raised above the surfaces.
  bool LinesRaised = false;
  std::vector<TAffineVector> SnapPoints;

  // A negative count is stored as 0, which frees the block like ReleaseUse.
  void SetIsUsed(int Value);
  // Primitives take the value as their inversion flag.
  void SetFlipedNormals(bool Value);

  void SaveToXML(pugi::xml_node Parent) const;
  void LoadFromXML(pugi::xml_node Node);

  // The plan drawing of the block placed by Matrix: the surfaces (meshes
  // and primitives) in child order first, then the lines over them.
  // Pattern is the hatch number of the plan drawing; hidden parts are left out.
  void DrawToCanvas(QPainter& Canvas, const gl::TMatrix& Matrix, const gl::TGLMaterial& Material, int Pattern) const;

  // Counts a proxy's use; on the last release a block that is not cached
  // frees itself while AutoFreeUnusedBlocks is on (the caller's pointer is
  // then dangling: it must be the last user's).
  void AddUse() { ++IsUsed; }
  void ReleaseUse();

  // Children of further classes (the primitives) read and write through
  // these tables, by class name.
  using TChildReader = std::function<std::unique_ptr<TGLBaseSceneObject>(pugi::xml_node)>;
  using TChildWriter = std::function<bool(pugi::xml_node Parent, const TGLBaseSceneObject&)>;
  static void RegisterChildClass(const std::string& Type, TChildReader Reader, TChildWriter Writer);
};

// A block child of a type no class is registered for, written back as read.
class TGLKeptBlockChild : public TGLBaseSceneObject {
 public:
  explicit TGLKeptBlockChild(pugi::xml_node Node);
  const char* ClassName() const override { return type_.c_str(); }
  void SaveToXML(pugi::xml_node Parent) const;

 private:
  std::string type_;
  pugi::xml_document kept_;
};

// A placed part that draws a pool block with a library material (the
// material proxies); block documents collect what their objects use.
class TGLBlockUser {
 public:
  virtual ~TGLBlockUser() = default;
  virtual const TGLBlock* UsedBlock() const = 0;
  // The library material to store with it ("" for none).
  virtual std::string UsedMaterialName() const = 0;
};

class TGLBlockPool : public TGLDummyCube {
 public:
  const char* ClassName() const override { return "TGLBlockPool"; }
  // While on, new blocks start cached (previews of the configurator).
  bool CacheNewBlocks = false;
  TGLBlock* AddBlock(const std::string& Name, const std::string& Version);
  // Exact, case-sensitive comparison of both.
  TGLBlock* FindBlock(const std::string& Name, const std::string& Version) const;
  void Clear() { DeleteChildren(); }
  // Uncaches every block and frees those no proxy uses.
  void RemoveUnusedBlocks();
  TGLBlock* Blocks(int i) const { return dynamic_cast<TGLBlock*>(Children(i)); }

  void SaveToXML(pugi::xml_node Node) const;
  void SaveUsedToXML(const std::vector<const TGLBlock*>& Blocks, pugi::xml_node Node) const;
  // Scene documents: the pool is cleared first.
  void LoadFromXML(pugi::xml_node Section);
  // Block documents: blocks already in the pool serve.
  void LoadBlockXML(pugi::xml_node Section);

 private:
  std::string UniqueComponentName(std::string Candidate) const;
  TGLBlock* NewBlock(const std::string& ComponentName, const std::string& Name, const std::string& Version);
  int counter_ = 0;
};

}  // namespace kelmoria
