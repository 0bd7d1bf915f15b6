/*
 * Holds shared geometry blocks, draws them on the plan and moves them to and from XML. A block's
 * life hangs on its use count: SetIsUsed can remove the block from its parent, while
 * RemoveUnusedBlocks clears out what was kept only by the Cached flag. Loading goes from the pool,
 * which creates a block with name and version, to the block, which then reads its own children.
 * Child types without direct handling pass through a table of readers and writers that has to be
 * filled before documents are read; unknown types are kept as raw XML.
 */
#include "GLBlockPool.h"

#include <algorithm>

#include "GLObjectContainer.h"
#include "GLPrimitives.h"
#include "PlanDrawing.h"

namespace kelmoria {

bool AutoFreeUnusedBlocks = true;

namespace {
struct TChildClass {
  TGLBlock::TChildReader Reader;
  TGLBlock::TChildWriter Writer;
};
// A function-local static exists from the first call on, so classes may register even while other
// files' static objects are still being initialised.
std::map<std::string, TChildClass>& ChildClasses() {
  static std::map<std::string, TChildClass> m;
  return m;
}
}  // namespace

void TGLBlock::DrawToCanvas(QPainter& Canvas, const gl::TMatrix& Matrix, const gl::TGLMaterial& Material, int Pattern) const {
  // The drawers multiply the part's own absolute matrix first: hand them
  // its inverse times the part's place under Matrix.
  auto handed = [&](const gl::TGLBaseSceneObject& c) {
    return gl::MatrixMultiply(gl::MatrixInvert(c.AbsoluteMatrix()), gl::MatrixMultiply(c.LocalMatrix(), Matrix));
  };
  for (int i = 0; i < Count(); ++i) {
    const auto* c = Children(i);
    if (!c->Visible) continue;
    if (auto* ff = dynamic_cast<const gl::TGLFreeForm*>(c)) DrawMeshOnCanvas(*ff, Canvas, handed(*c), Material, Pattern);
    else if (auto* s = dynamic_cast<const TGLSphereEx*>(c)) DrawSphereOnCanvas(*s, Canvas, handed(*c), Material, Pattern);
    else if (auto* cube = dynamic_cast<const TGLCubeEx*>(c)) DrawCube2D(*cube, Canvas, handed(*c), Pattern, Material);
    else if (auto* cyl = dynamic_cast<const TGLCylinderEx*>(c)) DrawCylinder2D(*cyl, Canvas, handed(*c), Pattern, Material);
    else if (auto* cone = dynamic_cast<const TGLConeEx*>(c)) DrawCone2D(*cone, Canvas, handed(*c), Pattern, Material);
  }
  // A second pass, so that lines end up on top even when they come before a surface in child
  // order.
  for (int i = 0; i < Count(); ++i)
    if (auto* l = dynamic_cast<const TGLLinesEx*>(Children(i)); l && l->Visible) DrawLinesOnCanvas(*l, Canvas, handed(*l));
}

void TGLBlock::RegisterChildClass(const std::string& Type, TChildReader Reader, TChildWriter Writer) {
  // Registering the same type again replaces the earlier pair.
  ChildClasses()[Type] = {std::move(Reader), std::move(Writer)};
}

// The node is copied into a document of its own, so the child does not depend on the loaded
// document staying alive.
TGLKeptBlockChild::TGLKeptBlockChild(pugi::xml_node Node) : type_(Node.attribute("type").value()) { kept_.append_copy(Node); }

void TGLKeptBlockChild::SaveToXML(pugi::xml_node Parent) const {
  auto n = Parent.append_copy(kept_.first_child());
  // The current Name replaces the stored one; a node that had no name attribute gets none.
  if (n) n.attribute("name").set_value(Name.c_str());
}

void TGLBlock::ReleaseUse() { SetIsUsed(IsUsed - 1); }

void TGLBlock::SetIsUsed(int Value) {
  IsUsed = std::max(Value, 0);
  // Nothing may touch a member after this line, since the object may be gone. A cached block stays
  // in the pool with a count of 0.
  if (IsUsed == 0 && AutoFreeUnusedBlocks && !Cached && Parent()) Parent()->Remove(this);  // frees this block
}

void TGLBlock::SetFlipedNormals(bool Value) {
  FlipedNormals = Value;
  const auto orientation = Value ? TMeshNormalsOrientation::mnoInvert : TMeshNormalsOrientation::mnoDefault;
  for (int i = 0; i < Count(); ++i)
    if (auto* p = dynamic_cast<TPrimitiveStyle*>(Children(i))) p->MyNormalsOrientation = orientation;
}

void TGLBlock::SaveToXML(pugi::xml_node Parent) const {
  auto n = Parent.append_child("object");
  n.append_attribute("type") = ClassName();
  n.append_attribute("name") = Nameqvo.c_str();
  n.append_attribute("version") = Version.c_str();
  AddXMLValue(n, "snappoints", VectorListToXMLStr(SnapPoints));
  auto children = n.append_child("children");
  for (int i = 0; i < Count(); ++i) {
    const auto* c = Children(i);
    if (auto* ff = dynamic_cast<const TGLFreeForm*>(c)) {
      SaveMeshToXML(children, *ff, false);
    } else if (auto* l = dynamic_cast<const TGLLinesEx*>(c)) {
      SaveLinesToXML(children, *l, false);
    } else if (auto* kept = dynamic_cast<const TGLKeptBlockChild*>(c)) {
      // Has to be tested before the table, as ClassName() of a kept child returns the foreign type
      // name it was read with.
      kept->SaveToXML(children);
    } else if (auto it = ChildClasses().find(c->ClassName()); it != ChildClasses().end() && it->second.Writer) {
      it->second.Writer(children, *c);
    }
  }
}

void TGLBlock::LoadFromXML(pugi::xml_node Node) {
  // Name and version are not read here; the pool has already set them in NewBlock.
  DeleteChildren();
  SnapPoints.clear();
  if (auto sp = Node.child("snappoints")) {
    try {
      XMLStrToVectorList(sp.text().get(), SnapPoints);
    } catch (const std::exception&) {
      // A list that fails halfway is dropped whole, and the block still loads its geometry.
      SnapPoints.clear();
    }
  }
  for (auto o : Node.child("children").children("object")) {
    const std::string type = o.attribute("type").value();
    std::unique_ptr<TGLBaseSceneObject> child;
    if (type == "TGLFreeForm") {
      auto ff = std::make_unique<TGLFreeForm>();
      ff->Name = o.attribute("name").value();
      LoadMeshFromXML(o, *ff, false);
      child = std::move(ff);
    } else if (type == "TGLLinesEx") {
      auto l = std::make_unique<TGLLinesEx>();
      l->Name = o.attribute("name").value();
      LoadLinesFromXML(o, *l, false);
      child = std::move(l);
    } else if (auto it = ChildClasses().find(type); it != ChildClasses().end() && it->second.Reader) {
      child = it->second.Reader(o);
      if (child) child->Name = o.attribute("name").value();
    } else {
      NoteUnknownObjectType(type);
      child = std::make_unique<TGLKeptBlockChild>(o);
      child->Name = o.attribute("name").value();
    }
    if (child) AddChild(std::move(child));
  }
}

std::string TGLBlockPool::UniqueComponentName(std::string Candidate) const {
  // Suffixes pile up: if GLBlock_3 is taken, GLBlock_3_1 is tried, then GLBlock_3_1_2.
  for (int attempt = 1; FindChild(Candidate, true); ++attempt) Candidate += "_" + std::to_string(attempt);
  return Candidate;
}

TGLBlock* TGLBlockPool::NewBlock(const std::string& ComponentName, const std::string& Name, const std::string& Version) {
  auto* b = AddNewChild<TGLBlock>();
  b->Name = UniqueComponentName(ComponentName);
  b->Nameqvo = Name;
  b->Version = Version;
  b->Cached = CacheNewBlocks;
  return b;
}

TGLBlock* TGLBlockPool::AddBlock(const std::string& Name, const std::string& Version) {
  return NewBlock("GLBlock_" + std::to_string(++counter_), Name, Version);
}

void TGLBlockPool::RemoveUnusedBlocks() {
  // Runs backwards because Remove shifts the later children down by one.
  for (int i = Count() - 1; i >= 0; --i) {
    auto* b = Blocks(i);
    if (!b) continue;
    // Also cleared on blocks still in use, so that their last release can free them.
    b->Cached = false;
    if (b->IsUsed < 1) Remove(b);
  }
}

TGLBlock* TGLBlockPool::FindBlock(const std::string& Name, const std::string& Version) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* b = Blocks(i); b && b->Nameqvo == Name && b->Version == Version) return b;
  return nullptr;
}

void TGLBlockPool::SaveToXML(pugi::xml_node Node) const {
  auto children = Node.append_child("blockpool").append_child("children");
  for (int i = 0; i < Count(); ++i)
    if (auto* b = Blocks(i); b && b->IsUsed > 0) b->SaveToXML(children);
}

void TGLBlockPool::SaveUsedToXML(const std::vector<const TGLBlock*>& List, pugi::xml_node Node) const {
  auto children = Node.append_child("blockpool").append_child("children");
  for (const auto* b : List)
    if (b && b->IsUsed > 0) b->SaveToXML(children);
}

void TGLBlockPool::LoadFromXML(pugi::xml_node Section) {
  // Deletes blocks whatever their use count, so proxies must not hold pointers into the pool at
  // this point. counter_ runs on, and new component names continue the old numbering.
  Clear();
  for (auto o : Section.child("children").children()) {
    if (std::string(o.name()) != "object" || std::string(o.attribute("type").value()) != "TGLBlock") continue;
    AddBlock(o.attribute("name").value(), o.attribute("version").value())->LoadFromXML(o);
  }
}

void TGLBlockPool::LoadBlockXML(pugi::xml_node Section) {
  int index = -1;
  for (auto o : Section.child("children").children()) {
    // Counts skipped elements too: a block in second place becomes GLBlock_1 even if the first was
    // passed over.
    ++index;
    if (std::string(o.name()) != "object" || std::string(o.attribute("type").value()) != "TGLBlock") continue;
    const std::string name = o.attribute("name").value(), version = o.attribute("version").value();
    // Also skips a repeated name and version within the same document, since the first one is in
    // the pool by then.
    if (FindBlock(name, version)) continue;
    NewBlock("GLBlock_" + std::to_string(index), name, version)->LoadFromXML(o);
  }
}

}  // namespace kelmoria
