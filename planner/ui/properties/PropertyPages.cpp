/*
 * Builds the inspector's rows for the planner's scene objects and picks the page class that fits
 * an object. Rows() casts EditedObject to the page's class, returns nothing when the cast fails,
 * and otherwise pairs the current values as text with Write lambdas that change the object. Those
 * lambdas hold raw pointers or references to the object, so rows must not be used after it is
 * deleted. An edit runs through ApplyEdit, which takes the page's undo targets first and then
 * calls the lambda. CreatePropertyPage fills in the page but leaves Undo and Redraw to its caller.
 */
#include "PropertyPages.h"

#include "GLBase.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLRoom.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "GLWall.h"
#include "GLWallElement.h"
#include "MyGLGraphic.h"
#include "QtText.h"

namespace kelmoria {

using gl::TAffineVector;
using gl::TGLBaseSceneObject;

namespace {

using TWrite = std::function<void(const QVariant&)>;

// TColor keeps red in the lowest byte and blue in the highest of three, so 255 is red and 0xFF0000
// blue.
constexpr TColor kRed = 255, kGreen = 0x008000, kBlue = 0xFF0000;
constexpr double kNoLimit = 1e6;

TPropertyRow ValueRow(const char* Caption, TPropertyKind Kind, const QString& Value, TWrite Write, bool Redraw = true) {
  TPropertyRow r;
  r.Caption = Caption;
  r.Kind = Kind;
  r.Value = Value;
  r.Write = std::move(Write);
  r.Redraw = Redraw;
  // Spin rows start with the layer range; without it the default of plus or minus a million would
  // apply. A caller can narrow it afterwards, as the line width row does with 10.
  if (Kind == TPropertyKind::Spin) r.Min = 1, r.Max = 99;
  return r;
}

TPropertyRow LengthRow(const char* Caption, double Metres, double Min, double Max, std::function<void(float)> Write,
                       bool Redraw = true) {
  // The shown text is fixed when the row is built; Write gets metres as double from ParseEntry and
  // narrows them to float. Min and Max are metres as well, so 0.01 lets 10 mm through and refuses
  // 9 mm.
  TPropertyRow r = ValueRow(Caption, TPropertyKind::Length, LengthText(Metres),
                            [Write](const QVariant& v) { Write(static_cast<float>(v.toDouble())); }, Redraw);
  r.Min = Min;
  r.Max = Max;
  return r;
}

TPropertyRow ColorRow(const char* Caption, TColor Colour, std::function<void(TColor)> Write, bool Redraw = true) {
  return ValueRow(Caption, TPropertyKind::Color, ColorText(Colour),
                  [Write](const QVariant& v) { Write(static_cast<TColor>(v.toUInt())); }, Redraw);
}

TPropertyRow BoolRow(const char* Caption, bool Value, std::function<void(bool)> Write, bool Redraw = true) {
  return ValueRow(Caption, TPropertyKind::Boolean, BoolText(Value), [Write](const QVariant& v) { Write(v.toBool()); }, Redraw);
}

TPropertyRow TextureRow(const char* Caption, const std::string& Name, std::function<void(const std::string&)> Write,
                        bool Redraw = true) {
  return ValueRow(Caption, TPropertyKind::Material, Q(Name), [Write](const QVariant& v) { Write(v.toString().toStdString()); },
                  Redraw);
}

TPropertyRow PatternRow(const char* Caption, int Index, std::function<void(int)> Write, bool Redraw = true) {
  return ValueRow(Caption, TPropertyKind::Pattern, QString::number(Index), [Write](const QVariant& v) { Write(v.toInt()); },
                  Redraw);
}

TPropertyRow LayerRow(int Layer, std::function<void(int)> Write) {
  return ValueRow("Ebene", TPropertyKind::Spin, QString::number(Layer), [Write](const QVariant& v) { Write(v.toInt()); });
}

// Kind stays None, so ParseEntry refuses the header row itself. The key also names the shared
// expanded state: collapsing "2d" on a wall collapses it on a room or floor too.
TPropertyRow Group(const char* Caption, const char* Key, std::vector<TPropertyRow> Rows) {
  TPropertyRow r;
  r.Caption = Caption;
  r.Group = Key;
  r.Rows = std::move(Rows);
  return r;
}

// Rows X, Y, Z in red, green and blue; Axis gets the changed component.
TPropertyRow AxisGroup(const char* Caption, const char* Key, TPropertyKind Kind, const TAffineVector& V, double Min,
                       const char* UndoName, std::function<void(int Axis, double Value)> Write) {
  static const char* const names[3] = {"X", "Y", "Z"};
  static const TColor colours[3] = {kRed, kGreen, kBlue};
  std::vector<TPropertyRow> rows;
  for (int i = 0; i < 3; ++i) {
    // V only supplies the text. Rotation and scale use 4 decimals, the same number TPropertyRow
    // keeps by default, so an unchanged entry gives back the shown value.
    const QString text = Kind == TPropertyKind::Length ? LengthText(V[i]) : DecimalText(V[i], 4);
    TPropertyRow r = ValueRow(names[i], Kind, text, [Write, i](const QVariant& v) { Write(i, v.toDouble()); });
    r.CaptionColor = colours[i];
    // The three rows share one step name, so the history reads "Verschiebung" instead of a bare X,
    // Y or Z.
    r.UndoName = UndoName;
    r.Min = Min;
    r.Max = kNoLimit;
    rows.push_back(std::move(r));
  }
  return Group(Caption, Key, std::move(rows));
}

// Takes V by value and returns the changed copy: (1, 2, 3) with axis 1 and 5 gives (1, 5, 3).
// Callers pass the vector read at the time of the write, so editing Y keeps an X changed through
// another row of the same page.
TAffineVector WithComponent(TAffineVector V, int Axis, double Value) {
  V[static_cast<std::size_t>(Axis)] = static_cast<float>(Value);
  return V;
}

gl::TVector ColourVector(TColor c) { return ColorToVector(c); }

// The front and back diffuse colour of a material.
void SetDiffuse(gl::TGLMaterial& M, TColor c) { M.FrontProperties.Diffuse = M.BackProperties.Diffuse = ColourVector(c); }

TGLFloor* FloorOf(TGLBaseSceneObject* Object) {
  // The walk starts with the object itself and ends with the first floor met on the way up; null
  // means there is none.
  for (TGLBaseSceneObject* o = Object; o; o = o->Parent())
    if (auto* f = dynamic_cast<TGLFloor*>(o)) return f;
  return nullptr;
}

}  // namespace

// Records the floor and not the edited object, since a change can spread: wall writes, for
// example, update joints and rebuild walls of the floor. Without a floor the list holds a null,
// which ApplyEdit skips.
std::vector<TGLBaseSceneObject*> TFloorObjectPage::UndoTargets() { return {Floor}; }

// ---- wall

QString TWallTreeViewManager::Title() const { return T("Wand"); }

std::vector<TPropertyRow> TWallTreeViewManager::Rows() {
  auto* w = dynamic_cast<TGLWall*>(EditedObject);
  if (!w) return {};
  TGLFloor* floor = Floor;
  // The joints and faces follow every change of the wall.
  const auto rebuilt = [w, floor](auto&& Change) {
    // The parameter is generic because the same wrapper has to fit writers for float, TColor and
    // std::string. The change comes first, then the joints at both ends, then the rebuild, so the
    // walls are rebuilt from the new state; without a floor the change stands alone.
    return [w, floor, Change](auto Value) {
      Change(Value);
      if (floor) {
        floor->UpdateNodeJoints(w->point1, true);
        floor->UpdateNodeJoints(w->point2, true);
        floor->RebuildChangedWalls();
      }
    };
  };
  const auto faceColour = [w, rebuilt](TGLWallFace* TGLWall::*Face) {
    return rebuilt([w, Face](TColor c) {
      // A new colour also makes the wall opaque and drops the face's library material, so that a
      // plain colour and a texture name are not set together.
      w->SetTransparent(false);
      if (TGLWallFace* f = w->*Face) {
        f->Material.LibMaterialName.clear();
        SetDiffuse(f->Material, c);
      }
    });
  };
  const auto faceTexture = [w, rebuilt](TGLWallFace* TGLWall::*Face) {
    return rebuilt([w, Face](const std::string& Name) {
      w->SetTransparent(false);
      if (TGLWallFace* f = w->*Face) f->Material.LibMaterialName = Name;
    });
  };
  // A missing face shows as colour $000000 and an empty texture name; its rows stay in place and
  // their writes skip the face.
  const auto diffuse = [](const TGLWallFace* f) { return f ? VectorToColor(f->Material.FrontProperties.Diffuse) : TColor(0); };
  const auto texture = [](const TGLWallFace* f) { return f ? f->Material.LibMaterialName : std::string(); };
  // Left is SecondFace and right is FirstFace, in the shown value as well as in the write; keep
  // both in step when changing a row. The size and face rows go through rebuilt, while the 2D rows
  // and the two switches at the end write to the wall directly.
  return {
      LengthRow("Wandlänge", w->GetInnerLength(), 0.01, kNoLimit, rebuilt([w](float v) { w->SetInnerLength(v); })),
      LengthRow("Wandstärke", w->thickness, 0.01, 10, rebuilt([w](float v) { w->SetThickness(v); })),
      LengthRow("Höhe-Anfang", w->heightp1, 0, 100, rebuilt([w](float v) { w->heightp1 = v; })),
      LengthRow("Höhe-Ende", w->heightp2, 0, 100, rebuilt([w](float v) { w->heightp2 = v; })),
      Group("2D Eigenschaften", "2d",
            {ColorRow("Füllfarbe", VectorToColor(w->PatternColor), [w](TColor c) {
               w->SetTransparent(false);
               w->PatternColor = ColourVector(c);
             }),
             PatternRow("Füllmuster", w->patternindex, [w](int i) { w->patternindex = i; })}),
      Group("3D Eigenschaften", "3d",
            {ColorRow("Farbe-Links", diffuse(w->SecondFace), faceColour(&TGLWall::SecondFace)),
             TextureRow("Textur-Links", texture(w->SecondFace), faceTexture(&TGLWall::SecondFace)),
             ColorRow("Farbe-Rechts", diffuse(w->FirstFace), faceColour(&TGLWall::FirstFace)),
             TextureRow("Textur-Rechts", texture(w->FirstFace), faceTexture(&TGLWall::FirstFace)),
             BoolRow("2D-Darstellung", w->forcerender2d, [w](bool v) {
               w->SetRender2D(v);
               w->forcerender2d = v;
             }),
             BoolRow("Transparent", w->transparent, [w](bool v) { w->SetTransparent(v); })}),
  };
}

// ---- wall element

QString TWallElementTreeViewManager::Title() const {
  auto* e = dynamic_cast<TGLWallElement*>(EditedObject);
  if (!e) return {};
  switch (e->Mode) {
    case 0: return T("Fenster");
    case 1: return T("Tür");
    case 2: return T("Durchbruch");
    default: return {};
  }
}

std::vector<TPropertyRow> TWallElementTreeViewManager::Rows() {
  auto* e = dynamic_cast<TGLWallElement*>(EditedObject);
  if (!e) return {};
  TGLFloor* floor = Floor;
  // The wall's openings follow every change of the element.
  const auto cut = [floor](auto&& Change) {
    return [floor, Change](auto Value) {
      Change(Value);
      if (floor) floor->RebuildChangedWalls();
    };
  };
  const auto partColour = [](const TGLMaterialProxyObject* p) {
    return p ? VectorToColor(p->Material.FrontProperties.Diffuse) : TColor(0);
  };
  const auto partTexture = [](const TGLMaterialProxyObject* p) { return p ? p->Material.LibMaterialName : std::string(); };
  // Frame and sill rows are there even if the part is missing, showing colour 0 and no name. Their
  // writes test the pointer again and then do nothing. Looks change materials only, so none of
  // these rows goes through cut.
  std::vector<TPropertyRow> looks = {
      ColorRow("Rahmen-Farbe", partColour(e->Rahmen), [e](TColor c) { if (e->Rahmen) SetDiffuse(e->Rahmen->Material, c); }),
      TextureRow("Rahmen-Textur", partTexture(e->Rahmen), [e](const std::string& n) { if (e->Rahmen) e->Rahmen->Material.LibMaterialName = n; }),
      ColorRow("Schwelle-Farbe", partColour(e->Schwelle), [e](TColor c) { if (e->Schwelle) SetDiffuse(e->Schwelle->Material, c); }),
      TextureRow("Schwelle-Textur", partTexture(e->Schwelle), [e](const std::string& n) { if (e->Schwelle) e->Schwelle->Material.LibMaterialName = n; }),
  };
  // Sash, handle and pane rows appear only when Fluegel has children; they read and write through
  // the element's own getters and setters instead of a part's material.
  if (e->Fluegel && e->Fluegel->Count() > 0) {
    looks.push_back(ColorRow("Flügel-Farbe", e->GetFensterColor(), [e](TColor c) { e->SetFensterColor(c); }));
    looks.push_back(TextureRow("Flügel-Textur", e->GetFensterMaterial(), [e](const std::string& n) { e->SetFensterMaterial(n); }));
    looks.push_back(ColorRow("Griff-Farbe", e->GetGriffColor(), [e](TColor c) { e->SetGriffColor(c); }));
    looks.push_back(TextureRow("Griff-Textur", e->GetGriffMaterial(), [e](const std::string& n) { e->SetGriffMaterial(n); }));
    looks.push_back(ColorRow("Scheibe-Farbe", e->GetScheibeColor(), [e](TColor c) { e->SetScheibeColor(c); }));
    looks.push_back(TextureRow("Scheibe-Textur", e->GetScheibeMaterial(), [e](const std::string& n) { e->SetScheibeMaterial(n); }));
  }
  // The parapet height passes false for Redraw, so this edit rebuilds the openings but does not
  // call the page's Redraw as the others here do.
  return {
      Group("Position", "position",
            {LengthRow("linker Abstand", e->GetAbstandWandLinks(), 0, kNoLimit, cut([e](float v) { e->SetAbstandWandLinks(v); })),
             LengthRow("rechter Abstand", e->GetAbstandWandRechts(), 0, kNoLimit, cut([e](float v) { e->SetAbstandWandRechts(v); })),
             LengthRow("Brüstungshöhe", e->GetBruestung(), 0, 100, cut([e](float v) { e->SetBruestung(v); }), false)}),
      LengthRow("Breite", e->Width, 0.01, 100, cut([e](float v) { e->SetWidth(v); })),
      LengthRow("Höhe", e->Height, 0.01, 100, cut([e](float v) { e->SetHeight(v); })),
      BoolRow("Anschlag wechseln", e->AnschlagWechseln, cut([e](bool v) { e->SetAnschlagWechseln(v); })),
      BoolRow("um 180° drehen", e->DrehenUm180, cut([e](bool v) { e->SetDrehenUm180(v); })),
      Group("3D Eigenschaften", "3d", std::move(looks)),
  };
}

// ---- room

QString TRoomTreeViewManager::Title() const { return T("Raum"); }

std::vector<TPropertyRow> TRoomTreeViewManager::Rows() {
  auto* r = dynamic_cast<TGLRoom*>(EditedObject);
  if (!r) return {};
  TPropertyRow name = ValueRow("Name", TPropertyKind::Text, r->NameText ? Q(r->NameText->Text) : QString(),
                               [r](const QVariant& v) { if (r->NameText) r->NameText->Text = v.toString().toStdString(); });
  name.UndoName = "Raumname";
  TPropertyRow description = ValueRow("Beschreibung", TPropertyKind::Memo, Q(r->description),
                                      [r](const QVariant& v) { r->description = v.toString().toStdString(); });
  // Taken from the finished Value: the cell shows one line, while Value keeps the whole text for
  // editing, line breaks included.
  description.Extra = FirstLine(description.Value);
  TPropertyRow area = BoolRow("Größe anzeigen", r->ShowArea, [r](bool v) { r->ShowArea = v; });
  area.UndoName = "Sichtbarkeit Raumgröße";
  return {
      name,
      description,
      area,
      Group("2D Eigenschaften", "2d",
            {ColorRow("Füllfarbe", VectorToColor(r->Material2D.FrontProperties.Diffuse), [r](TColor c) { SetDiffuse(r->Material2D, c); }),
             PatternRow("Füllmuster", r->patternindex, [r](int i) { r->patternindex = i; })}),
      Group("3D Eigenschaften", "3d",
            {ColorRow("Bodenfarbe", VectorToColor(r->Material3D.FrontProperties.Diffuse), [r](TColor c) { SetDiffuse(r->Material3D, c); }),
             TextureRow("Bodentextur", r->Material3D.LibMaterialName, [r](const std::string& n) { r->Material3D.LibMaterialName = n; }),
             ColorRow("Wandfarbe", r->iwallcolor, [r](TColor c) { r->SetInnerWallColor(c); }),
             TextureRow("Wandtextur", r->iwallmaterial, [r](const std::string& n) { r->SetInnerWallMaterial(n); }),
             BoolRow("Text anzeigen", r->showtextin3d, [r](bool v) { r->showtextin3d = v; })}),
  };
}

// ---- dimension line

QString TDimensionTreeViewManager::Title() const { return T("Maßlinie"); }

std::vector<TGLBaseSceneObject*> TDimensionTreeViewManager::UndoTargets() {
  // A line outside a floor records itself, so the undo step still has a target.
  return {Floor ? static_cast<TGLBaseSceneObject*>(Floor) : EditedObject};
}

std::vector<TPropertyRow> TDimensionTreeViewManager::Rows() {
  auto* d = dynamic_cast<TGLDimensionLine*>(EditedObject);
  if (!d) return {};
  // Shown and written as an index into Choices, so their order has to match the mode numbers:
  // entry 2 is "diagonal" and calls SetMode(2).
  TPropertyRow mode = ValueRow("Maßart", TPropertyKind::PickList, QString::number(d->Mode), [d](const QVariant& v) { d->SetMode(v.toInt()); });
  mode.Choices = {"horizontal", "vertikal", "diagonal"};
  return {mode, LengthRow("Maßabstand", d->Distance, -kNoLimit, kNoLimit, [d](float v) { d->SetDistance(v); }),
          LayerRow(d->Layer, [d](int l) { d->Layer = l; })};
}

// ---- floor

QString TFloorTreeViewManager::Title() const { return T("Etage"); }

std::vector<TPropertyRow> TFloorTreeViewManager::Rows() {
  auto* f = dynamic_cast<TGLFloor*>(EditedObject);
  if (!f) return {};
  TPropertyRow texture = TextureRow("Wandtextur", f->Walltexture(), [f](const std::string& n) { f->SetWalltexture(n); }, false);
  texture.UndoName = "WandTextur";
  TPropertyRow render2D = BoolRow("2D Darstellung", f->ForceRender2D(), [f](bool v) { f->SetForceRender2D(v); }, false);
  render2D.UndoName = "2D-Darstellung";
  // A position write reads the floor's position again and swaps one axis: at (1, 2, 0) an entry of
  // 1500 mm for Y gives (1, 1.5, 0).
  return {
      AxisGroup("Position", "position", TPropertyKind::Length, f->Position(), -kNoLimit, "Verschiebung",
                [f](int axis, double v) { f->SetPosition(WithComponent(f->Position(), axis, v)); }),
      LayerRow(f->Layer, [f](int l) { f->Layer = l; }),
      LengthRow("Wandstärke", f->WallThickness(), 0.01, 10, [f](float v) { f->SetWallThickness(v); }),
      LengthRow("Wandhöhe", f->WallHeight(), 0.01, 100, [f](float v) { f->SetWallHeight(v); }),
      Group("2D-Eigenschaften", "2d",
            {ColorRow("Wandfüllfarbe", f->Wall2DColor(), [f](TColor c) { f->SetWall2DColor(c); }),
             PatternRow("Wandfüllmuster", f->Wall2DPatternIndex(), [f](int i) { f->SetWall2DPatternIndex(i); })}),
      Group("3D-Eigenschaften", "3d",
            {ColorRow("Wandfarbe", f->WallColor(), [f](TColor c) { f->SetWallColor(c); }, false), texture, render2D,
             BoolRow("Transparent", f->Transparent(), [f](bool v) { f->SetTransparent(v); }, false)}),
  };
}

// ---- light

QString TLightTreeViewManager::Title() const { return T("Licht"); }

std::vector<TPropertyRow> TLightTreeViewManager::Rows() {
  auto* l = dynamic_cast<TGLLight*>(EditedObject);
  if (!l) return {};
  return {
      AxisGroup("Position", "position", TPropertyKind::Length, l->Position(), -kNoLimit, "Verschiebung",
                [l](int axis, double v) { l->SetPosition(WithComponent(l->Position(), axis, v)); }),
      LayerRow(l->Layer, [l](int v) {
        // The layer is stored before UpdateShining() runs, so that the call works with the new
        // value.
        l->Layer = v;
        l->UpdateShining();
      }),
      ColorRow("Farbe", VectorToColor(l->Diffuse),
               [l](TColor c) {
                 // Diffuse and specular are kept equal; the row itself reads only Diffuse. The
                 // sphere is looked for as the first child only, and skipped when that is no
                 // TGLCustomSceneObject.
                 l->Diffuse = l->Specular = ColourVector(c);
                 // The lamp sphere shows the light's colour.
                 if (l->Count() > 0)
                   if (auto* sphere = dynamic_cast<gl::TGLCustomSceneObject*>(l->Children(0)))
                     sphere->Material.FrontProperties.Diffuse = sphere->Material.FrontProperties.Emission = ColourVector(c);
               }),
      BoolRow("Schatten werfen", l->CastShadow, [l](bool v) { l->SetCastShadow(v); }),
  };
}

// ---- placed objects

namespace {

// Tells ApplyEdit which members of a selection a row changes, and so which need a snapshot.
// scTransform is 0, the default of TPropertyRow::Scope, so position and layer rows need no
// Scoped().
enum TObjectScope { scTransform = 0, scText = 1, scGraphic = 2 };

// The members a row of the selection group reads and writes.
template <class T>
std::vector<T*> MembersOf(TGLObjectContainer& C, bool Group) {
  std::vector<T*> out;
  if (!Group) {
    if (auto* t = dynamic_cast<T*>(&C)) out.push_back(t);
    return out;
  }
  // Only direct children count; a text inside a group inside the selection is not found.
  for (int i = 0; i < C.Count(); ++i)
    if (auto* t = dynamic_cast<T*>(C.Children(i))) out.push_back(t);
  return out;
}

std::vector<TGLMaterialProxyObject*> Proxies3D(const TMyGLGraphic& G) {
  std::vector<TGLMaterialProxyObject*> out;
  if (TGLObjectContainer* p = G.Proxys3D())
    for (int i = 0; i < p->Count(); ++i)
      if (auto* m = dynamic_cast<TGLMaterialProxyObject*>(p->Children(i))) out.push_back(m);
  return out;
}

TPropertyRow Scoped(TPropertyRow Row, int Scope, const char* UndoName = "") {
  Row.Scope = Scope;
  if (*UndoName) Row.UndoName = UndoName;
  return Row;
}

// Position, rotation, scale and size rows of an object or a block part.
template <class Object>
std::vector<TPropertyRow> TransformRows(Object& O, bool Fixed) {
  // The order of the four groups matters, because the Fixed step at the end finds scale and size
  // by their index. The lambdas keep O by reference; those for position, scale and size read its
  // current vector when they run.
  std::vector<TPropertyRow> rows;
  rows.push_back(AxisGroup("Position", "position", TPropertyKind::Length, O.Position(), -kNoLimit, "Verschiebung",
                           [&O](int axis, double v) { O.SetPosition(WithComponent(O.Position(), axis, v)); }));
  const TAffineVector angles{GetObjectRotationX(O), GetObjectRotationY(O), GetObjectRotationZ(O)};
  rows.push_back(AxisGroup("Rotation", "rotation", TPropertyKind::Decimal, angles, -kNoLimit, "Rotation", [&O](int axis, double v) {
    const float a = static_cast<float>(v);
    if (axis == 0) SetObjectRotationX(O, a);
    else if (axis == 1) SetObjectRotationY(O, a);
    else SetObjectRotationZ(O, a);
  }));
  // 0.0001 is the smallest positive value that survives rounding to 4 decimals: 0.00004 becomes 0
  // and is refused, as is a negative scale.
  rows.push_back(AxisGroup("Skalierung", "scale", TPropertyKind::Decimal, O.Scale(), 0.0001, "Skalierung",
                           [&O](int axis, double v) { O.SetScale(WithComponent(O.Scale(), axis, v)); }));
  rows.push_back(AxisGroup("Größe", "size", TPropertyKind::Length, O.GetDimensions(), 0, "Größenänderung",
                           [&O](int axis, double v) { O.SetDimensions(WithComponent(O.GetDimensions(), axis, v)); }));
  // Index 2 is scale and 3 is size. Their axis rows are marked Disabled but keep their Write, so
  // it is up to whoever shows the rows to honour the flag.
  if (Fixed)
    for (std::size_t g = 2; g < 4; ++g)
      for (TPropertyRow& r : rows[g].Rows) r.Disabled = true;
  return rows;
}

}  // namespace

QString TObjectContainerTreeViewManager::Title() const {
  auto* c = dynamic_cast<TGLObjectContainer*>(EditedObject);
  if (!c) return {};
  if (SelectionGroup) return T("Auswahl");
  // A container that is neither text nor graphic is called a group: with ID 12 the German title is
  // "Gruppe (12)".
  const QString word = dynamic_cast<TGLText*>(c) ? T("Text") : dynamic_cast<TMyGLGraphic*>(c) ? T("Grafik") : T("Gruppe");
  return word + " (" + QString::number(c->ID()) + ")";
}

std::vector<TPropertyRow> TObjectContainerTreeViewManager::Rows() {
  auto* c = dynamic_cast<TGLObjectContainer*>(EditedObject);
  if (!c) return {};
  const bool group = SelectionGroup;
  // The transform rows act on the container itself, also in a selection, whereas the layer, text
  // and graphic rows below act on the members.
  std::vector<TPropertyRow> rows = TransformRows(*c, LinkedToDocumentLine);
  std::vector<TGLObjectContainer*> members = MembersOf<TGLObjectContainer>(*c, group);
  // A selection shows its first member's layer, or 1 when empty; a write still sets the layer of
  // each member.
  const int layer = group ? (members.empty() ? 1 : members.front()->Layer) : c->Layer;
  rows.push_back(LayerRow(layer, [c, group](int l) {
    // The members are collected again at the write, so the row follows the selection's present
    // children and holds no pointers to old ones.
    for (TGLObjectContainer* m : MembersOf<TGLObjectContainer>(*c, group)) m->SetLayer(l);
  }));

  const std::vector<TGLText*> texts = MembersOf<TGLText>(*c, group);
  {
    // The first text supplies the shown values; with none, t is null and the rows get neutral
    // values so that the hidden group can still be built.
    TGLText* t = texts.empty() ? nullptr : texts.front();
    const auto each = [c, group](auto&& F) {
      return [c, group, F](const QVariant& v) {
        for (TGLText* m : MembersOf<TGLText>(*c, group)) F(*m, v);
      };
    };
    TPropertyRow text = ValueRow("Text", TPropertyKind::Memo, t ? Q(t->GetText()) : QString(), each([](TGLText& m, const QVariant& v) {
      m.SetText(v.toString().toStdString());
    }));
    text.Extra = FirstLine(text.Value);
    text.FontName = t ? Q(t->GetFontName()) : QString();
    TPropertyRow g = Group("Text-Eigenschaften", "text",
                           {Scoped(ValueRow("Farbe", TPropertyKind::Color, ColorText(t ? t->GetColor() : 0),
                                            each([](TGLText& m, const QVariant& v) { m.SetColor(v.toUInt()); })),
                                   scText),
                            Scoped(text, scText),
                            Scoped(ValueRow("Schriftart", TPropertyKind::Font, t ? Q(t->GetFontName()) : QString(),
                                            each([](TGLText& m, const QVariant& v) { m.SetFontName(v.toString().toStdString()); })),
                                   scText),
                            Scoped(ValueRow("in 3D-Welt anzeigen", TPropertyKind::Boolean, BoolText(t && t->ShowIn3D),
                                            each([](TGLText& m, const QVariant& v) { m.ShowIn3D = v.toBool(); })),
                                   scText)});
    // The group is hidden and not left out, so the page has the same groups in the same order for
    // each container.
    g.Hidden = texts.empty();
    rows.push_back(std::move(g));
  }

  const std::vector<TMyGLGraphic*> graphics = MembersOf<TMyGLGraphic>(*c, group);
  TMyGLGraphic* f = graphics.empty() ? nullptr : graphics.front();
  const auto each = [c, group](auto&& F) {
    return [c, group, F](const QVariant& v) {
      for (TMyGLGraphic* m : MembersOf<TMyGLGraphic>(*c, group)) F(*m, v);
    };
  };
  // Adds a second loop inside each: three graphics with two 3D parts apiece give six calls of F
  // for one edit.
  const auto eachPart = [each](auto&& F) {
    return each([F](TMyGLGraphic& m, const QVariant& v) {
      for (TGLMaterialProxyObject* p : Proxies3D(m)) F(*p, v);
    });
  };
  TPropertyRow lineWidth = ValueRow("Konturstärke", TPropertyKind::Spin, QString::number(f ? f->LineWidth2D : 1),
                                    each([](TMyGLGraphic& m, const QVariant& v) { m.LineWidth2D = v.toInt(); }));
  // Only the upper end changes; the lower stays at the Spin default of 1, so 0 becomes 1 and 25
  // becomes 10.
  lineWidth.Max = 10;
  TPropertyRow g2 = Group(
      "2D-Eigenschaften", "2d",
      {Scoped(ValueRow("Füllfarbe", TPropertyKind::Color, ColorText(f ? f->Color2D() : 0),
                       each([](TMyGLGraphic& m, const QVariant& v) { m.SetColor2D(v.toUInt()); })),
              scGraphic, "2D Farbe"),
       Scoped(ValueRow("Fülltextur", TPropertyKind::Material, f ? Q(f->Texture2D()) : QString(),
                       each([](TMyGLGraphic& m, const QVariant& v) { m.SetTexture2D(v.toString().toStdString()); })),
              scGraphic, "2D Textur"),
       Scoped(ValueRow("Füllmuster", TPropertyKind::Pattern, QString::number(f ? f->PatternIndex() : 0),
                       each([](TMyGLGraphic& m, const QVariant& v) { m.SetPatternIndex(v.toInt()); })),
              scGraphic, "2D Füllmuster"),
       Scoped(lineWidth, scGraphic, "2D Konturstärke"),
       Scoped(ValueRow("Konturfarbe", TPropertyKind::Color, ColorText(f ? f->LineColor2D : 0),
                       each([](TMyGLGraphic& m, const QVariant& v) { m.LineColor2D = v.toUInt(); })),
              scGraphic, "2D Konturfarbe")});
  g2.Hidden = graphics.empty();
  rows.push_back(std::move(g2));

  // Colour and texture are shown from the first 3D part of the first graphic, though an edit
  // reaches the parts of all graphics; mixed values in a selection are therefore not visible here.
  const std::vector<TGLMaterialProxyObject*> parts = f ? Proxies3D(*f) : std::vector<TGLMaterialProxyObject*>{};
  TGLMaterialProxyObject* first = parts.empty() ? nullptr : parts.front();
  TPropertyRow g3 = Group(
      "3D-Eigenschaften", "3d",
      {Scoped(ValueRow("Farbe", TPropertyKind::Color, ColorText(first ? VectorToColor(first->Material.FrontProperties.Diffuse) : 0),
                       eachPart([](TGLMaterialProxyObject& p, const QVariant& v) { p.SetColor(ColourVector(v.toUInt())); })),
              scGraphic, "3D Farbe"),
       Scoped(ValueRow("Textur", TPropertyKind::Material, first ? Q(first->Material.LibMaterialName) : QString(),
                       eachPart([](TGLMaterialProxyObject& p, const QVariant& v) { p.SetMaterialName(v.toString().toStdString()); })),
              scGraphic, "3D Textur"),
       Scoped(ValueRow("Transparenz", TPropertyKind::Boolean, BoolText(f && f->Transparent), each([](TMyGLGraphic& m, const QVariant& v) {
                // The graphic's own field is what the row reads, the proxies are what gets
                // switched; both are set so that they agree.
                m.Transparent = v.toBool();
                for (TGLMaterialProxyObject* p : Proxies3D(m)) p->SetTransparent(m.Transparent);
              })),
              scGraphic, "Transparent"),
       Scoped(ValueRow("Spiegelung", TPropertyKind::Boolean, BoolText(f && f->Multitexture), each([](TMyGLGraphic& m, const QVariant& v) {
                m.Multitexture = v.toBool();
                for (TGLMaterialProxyObject* p : Proxies3D(m)) p->SetMultiTexture(m.Multitexture);
              })),
              scGraphic, "Spiegelung")});
  // With LinkedToDocumentLine set, the 3D group is hidden even if there are graphics; the 2D group
  // stays.
  g3.Hidden = graphics.empty() || LinkedToDocumentLine;
  rows.push_back(std::move(g3));
  return rows;
}

bool TObjectContainerTreeViewManager::ApplyEdit(const TPropertyRow& Row, const QVariant& Value) {
  auto* c = dynamic_cast<TGLObjectContainer*>(EditedObject);
  if (!c) return false;
  // Rebuilt for each edit and before the base call, which opens the undo step and records its
  // targets. With just two texts and three graphics selected, a text colour edit lists the two
  // texts, a layer edit all five.
  targets_.clear();
  // A single object is its own snapshot; in the selection group every
  // member the row changes takes its own.
  if (!SelectionGroup) targets_.push_back(c);
  else if (Row.Scope == scText)
    for (TGLText* t : MembersOf<TGLText>(*c, true)) targets_.push_back(t);
  else if (Row.Scope == scGraphic)
    for (TMyGLGraphic* g : MembersOf<TMyGLGraphic>(*c, true)) targets_.push_back(g);
  else
    for (TGLObjectContainer* m : MembersOf<TGLObjectContainer>(*c, true)) targets_.push_back(m);
  return TGLTreeViewManager::ApplyEdit(Row, Value);
}

void TObjectContainerTreeViewManager::TakeSnapshot(TGLBaseSceneObject& Target) {
  TGLBaseSceneObject* group = Target.Parent();
  // The detour is for a direct child of the selection group; other targets are recorded as they
  // stand.
  if (!SelectionGroup || group != EditedObject) return TGLTreeViewManager::TakeSnapshot(Target);
  const gl::TMatrix local = Target.LocalMatrix();
  // The angles are saved beside the matrix because both are set back after the snapshot; each has
  // to be read before GetRelativeMatrix is called.
  const float pitch = Target.PitchAngle(), turn = Target.TurnAngle(), roll = Target.RollAngle();
  GetRelativeMatrix(group, &Target);
  TGLTreeViewManager::TakeSnapshot(Target);
  // Back in the group as it was: the angles first, then the exact matrix.
  Target.ResetRotations();
  Target.SetPitchAngle(pitch);
  Target.SetTurnAngle(turn);
  Target.SetRollAngle(roll);
  // Last, so that this matrix stands and not one resulting from the angle setters.
  Target.SetLocalMatrix(local);
}

// ---- block part

QString TProxyTreeViewManager::Title() const { return T("Block"); }

std::vector<TPropertyRow> TProxyTreeViewManager::Rows() {
  auto* p = dynamic_cast<TGLMaterialProxyObject*>(EditedObject);
  if (!p) return {};
  std::vector<TPropertyRow> rows = TransformRows(*p, false);
  // Keeps the row defaults, 4 decimals and plus or minus a million, so the text is made with 4
  // decimals as well.
  TPropertyRow rotation = ValueRow("Texturrotation", TPropertyKind::Decimal, DecimalText(p->TexturRotation, 4),
                                   [p](const QVariant& v) { p->TexturRotation = v.toDouble(); });
  TPropertyRow transparent = BoolRow("Transparenz", p->Transparent(), [p](bool v) { p->SetTransparent(v); });
  transparent.UndoName = "Transparent";
  rows.push_back(Group("Farb-Eigenschaften", "3d",
                       {ColorRow("Farbe", VectorToColor(p->Material.FrontProperties.Diffuse), [p](TColor c) { p->SetColor(ColourVector(c)); }),
                        TextureRow("Textur", p->Material.LibMaterialName, [p](const std::string& n) { p->SetMaterialName(n); }),
                        rotation, BoolRow("Textur kacheln", p->TextureRepeat, [p](bool v) { p->TextureRepeat = v; }), transparent,
                        BoolRow("Spiegelung", p->MultiTexture(), [p](bool v) { p->SetMultiTexture(v); })}));
  return rows;
}

// ---- the figure being drawn

QString TAddPrimitiveTreeViewManager::Title() const { return T("Primitiv"); }

std::vector<TPropertyRow> TAddPrimitiveTreeViewManager::Rows() {
  auto* c = dynamic_cast<TGLMyCanvas*>(EditedObject);
  if (!c) return {};
  TPropertyRow height = LengthRow("Höhe (Z)", c->Hoehe, 0, kNoLimit, [c](float v) { c->Hoehe = v; }, false);
  if (c->AddBox()) {
    // Width and depth may be negative while the height starts at 0; the caption colours follow the
    // X, Y, Z colours of the axis groups.
    TPropertyRow width = LengthRow("Breite (X)", c->Breite(), -kNoLimit, kNoLimit, [c](float v) { c->SetBreite(v); });
    TPropertyRow depth = LengthRow("Tiefe (Y)", c->Tiefe(), -kNoLimit, kNoLimit, [c](float v) { c->SetTiefe(v); });
    width.CaptionColor = kRed;
    depth.CaptionColor = kGreen;
    height.CaptionColor = kBlue;
    return {width, depth, height};
  }
  TPropertyRow angle = ValueRow("Winkel", TPropertyKind::Decimal, DecimalText(c->Winkel(), 5),
                                [c](const QVariant& v) { c->SetWinkel(static_cast<float>(v.toDouble())); });
  // Has to match the 5 decimals of the text above: with the default 4, an unchanged 12.34567 would
  // be written back as 12.3457.
  angle.Decimals = 5;
  angle.Min = -kNoLimit;
  angle.Max = kNoLimit;
  return {LengthRow("Länge", c->Laenge(), 0, kNoLimit, [c](float v) { c->SetLaenge(v); }),
          LengthRow("Delta X", c->DeltaX(), -kNoLimit, kNoLimit, [c](float v) { c->SetDeltaX(v); }),
          LengthRow("Delta Y", c->DeltaY(), -kNoLimit, kNoLimit, [c](float v) { c->SetDeltaY(v); }), angle, height};
}

// ---- which page

std::unique_ptr<TGLTreeViewManager> CreatePropertyPage(TGLBaseSceneObject& Object, TGLSceneManager* Manager) {
  std::unique_ptr<TGLTreeViewManager> page;
  // Looked up from the parent, so it is null for an object that has no floor above it; the wall
  // and element writes test for that.
  TGLFloor* floor = FloorOf(Object.Parent());
  // The first match wins, so the order is part of the choice. A light whose Layer is -2 gets no
  // light page and goes on to the tests after it.
  if (dynamic_cast<TGLWall*>(&Object)) {
    auto p = std::make_unique<TWallTreeViewManager>();
    p->Floor = floor;
    page = std::move(p);
  } else if (dynamic_cast<TGLWallElement*>(&Object)) {
    auto p = std::make_unique<TWallElementTreeViewManager>();
    p->Floor = floor;
    page = std::move(p);
  } else if (dynamic_cast<TGLRoom*>(&Object)) {
    auto p = std::make_unique<TRoomTreeViewManager>();
    p->Floor = floor;
    page = std::move(p);
  } else if (dynamic_cast<TGLDimensionLine*>(&Object)) {
    auto p = std::make_unique<TDimensionTreeViewManager>();
    p->Floor = floor;
    page = std::move(p);
  } else if (dynamic_cast<TGLFloor*>(&Object)) {
    page = std::make_unique<TFloorTreeViewManager>();
  } else if (auto* l = dynamic_cast<TGLLight*>(&Object); l && l->Layer != -2) {
    page = std::make_unique<TLightTreeViewManager>();
  } else if (auto* c = dynamic_cast<TGLObjectContainer*>(&Object)) {
    auto p = std::make_unique<TObjectContainerTreeViewManager>();
    // Decided once, when the page is made. A missing manager or an empty slot means no selection
    // group; the slot is tested before it is called.
    p->SelectionGroup = Manager && Manager->Slots.GroupedObjects && Manager->Slots.GroupedObjects() == c;
    page = std::move(p);
  } else if (dynamic_cast<TGLMaterialProxyObject*>(&Object)) {
    page = std::make_unique<TProxyTreeViewManager>();
  } else if (dynamic_cast<TGLMyCanvas*>(&Object)) {
    page = std::make_unique<TAddPrimitiveTreeViewManager>();
  }
  // No matching class gives a null page, which the caller has to expect. Undo is still null on a
  // new page, and ApplyEdit refuses edits on an undoable page until it is set.
  if (page) {
    page->EditedObject = &Object;
    page->SceneManager = Manager;
  }
  return page;
}

}  // namespace kelmoria
