#include "SingleViewModel.h"

#include "GLBase.h"
#include "GLSceneImports.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

using gl::TAffineVector;
using gl::TGLBaseSceneObject;

TSingleViewModel::TSingleViewModel(TGLSceneManager& planner, TGLBaseSceneObject& root) : Planner(planner), Root(root) {}

TSingleViewModel::~TSingleViewModel() = default;

void TSingleViewModel::Open(std::unique_ptr<TGLBaseSceneObject> Object) {
  if (!Object) return;
  edited_ = Object.get();
  saved_ = {edited_->Position(), edited_->Rotation(), edited_->Up(), edited_->Direction(), edited_->Scale()};
  edited_->SetPosition(0, 0, 0);
  edited_->ResetRotations();
  edited_->SetScale({1, 1, 1});
  Root.AddChild(std::move(Object));
  if (TMyGLGraphic* g = Graphic()) {
    g->Proxys2D()->Visible = true;
    g->Proxys3D()->Visible = true;
    g->SetLineStyle2D(1, 0);
    g->SetLineStyle3D(2, 0);
    g->SetRenderMode3D(true, false, false);
    g->Set2DStyle(false, "", -1, 0);
  }
  Undo.SetModified(false);
}

std::unique_ptr<TGLBaseSceneObject> TSingleViewModel::Close() {
  ClearSelection();
  if (!edited_) return nullptr;
  std::unique_ptr<TGLBaseSceneObject> g = edited_->Parent() ? edited_->Parent()->Remove(edited_) : nullptr;
  edited_->SetPosition(saved_.Position);
  edited_->SetScale(saved_.Scale);
  edited_->SetDirection(saved_.Direction);
  edited_->SetUp(saved_.Up);
  edited_->SetRotation(saved_.Rotation);
  edited_ = nullptr;
  return g;
}

TModellerCloseCheck TSingleViewModel::CloseCheck() const {
  const TMyGLGraphic* g = Graphic();
  if (!g) return TModellerCloseCheck::Allowed;
  if (g->Proxys2D()->Count() + g->Proxys3D()->Count() == 0) return TModellerCloseCheck::NoParts;
  if (!g->HasVisibleProxies()) return TModellerCloseCheck::AllPartsHidden;
  return TModellerCloseCheck::Allowed;
}

void TSingleViewModel::SelectPart(TGLMaterialProxyObject* Part, bool LeftButton) {
  if (!Part) {
    ClearSelection();
    return;
  }
  if (Part == selected_) {
    if (LeftButton && ++handleMode_ > 3) handleMode_ = 1;
  } else {
    handleMode_ = 0;
  }
  selected_ = Part;
  if (TMyGLGraphic* g = Graphic()) {
    g->SetEditMaterial(handleMode_ != 0);
    g->SetRender3DLines(handleMode_ != 0);
  }
}

void TSingleViewModel::ClearSelection() {
  if (selected_)
    if (TMyGLGraphic* g = Graphic()) g->SetEditMaterial(false);
  selected_ = nullptr;
  handleMode_ = 0;
  if (TMyGLGraphic* g = Graphic()) g->SetRender3DLines(false);
}

TGLMaterialProxyObject* TSingleViewModel::NewPart(TGLSceneManager::TNewBlock& Block) {
  TMyGLGraphic* g = Graphic();
  TGLObjectContainer* holder = Block.Plan ? g->Proxys2D() : g->Proxys3D();
  auto* p = holder->AddNewChild<TGLMaterialProxyObject>(&Planner);
  if (Block.Plan) p->SetPatternIndex(g->PatternIndex());
  Undo.BeginTransaction(Block.Word);
  Undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(p));
  p->SetPosition(Block.Position);
  p->SetScale(Block.Scale);
  p->SetMasterObject(Block.Block);
  Planner.SetNewPartMaterial(*p, Block.Plan ? PlannerDefaults.Primitive2DColor : PlannerDefaults.Primitive3DColor);
  return p;
}

TGLMaterialProxyObject* TSingleViewModel::AddPrimitive(const std::string& Kind, const TAffineVector& Corner1,
                                                       const TAffineVector& Corner2) {
  if (!Graphic()) return nullptr;
  ClearSelection();
  TGLSceneManager::TNewBlock b = Planner.NewPrimitiveBlock(Kind, Corner1, Corner2);
  if (!b.Block) return nullptr;
  TGLMaterialProxyObject* p = NewPart(b);
  SelectPart(p);
  Undo.EndTransaction();
  return p;
}

TGLMaterialProxyObject* TSingleViewModel::AddLines(const std::string& Kind, const std::vector<TAffineVector>& Points) {
  if (!Graphic()) return nullptr;
  ClearSelection();
  TGLSceneManager::TNewBlock b = Planner.NewLineBlock(Kind, Points);
  if (!b.Block) return nullptr;
  TGLMaterialProxyObject* p = NewPart(b);
  Undo.EndTransaction();
  return p;
}

TGLMaterialProxyObject* TSingleViewModel::CopySelected() {
  TGLMaterialProxyObject* source = selected_;
  if (!source || !source->Parent()) return nullptr;
  ClearSelection();
  // A copy is a change like any other: without its step "Schließen" would
  // throw it away without asking.
  Undo.BeginTransaction(_("Kopieren"));
  // A clone binds the same block and takes the material and children.
  auto* p = dynamic_cast<TGLMaterialProxyObject*>(source->Parent()->AddChild(source->Clone()));
  if (!p) {
    Undo.CancelTransaction();
    return nullptr;
  }
  Undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(p));
  const TAffineVector at = source->Position();
  p->SetPosition(at[0] + 0.25f, at[1] + 0.25f, at[2]);
  Undo.EndTransaction();
  return p;
}

void TSingleViewModel::DeleteSelected() {
  TGLMaterialProxyObject* part = selected_;
  if (!part || !part->Parent()) return;
  Undo.BeginTransaction(_("Löschen"));
  ClearSelection();
  Undo.AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*part));  // it holds the part now
  Undo.EndTransaction();
}

void TSingleViewModel::Snapshot(const std::string& Step) {
  // The graphic's copy holds each part whole (block, material, state);
  // a part's own copy would give back its place only.
  Undo.BeginTransaction(Step);
  Undo.AddItem(2, 0, std::make_unique<TGLUndoObject>(edited_, &Undo, true));
}

void TSingleViewModel::SetPartVisible(TGLMaterialProxyObject& Part, bool Visible) {
  if (Part.Visible == Visible) return;
  ClearSelection();
  Snapshot(_("Sichtbarkeit"));
  Part.Visible = Visible;
  Undo.EndTransaction();
}

void TSingleViewModel::NudgeSelected(float Dx, float Dy) {
  if (!selected_) return;
  Snapshot(_("Verschiebung"));
  TAffineVector p = selected_->Position();
  p[0] += Dx;
  p[1] += Dy;
  selected_->SetPosition(p);
  Undo.EndTransaction();
}

void TSingleViewModel::PlaceSelected(const TAffineVector& Position, const std::string& Step) {
  if (!selected_) return;
  Snapshot(Step);
  selected_->SetPosition(Position);
  Undo.EndTransaction();
}

void TSingleViewModel::SetPartColor(TGLMaterialProxyObject& Part, const gl::TVector& Colour) {
  Snapshot(_("Farbe ändern"));
  Part.SetColor(Colour);
  Undo.EndTransaction();
}

void TSingleViewModel::SetPartMaterial(TGLMaterialProxyObject& Part, const std::string& MaterialName) {
  Snapshot(_("Material ändern"));
  Part.SetMaterialName(MaterialName);
  Undo.EndTransaction();
}

void TSingleViewModel::SetPartTransparent(TGLMaterialProxyObject& Part, bool On) {
  Snapshot(_("Transparent"));
  Part.SetTransparent(On);
  Undo.EndTransaction();
}

void TSingleViewModel::SetPartMirror(TGLMaterialProxyObject& Part, bool On) {
  Snapshot(_("Spiegelung"));
  Part.SetMultiTexture(On);
  Undo.EndTransaction();
}

TGLMaterialProxyObject* TSingleViewModel::CreateGroup(TGLBaseSceneObject& Parent) {
  TMyGLGraphic* g = Graphic();
  if (!g) return nullptr;
  ClearSelection();
  Snapshot(_("Gruppe erstellen"));
  auto* group = Parent.AddNewChild<TGLMaterialProxyObject>(&Planner);
  Undo.EndTransaction();
  return group;
}

namespace {
bool Inside(const TGLBaseSceneObject* Object, const TGLBaseSceneObject& Ancestor) {
  for (; Object; Object = Object->Parent())
    if (Object == &Ancestor) return true;
  return false;
}
}  // namespace

bool TSingleViewModel::CanMovePart(const TGLBaseSceneObject& Part, const TGLBaseSceneObject& Target) const {
  const TMyGLGraphic* g = Graphic();
  if (!g || &Part == g->Proxys2D() || &Part == g->Proxys3D()) return false;
  if (!dynamic_cast<const TGLMaterialProxyObject*>(&Part)) return false;
  if (!Inside(&Part, *g->Proxys2D()) && !Inside(&Part, *g->Proxys3D())) return false;
  if (Inside(&Target, Part)) return false;
  if (&Target == g->Proxys2D() || &Target == g->Proxys3D()) return true;
  auto* group = dynamic_cast<const TGLMaterialProxyObject*>(&Target);
  return group && !group->Block() && Inside(&Target, *g);
}

void TSingleViewModel::MovePartToGroup(TGLMaterialProxyObject& Part, TGLBaseSceneObject& Target) {
  if (!CanMovePart(Part, Target)) return;
  ClearSelection();
  Snapshot(_("Block verschieben"));
  Part.MoveTo(&Target);
  Undo.EndTransaction();
}

bool TSingleViewModel::ImportParts(const std::string& FileName) {
  TMyGLGraphic* g = Graphic();
  if (!g) return false;
  ClearSelection();
  const bool wasChanged = Undo.Modified;
  Snapshot(_("Bauteile importieren"));
  // Tell a cancelled import dialog from a file that gave nothing.
  bool cancelled = false;
  const auto options = ObjectImportOptions;
  if (options)
    ObjectImportOptions = [&](float& Scale, const TAffineVector& Size) {
      cancelled = !options(Scale, Size);
      return !cancelled;
    };
  const auto dropStep = [&] {
    ObjectImportOptions = options;
    Undo.CancelTransaction();  // the reader fails before it adds a part
    Undo.SetModified(wasChanged);
  };
  const int before = g->Proxys3D()->Count();
  TMyGLGraphic* done = nullptr;
  try {
    done = Planner.Import3DS(FileName, g);
  } catch (...) {
    dropStep();
    throw;
  }
  if (!done || g->Proxys3D()->Count() == before) {
    dropStep();
    if (cancelled) return false;
    throw Tqvo_exception(_("Die Datei \"") + FileName + _("\" enthält keine Bauteile, die importiert werden können."));
  }
  ObjectImportOptions = options;
  Undo.EndTransaction();
  return true;
}

void TSingleViewModel::UndoLast() {
  ClearSelection();
  try {
    Undo.Undo();
  } catch (...) {
    // a step that cannot be put back is dropped; the modeller stays usable
  }
}

}  // namespace kelmoria
