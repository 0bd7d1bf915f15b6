/*
 * Moves drawings between the planner's scene and DXF or 3DS files. An import reads the file and
 * settles the scale, then fills a fresh group and graphic; if the conversion throws or yields
 * nothing, both go again together with the pool blocks it added. The DXF export turns the scene
 * into a drawing and writes that. The 3DS export walks the given containers down through graphics,
 * proxies and free forms, gathers their meshes in one model and saves it at the end.
 */
#include "SceneDXF.h"

#include "MyGLGraphic.h"

#include <filesystem>
#include <stdexcept>

#include "DXFBlockImport.h"
#include "GLMaterialProxyObject.h"
#include "GLBlockPool.h"
#include "GLObjectContainer.h"
#include "GLObjects.h"
#include "MeshUtils.h"
#include "Model_3DS.h"
#include "GLSceneManager.h"
#include "PrimitiveExport.h"
#include "SceneDXFExport.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

// The scene stays untouched until the scale is settled, so an unreadable file or a cancelled
// question needs no clean-up. A manager without scene or block pool also gives nullptr.
TMyGLGraphic* ImportDXFObject(TGLSceneManager& Manager, const std::string& Path, const TDXFScaleQuestion& AskScale) {
  if (!Manager.Sceneqvo || !Manager.BlockPool) return nullptr;
  std::unique_ptr<DXF_Object> drawing;
  try {
    drawing = DXF_Object::CreateFromFile(Path, nullptr);
  } catch (const std::exception& e) {
    throw Tqvo_exception(_("Die DXF-Datei kann nicht gelesen werden: ") + e.what());
  }
  if (!drawing) throw Tqvo_exception(_("Die DXF-Datei kann nicht gelesen werden: ") + Path);
  const Point3D lo = drawing->ExtMin, hi = drawing->ExtMax;
  const double proposed = ProposedDXFScale(*drawing);
  // An axis whose maximum is not above its minimum counts as size 0: 2 to 10 gives 8, 10 to 2
  // gives 0.
  const auto size = [](double a, double b) { return b > a ? static_cast<float>(b - a) : 0.0f; };
  std::optional<double> scale = proposed;
  if (AskScale) scale = AskScale(proposed, size(lo.x, hi.x), size(lo.y, hi.y), size(lo.z, hi.z));
  if (!scale) return nullptr;
  // Negated on purpose: NaN fails the comparison and is refused along with 0 and negative factors.
  if (!(*scale > 0)) throw Tqvo_exception(_("Der Skalierungsfaktor muss größer als 0 sein."));

  TGLObjectContainer* group = Manager.Sceneqvo->AddGroup(nullptr);
  TMyGLGraphic* graphic = Manager.Sceneqvo->AddGraphic(group);
  // Marks where the new blocks begin. With 12 blocks before and 15 after, a failed import takes
  // off the indices 14, 13 and 12.
  const int poolBefore = Manager.BlockPool->Count();
  try {
    DXFToBlockPool(*drawing, *Manager.BlockPool, *graphic, *scale, true);
  } catch (...) {
    // The group leaves the scene first, so no proxy in it still refers to a block when the blocks
    // go.
    Manager.Sceneqvo->Remove(group);
    while (Manager.BlockPool->Count() > poolBefore) Manager.BlockPool->Remove(Manager.BlockPool->Children(Manager.BlockPool->Count() - 1));
    throw;
  }
  // A count of 1 means the group holds nothing but the graphic added above.
  if (graphic->Proxys3D()->Count() == 0 && group->Count() == 1) {
    Manager.Sceneqvo->Remove(group);
    while (Manager.BlockPool->Count() > poolBefore) Manager.BlockPool->Remove(Manager.BlockPool->Children(Manager.BlockPool->Count() - 1));
    throw Tqvo_exception(_("Die DXF-Datei enthält nichts, was die Planung darstellen kann."));
  }
  // One step back takes the whole import away, pool blocks included.
  if (Manager.Undo) {
    Manager.Undo->BeginTransaction(_("Grafik importieren"));
    // Recorded after the checks, so a failed import leaves no undo step.
    Manager.Undo->AddItem(1, 0, std::make_unique<TDXFImportUndo>(*Manager.Sceneqvo, *Manager.BlockPool, *group, DXFImportVersion));
    Manager.Undo->EndTransaction();
  }
  if (Manager.OnObjectImported) Manager.OnObjectImported(Manager);
  return graphic;
}

void ExportDXFDrawing(TGLSceneManager& Manager, gl::TGLBaseSceneObject* Object, const std::string& Path, bool Export3D,
                      bool Contours, bool Fill) {
  DXF_Object drawing(std::filesystem::path(Path).stem().string());
  DXFFromScene(drawing, &Manager, Object, Export3D, Contours, Fill);
  // Written beside the target first, so a failure leaves no half file.
  const std::string temp = Path + ".tmp";
  try {
    drawing.SaveToFile(temp);
    std::filesystem::rename(temp, Path);
  } catch (const std::exception& e) {
    // The error_code form does not throw when there is no temporary to remove, so the first error
    // is the one reported.
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw Tqvo_exception(_("Die DXF-Datei kann nicht geschrieben werden: ") + e.what());
  }
}

namespace {
// Proxies draw their block's meshes where the proxy stands: the mesh is
// taken out of the block's place in the pool and put at the proxy's. The
// proxies nested in a proxy (the blocks inserted in an imported drawing)
// go along.
void CollectProxy3DS(TGLMaterialProxyObject& Proxy, Model_3DS& Model) {
  // Leaving here also drops the proxies nested in a hidden one.
  if (!Proxy.Visible) return;
  if (TGLBlock* b = Proxy.Block()) {
    // A block at x = 5 in the pool with its proxy at x = 20: a mesh point at 6 becomes 1, then 21.
    const gl::TMatrix place = gl::MatrixMultiply(gl::MatrixInvert(b->AbsoluteMatrix()), Proxy.AbsoluteMatrix());
    for (int k = 0; k < b->Count(); ++k)
      if (auto* ff = dynamic_cast<gl::TGLFreeForm*>(b->Children(k)); ff && !ff->MeshObjects.empty() && ff->MeshObjects.front())
        AddFreeFormTo3DS(ff, Proxy.Material, place, Model);
      else
        PrimitiveTo3DS(*b->Children(k), Proxy.Material, place, Model);
  }
  // No matrix is handed down: a nested proxy works out its place from its own absolute matrix, and
  // a free form placed directly here needs no move out of the pool.
  for (int i = 0; i < Proxy.Count(); ++i) {
    gl::TGLBaseSceneObject* child = Proxy.Children(i);
    if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(child))
      CollectProxy3DS(*p, Model);
    else if (auto* ff = dynamic_cast<gl::TGLFreeForm*>(child); ff && !ff->MeshObjects.empty() && ff->MeshObjects.front())
      AddFreeFormTo3DS(ff, Proxy.Material, gl::IdentityMatrix(), Model);
  }
}

// A graphic by its 3D proxies, whichever view shows them now (the plan
// hides them); groups by their members.
void Collect3DS(gl::TGLBaseSceneObject& Object, Model_3DS& Model) {
  if (auto* g = dynamic_cast<TMyGLGraphic*>(&Object)) {
    if (TGLObjectContainer* proxies = g->Proxys3D())
      for (int i = 0; i < proxies->Count(); ++i)
        if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(proxies->Children(i))) CollectProxy3DS(*p, Model);
    // Returns even without a proxy container, so a graphic's other children never reach the
    // general walk below.
    return;
  }
  for (int i = 0; i < Object.Count(); ++i) {
    gl::TGLBaseSceneObject* child = Object.Children(i);
    // A hidden member is skipped with everything below it, except a graphic.
    if (!child->Visible && !dynamic_cast<TMyGLGraphic*>(child)) continue;
    if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(child))
      CollectProxy3DS(*p, Model);
    else if (auto* ff = dynamic_cast<gl::TGLFreeForm*>(child); ff && !ff->MeshObjects.empty() && ff->MeshObjects.front())
      AddFreeFormTo3DS(ff, ff->Material, gl::IdentityMatrix(), Model);
    else
      Collect3DS(*child, Model);
  }
}
}  // namespace

void ExportBlock3DS(const std::vector<gl::TGLBaseSceneObject*>& Objects, const std::string& Path) {
  Model_3DS model;
  model.Name = std::filesystem::path(Path).stem().string();
  // Null entries and objects that are not containers are passed over.
  for (gl::TGLBaseSceneObject* o : Objects)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(o)) Collect3DS(*c, model);
  if (model.Objects.empty()) throw Tqvo_exception(_("Die Auswahl enthält nichts, was als 3DS-Datei geschrieben werden kann."));
  try {
    model.SaveToFile(Path);
  } catch (const std::exception& e) {
    throw Tqvo_exception(_("Die 3DS-Datei kann nicht geschrieben werden: ") + Path);
  }
}

}  // namespace kelmoria
