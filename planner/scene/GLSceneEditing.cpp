// The editing operations of the scene manager: ids of the selection,
// deleting under undo, local copies, new primitives and line objects,
// object texts and the clean-up after imports.
#include <QUuid>

#include <cmath>

#include "GLBlockBuilders.h"
#include "GLMaterialManager.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "Translation.h"

namespace kelmoria {

namespace {
// Lists a container before its children. An id of 0 is left out, but the children below it are
// still visited; an object that is no container ends the descent.
void CollectIDs(const TGLBaseSceneObject& o, std::vector<int>& ids) {
  if (auto* c = dynamic_cast<const TGLObjectContainer*>(&o)) {
    if (c->ID() != 0) ids.push_back(c->ID());
    for (int i = 0; i < c->Count(); ++i) CollectIDs(*c->Children(i), ids);
  }
}
}  // namespace

std::vector<int> TGLSceneManager::GetSelectedIDs() const {
  std::vector<int> ids;
  if (Slots.SelectedObjects)
    for (auto* o : Slots.SelectedObjects())
      if (o) CollectIDs(*o, ids);
  return ids;
}

// Both lists grow together, so equal indices belong to the same object. Unlike CollectIDs this
// keeps ids of 0, and it does not go into the parts of a graphic.
void TGLSceneManager::GetObjectIDs(const TGLObjectContainer& Object, std::vector<int>& IDs, std::vector<int>& OldIDs) {
  IDs.push_back(Object.ID());
  OldIDs.push_back(Object.OldID());
  if (dynamic_cast<const TMyGLGraphic*>(&Object)) return;
  for (int i = 0; i < Object.Count(); ++i)
    if (auto* c = dynamic_cast<const TGLObjectContainer*>(Object.Children(i))) GetObjectIDs(*c, IDs, OldIDs);
}

void TGLSceneManager::DeleteSelected() {
  // A dimension comes first and ends the call, leaving selected objects alone. One without a
  // parent is passed over, and the selection is deleted instead.
  if (TGLDimension* d = Slots.TakeDimension ? Slots.TakeDimension() : nullptr; d && d->Parent()) {
    if (Undo) {
      Undo->BeginTransaction(_("Löschen"));
      Undo->AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*d));  // it keeps the line
      Undo->EndTransaction();
    } else {
      // Without undo nobody keeps the line: the owning pointer that Remove returns is dropped,
      // which destroys it.
      d->Parent()->Remove(d);
    }
    if (Viewer()) Viewer()->Invalidate();
    return;
  }
  // Has to be read before the selection is cleared, as the ids come from it.
  const std::vector<int> ids = GetSelectedIDs();
  if (Slots.ClearSelection) Slots.ClearSelection();
  if (ids.empty()) return;
  if (Messages && Messages->OnDeleteObjects) {
    Messages->OnDeleteObjects(ids);  // the host deletes them with their document lines
    return;
  }
  // One transaction for the whole selection: DeleteObjectByID finds it open and adds to it, so a
  // single undo step covers everything.
  if (Undo) Undo->BeginTransaction(_("Löschen"));
  // Ids of a group's members follow the group's own; an id the scene no longer holds just returns
  // false.
  for (int id : ids) DeleteObjectByID(id);
  if (Undo) Undo->EndTransaction();
}

bool TGLSceneManager::DeleteObjectByID(int ID) {
  if (ID == 0) return false;
  // The selection hands out raw pointers, so it is emptied before the object can go. This happens
  // even when the id turns out to be unknown.
  if (Slots.ClearSelection) Slots.ClearSelection();
  TGLObjectContainer* c = Sceneqvo->FindByID(ID);
  if (!c || !c->Parent()) return false;
  // A transaction opened by the caller is used but left for the caller to end.
  const bool own = Undo && !Undo->InTransaction();
  if (own) Undo->BeginTransaction(_("Löschen"));
  if (Undo) {
    // Comes before the object's own item, while the object is still in place to be compared, and
    // inside the transaction that this call demands.
    RemoveDimensionsOfObject(c);
    Undo->AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*c));  // it keeps the object
  } else {
    // The dimensions are dealt with while c still exists; Remove then destroys it.
    RemoveDimensionsOf(*this, *c);
    c->Parent()->Remove(c);
  }
  if (own) Undo->EndTransaction();
  return true;
}

void TGLSceneManager::RemoveDimensionsOfObject(TGLBaseSceneObject* Object) {
  if (!Object || dynamic_cast<TGLDimension*>(Object) || !Dimensions) return;
  // The index moves on only past a dimension that stays. With A, B, C and B measuring the object,
  // B leaves at i = 1 and C slides to 1, to be tested next; a step there would skip it.
  for (int i = 0; i < Dimensions->Count();) {
    auto* d = dynamic_cast<TGLDimension*>(Dimensions->Children(i));
    if (!d || !d->Measures(*Object)) {
      ++i;
      continue;
    }
    // Raised only once a measuring dimension is found; for an object nobody measures the call also
    // passes outside a transaction.
    if (!Undo || !Undo->InTransaction()) throw Tqvo_exception("Undoobject is not in Transaction!");
    Undo->AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*d));  // the scan stays at i
  }
}

void TGLSceneManager::UpdateDimensions() {
  if (!Dimensions) return;
  // Runs backwards, so a dimension that left the list while resolving would not shift those still
  // to come.
  for (int i = Dimensions->Count() - 1; i >= 0; --i)
    if (auto* d = dynamic_cast<TGLDimension*>(Dimensions->Children(i))) d->ResolveObjectsInScene();
}

void TGLSceneManager::CopySelected() {
  std::vector<TGLBaseSceneObject*> list;
  // Members of a temporary group take precedence over the plain selection. The pointers are
  // gathered before the selection is cleared and rely on the objects outliving that.
  if (TGLObjectContainer* group = Slots.GroupedObjects ? Slots.GroupedObjects() : nullptr) {
    for (int i = 0; i < group->Count(); ++i) list.push_back(group->Children(i));
  } else if (Slots.SelectedObjects) {
    list = Slots.SelectedObjects();
  }
  if (Slots.ClearSelection) Slots.ClearSelection();
  for (auto* o : list) {
    auto* c = dynamic_cast<TGLObjectContainer*>(o);
    if (!c || !c->Parent()) continue;
    std::unique_ptr<TGLBaseSceneObject> copy = c->Clone();  // fresh ids, below as well
    if (!copy) continue;
    const TAffineVector p = c->Position();
    // Shifted in the parent's coordinates so the copy does not hide the original: (1, 2, 0) goes
    // to (1.25, 2.25, 0), with the height kept.
    copy->SetPosition(p[0] + 0.25f, p[1] + 0.25f, p[2]);
    // The parent is read after the selection was cleared, so the copy joins the original wherever
    // it belongs by then.
    c->Parent()->AddChild(std::move(copy));
  }
}

void TGLSceneManager::StartAdding(const std::string& TypeName, TDrawingMode Mode) {
  if (Slots.ClearSelection) Slots.ClearSelection();
  if (Slots.StartDrawing) Slots.StartDrawing(TypeName, Mode);
  // NewPrimitiveBlock and NewLineBlock read this height when the shape is built; a dimension has
  // no use for it.
  if (Canvas && Mode != TDrawingMode::Dimension) Canvas->Hoehe = ObjectDefaults.Metres(ObjectDefaults.PrimitiveHeight);
  if (Slots.SetCursor) Slots.SetCursor(1);
}

void TGLSceneManager::StartAddPrimitive(const std::string& TypeName) { StartAdding(TypeName, TDrawingMode::Box); }
void TGLSceneManager::StartAddLines(const std::string& TypeName) { StartAdding(TypeName, TDrawingMode::Lines); }
void TGLSceneManager::StartAddDimension(const std::string& TypeName) { StartAdding(TypeName, TDrawingMode::Dimension); }

namespace {
// Keeps block names apart. The text has braces and hyphens but no underscore, so the word before
// the first "_" of a block name can be cut off again.
std::string NewGUID() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString(); }

// Refuses NaN and infinity as well as 0 and negatives, so a size that passes can be divided by.
bool Positive(float v) { return std::isfinite(v) && v > 0; }

// The placed graphic of a new block (steps common to primitives and line
// objects): proxy, material, plan style and the undo step.
TMyGLGraphic* PlaceBlock(TGLSceneManager& m, TGLBlock* block, bool plan, const TAffineVector& position,
                         const TAffineVector& proxyScale) {
  const TColor colour = plan ? PlannerDefaults.Primitive2DColor : PlannerDefaults.Primitive3DColor;
  TMyGLGraphic* g = m.Sceneqvo->AddGraphic(nullptr);
  g->SetPosition(position);
  g->LineWidth2D = PlannerDefaults.ContourWidth;
  g->LineColor2D = PlannerDefaults.ContourColor;
  TGLMaterialProxyObject* p = plan ? g->AddProxy2D() : g->AddProxy3D();
  p->SetScale(proxyScale);
  p->SetMasterObject(block);
  m.SetNewPartMaterial(*p, colour);
  g->SetPatternIndex(PlannerDefaults.Pattern2D);
  // A plan shape takes its 2D colour from the proxy's material, so SetNewPartMaterial has to run
  // first.
  g->SetColor2D(plan ? VectorToColor(p->Material.FrontProperties.Diffuse) : PlannerDefaults.Color2D);
  if (m.Slots.SetCursor) m.Slots.SetCursor(0);
  if (m.Undo) {
    m.Undo->BeginTransaction(_("Primitive einfügen"));
    m.Undo->AddItem(1, 0, std::make_unique<TGLUndoObject>(g));
    m.Undo->EndTransaction();
  }
  return g;
}

void RefuseSize() { throw Tqvo_exception(_("Das Objekt braucht eine Größe über 0 in jeder Richtung.")); }
}  // namespace

void TGLSceneManager::SetNewPartMaterial(TGLMaterialProxyObject& Part, TColor Colour) {
  // Only a pointer to the manager's library is stored, so that library has to outlive the part.
  Part.Material.MaterialLibrary = &MaterialManager->MaterialLibrary;
  for (auto* face : {&Part.Material.FrontProperties, &Part.Material.BackProperties}) {
    face->Diffuse = ColorToVector(Colour);
    face->Specular = {1, 1, 1, 1};
    face->Shininess = 40;
  }
}

// Gives null for an unknown type, with nothing created; a size that is not above 0 raises an
// exception instead.
TMyGLGraphic* TGLSceneManager::AddPrimitive(const std::string& TypeName, TAffineVector Corner1, TAffineVector Corner2) {
  const TNewBlock n = NewPrimitiveBlock(TypeName, Corner1, Corner2);
  return n.Block ? PlaceBlock(*this, n.Block, n.Plan, n.Position, n.Scale) : nullptr;
}

// Builds the body around its own origin and returns where and how stretched it is to be placed.
// Round bodies are made with dx as diameter; the scale dy / dx turns the circle into the ellipse
// that fills the drawn rectangle.
TGLSceneManager::TNewBlock TGLSceneManager::NewPrimitiveBlock(const std::string& TypeName, TAffineVector Corner1,
                                                              TAffineVector Corner2) {
  static const char* const types[] = {"TGLCubeEx", "TGLSphereEx", "TGLCylinderEx", "TGLConeEx", "Plane", "Circle"};
  // Checked before a block is added, so an unknown name leaves nothing in the pool. The last else
  // below also relies on it: only "Circle" can get there.
  if (std::find_if(std::begin(types), std::end(types), [&](const char* t) { return TypeName == t; }) == std::end(types))
    return {};
  // The corners may come in any order: (3, 1) and (1, 2) become (1, 1) and (3, 2), so dx is 2 and
  // dy is 1. Their z is not used.
  for (std::size_t i = 0; i < 2; ++i)
    if (Corner2[i] < Corner1[i]) std::swap(Corner1[i], Corner2[i]);
  const float dx = Corner2[0] - Corner1[0], dy = Corner2[1] - Corner1[1];
  const float height = Canvas ? Canvas->Hoehe : ObjectDefaults.Metres(ObjectDefaults.PrimitiveHeight);
  const bool plan = TypeName == "Plane" || TypeName == "Circle";
  // Stands before the first AddBlock, so a refused size leaves no empty block, and before the
  // divisions by dx. Plan shapes need no height.
  if (!Positive(dx) || !Positive(dy) || (!plan && !Positive(height))) RefuseSize();
  const std::string guid = NewGUID();
  std::string word;
  const auto block = [&](const char* w) {
    word = _(w);
    return BlockPool->AddBlock(word + "_" + guid, "1");
  };
  TAffineVector scale{1, 1, 1};
  float centre = 0;
  TGLBlock* b = nullptr;
  if (TypeName == "TGLCubeEx") {
    b = block("Quader");
    auto* c = b->AddNewChild<TGLCubeEx>();
    c->CubeWidth = dx, c->CubeHeight = dy, c->CubeDepth = height;
    centre = height / 2;
  } else if (TypeName == "TGLSphereEx") {
    b = block("Kugel");
    auto* s = b->AddNewChild<TGLSphereEx>();
    s->Radius = dx / 2;
    ApplySegmentRule(*s);
    // The z scale is the mean of the other two, and the drawing height plays no part. dx = 2 and
    // dy = 1 give radius 1, scale (1, 0.5, 0.75) and centre 0.75, so the body rests on z = 0.
    scale = {1, dy / dx, (dy / dx + 1) / 2};
    centre = s->Radius * scale[2];
  } else if (TypeName == "TGLCylinderEx") {
    b = block("Zylinder");
    auto* c = b->AddNewChild<TGLCylinderEx>();
    c->TopRadius = c->BottomRadius = dx / 2;
    c->Height = height;
    ApplySegmentRule(*c);
    // For dx = 2, dy = 1 and height 3 the radius is 1, the scale (1, 0.5, 1) and the centre 1.5.
    scale = {1, dy / dx, 1};
    centre = height / 2;
  } else if (TypeName == "TGLConeEx") {
    b = block("Kegel");
    auto* c = b->AddNewChild<TGLConeEx>();
    c->BottomRadius = dx / 2;
    c->Height = height;
    ApplySegmentRule(*c);
    scale = {1, dy / dx, 1};
    centre = height / 2;
  } else if (TypeName == "Plane") {
    b = block("Rechteck");
    BuildRectangleBlock(*b, true, dx, dy);
  } else {
    b = block("Kreis");
    BuildCircleBlock(*b, true, dx / 2);
    scale = {1, dy / dx, 1};
  }
  return {b, plan, {(Corner1[0] + Corner2[0]) / 2, (Corner1[1] + Corner2[1]) / 2, centre}, scale, word};
}

TMyGLGraphic* TGLSceneManager::AddLineObject(const std::string& TypeName, std::vector<TAffineVector> Points) {
  const TNewBlock n = NewLineBlock(TypeName, std::move(Points));
  return n.Block ? PlaceBlock(*this, n.Block, n.Plan, n.Position, n.Scale) : nullptr;
}

TGLSceneManager::TNewBlock TGLSceneManager::NewLineBlock(const std::string& TypeName, std::vector<TAffineVector> Points) {
  TAffineVector centre{0, 0, 0};
  if (!Points.empty()) {
    TAffineVector lo = Points.front(), hi = Points.front();
    for (const auto& p : Points)
      for (std::size_t i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
    // The points become relative to the middle of their bounds, which turns into the graphic's
    // position: (1, 1), (3, 1), (3, 5) have the middle (2, 3) and become (-1, -2), (1, -2), (1,
    // 2). Their z stays, as the centre's is 0 here.
    centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, 0};
    for (auto& p : Points) p = VectorSubtract(p, centre);
  }
  const std::string guid = NewGUID();
  const float height = Canvas ? Canvas->Hoehe : ObjectDefaults.Metres(ObjectDefaults.PrimitiveHeight);
  TGLBlock* b = nullptr;
  bool plan = true;
  // One point is enough for a line, while the closed shapes need three. Otherwise no block is made
  // and AddLineObject returns null.
  if ((TypeName == "Line" || TypeName == "PolyLine") && !Points.empty()) {
    b = BlockPool->AddBlock(TypeName == "Line" ? _("Linie") + "_" + guid : "Polylinie_" + guid, "1");
    auto* l = b->AddNewChild<TGLLinesEx>();
    l->NodesAspect = TLineNodesAspect::lnaInvisible;
    l->LineWidth = 1;
    l->SplineMode = TLineSplineMode::lsmLines;
    l->LineColor = {0, 0, 0, 1};
    for (const auto& p : Points) l->AddNode(p);
  } else if (TypeName == "Polygone" && Points.size() > 2) {
    b = BlockPool->AddBlock(_("Polygon") + "_" + guid, "1");
    BuildPolylineBlock(*b, Points, true);
  } else if (TypeName == "Extrusion" && Points.size() > 2) {
    // Only the extrusion needs a height; the check precedes AddBlock so that a refusal leaves no
    // block behind.
    if (!Positive(height)) RefuseSize();
    b = BlockPool->AddBlock(_("Extruder") + "_" + guid, "1");
    BuildExtrusionBlock(*b, Points, true, height);
    plan = false;
    // Set only now, after the points were shifted; earlier, half the height would have been taken
    // off their z.
    centre[2] = height / 2;
  }
  if (!b) return {};
  return {b, plan, centre, {1, 1, 1}, b->Nameqvo.substr(0, b->Nameqvo.find('_'))};
}

bool TGLSceneManager::SetObjectText(int ID, const std::string& Text) {
  // The id of a group, or one that is not found, gives null here, so only graphics take a text.
  auto* g = dynamic_cast<TMyGLGraphic*>(Sceneqvo->FindByID(ID));
  if (!g) return false;
  g->ObjectText = Text;
  return true;
}

namespace {
void RefreshProxies(TGLBaseSceneObject& o) {
  for (int i = 0; i < o.Count(); ++i) {
    auto* c = o.Children(i);
    if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(c); p && p->MultiTexture()) {
      // Switched off first so that switching on is a real change; proxies that have it off are
      // left alone.
      p->SetMultiTexture(false);
      p->SetMultiTexture(true);
    }
    RefreshProxies(*c);
  }
}

// True when the container is left empty and should go.
bool PruneContainer(TGLObjectContainer& c) {
  if (auto* g = dynamic_cast<TMyGLGraphic*>(&c)) return TGLqvoScene::ReleaseGraphicBlocks(*g);
  if (!c.IsGroup) return false;
  // Children are pruned before the group is counted, so a group holding only empty groups goes in
  // the same pass. The backward walk keeps the remaining indices valid.
  for (int i = c.Count() - 1; i >= 0; --i)
    if (auto* k = dynamic_cast<TGLObjectContainer*>(c.Children(i)); k && PruneContainer(*k)) c.Remove(k);
  return c.Count() == 0;
}

// Only gathers, starting with o itself, so the walk is over before any proxy changes its master.
void ProxiesUsing(TGLBaseSceneObject& o, const TGLBlock* b, std::vector<TGLMaterialProxyObject*>& out) {
  if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(&o); p && p->MasterObject == b) out.push_back(p);
  for (int i = 0; i < o.Count(); ++i) ProxiesUsing(*o.Children(i), b, out);
}
}  // namespace

void TGLSceneManager::RefreshMultiTextures() { RefreshProxies(*Sceneqvo); }

void TGLSceneManager::RemoveEmptyObjects() {
  const bool autoFree = AutoFreeUnusedBlocks;
  AutoFreeUnusedBlocks = false;  // the blocks go below, once their users let go
  for (int i = BlockPool->Count() - 1; i >= 0; --i) {
    TGLBlock* b = BlockPool->Blocks(i);
    if (!b) continue;
    if (b->Count() > 0)
      if (auto* ff = dynamic_cast<TGLFreeForm*>(b->Children(0));
          ff && (ff->MeshObjects.empty() || ff->MeshObjects.front()->FaceGroups.empty()))
        b->Remove(ff);
    if (b->Count() > 0) continue;
    std::vector<TGLMaterialProxyObject*> users;
    ProxiesUsing(*Sceneqvo, b, users);
    // The proxies hold plain pointers to the block and must let go before the pool removes it.
    for (auto* p : users) p->SetMasterObject(nullptr);
    BlockPool->Remove(b);
  }
  // Restored before the containers are pruned, so graphics release their blocks under the caller's
  // setting.
  AutoFreeUnusedBlocks = autoFree;
  // Follows the block pass, so that graphics whose proxies just lost their block are judged in
  // that state.
  for (int i = Sceneqvo->Count() - 1; i >= 0; --i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Sceneqvo->Children(i)); c && PruneContainer(*c)) Sceneqvo->Remove(c);
}

}  // namespace kelmoria
