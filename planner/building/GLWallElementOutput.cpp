// The outputs of a wall element besides its 3D parts: the distance texts
// of the plan symbol, the 2D print, DXF, X3D and POV-Ray.

#include <QPainter>

#include <cmath>

#include "GLObjectGeometry.h"
#include "GLWallElement.h"
#include "PlanDrawing.h"
#include "POVRayText.h"
#include "X3DEncodings.h"

namespace kelmoria {

using namespace gl;

namespace {

// Dropping y makes a distance between two flattened points a plan distance, so the element's
// height above the floor doesn't count.
TAffineVector Flat(TAffineVector v) {
  v[1] = 0;
  return v;
}

// TColor keeps red in the lowest byte, then green, then blue: 0x804020 gives red 0x20, green 0x40
// and blue 0x80.
QColor QColorOf(const TVector& v) {
  const TColor c = VectorToColor(v);
  return QColor(c & 255, c >> 8 & 255, c >> 16 & 255);
}

// The part's face colour: the average of its texture picture, else its
// front diffuse colour.
int PartColorIndex(const TGLMaterialProxyObject& p) {
  // The part's own material is the fallback: it stays in use when no library is set, the name is
  // empty or the lookup finds nothing.
  const TGLMaterial* m = &p.Material;
  if (auto* lib = p.Library(); lib && !p.Material.LibMaterialName.empty())
    if (const TGLLibMaterial* lm = lib->LibMaterialByName(p.Material.LibMaterialName)) m = &lm->Material;
  if (auto picture = MaterialToBitmap(m)) return ColorToACI(BitmapAverageColor(&*picture));
  return ColorToACI(VectorToColor(m->FrontProperties.Diffuse));
}

// The scene has y up, DXF has z up: (1, 2, 3) becomes (1, -3, 2). This is a pure rotation without
// mirroring, so the triangles keep their winding.
TDXFPoint ToDXF(const TAffineVector& v) { return {v[0], -v[2], v[1]}; }

// The contour lines and faces of a part, in the part's frame placed by
// its own matrix (the proxies' transforms turn the modelled axes into
// the element's).
void ExportPart(const TGLMaterialProxyObject* p, TDXFPlainBlock& Block, bool Lines, bool Faces) {
  // A part is expected to hold its mesh as child 0 and its contour lines as child 1. A part with
  // the mesh alone still gives its faces.
  if (!p || p->Count() == 0) return;
  const TMatrix m = p->LocalMatrix();
  // Nodes are read in pairs, each pair one separate line. With five nodes the pairs 0-1 and 2-3
  // are written and the fifth is dropped.
  if (Lines && p->Count() > 1)
    if (auto* l = dynamic_cast<const TGLLinesEx*>(p->Children(1)))
      for (std::size_t i = 0; i + 1 < l->Nodes.size(); i += 2)
        Block.Lines.push_back({ToDXF(VectorTransform(l->Nodes[i].Point, m)), ToDXF(VectorTransform(l->Nodes[i + 1].Point, m)), 0});
  if (!Faces) return;
  auto* ff = dynamic_cast<const TGLFreeForm*>(p->Children(0));
  if (!ff || ff->MeshObjects.empty()) return;
  const int color = PartColorIndex(*p);
  const TMeshObject& mo = *ff->MeshObjects.front();
  for (const auto& fg : mo.FaceGroups) {
    // The loop below reads three indices per triangle, which fits plain triangle lists only, so
    // groups of other modes are passed over.
    if (fg->Mode != TFaceGroupMeshMode::fgmmTriangles) continue;
    const auto& v = fg->VertexIndices;
    for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
      TDXFPlainBlock::TFace f;
      for (std::size_t k = 0; k < 3; ++k) f.Corners[k] = ToDXF(VectorTransform(mo.Vertices[static_cast<std::size_t>(v[t + k])], m));
      f.ColorIndex = color;
      Block.Faces.push_back(f);
    }
  }
}

// The block's contents stay in their local frame. The placement sits in the insert alone, with the
// position turned into DXF axes.
TDXFPlainBlock::TInsert InsertOf(const std::string& Name, const TGLBaseSceneObject& At) {
  const TAffineVector& s = At.Scale();
  return {Name, ToDXF(At.Position()), {s[0], s[1], s[2]}, At.TurnAngle()};
}

// Each sash gets a block of its own, inserted into the block Into. The shared counter keeps the
// names apart: an element numbered 7 is "wallelement_7" and its first sash "wallelement__8".
// Blocks are addressed by index because NewBlock adds to the same list.
void ExportSash(TDXFExportContext& Export, const TGLWE_Fluegel& Sash, std::size_t Into, bool Lines, bool Faces) {
  const std::string name = "wallelement__" + std::to_string(Export.BlockCounter++);
  const std::size_t b = Export.NewBlock(name);
  ExportPart(Sash.Griff, Export.Blocks[b], Lines, Faces);
  ExportPart(Sash.Fenster, Export.Blocks[b], Lines, Faces);
  Export.Blocks[Into].Inserts.push_back(InsertOf(name, Sash));
}

}  // namespace

// Without a wall there are no face corners to measure to, and all four distances are 0.
std::array<float, 4> TGLWallElement::SymbolTextDistances() const {
  std::array<float, 4> out{0, 0, 0, 0};
  const TGLWall* w = Wall();
  if (!w) return out;
  const float hw = Width / 2, ht = w->thickness / 2;
  const TMatrix M = HolderToWall();
  const bool sw = AnschlagWechseln, tu = DrehenUm180;
  // Corner of each text (unswapped; swapped mirrors x) and the face
  // corner it measures to: plain / swapped / turned / turned and swapped.
  const std::array<TAffineVector, 4> corners{TAffineVector{-hw, 0, ht}, {hw, 0, ht}, {-hw, 0, -ht}, {hw, 0, -ht}};
  // Rows are the texts, columns the four states. Each entry is the face corner at the same wall
  // end and side as the placed element corner: the half turn takes text 1 from the start of the
  // first face to the end of the second. A change to the corners above needs the matching change
  // here.
  const TAffineVector* faces[4][4] = {{&w->FirstStart, &w->FirstEnd, &w->SecondEnd, &w->SecondStart},
                                      {&w->FirstEnd, &w->FirstStart, &w->SecondStart, &w->SecondEnd},
                                      {&w->SecondStart, &w->SecondEnd, &w->FirstEnd, &w->FirstStart},
                                      {&w->SecondEnd, &w->SecondStart, &w->FirstStart, &w->FirstEnd}};
  // The turn counts 2 and the swap 1, so a turned and swapped element reads column 3.
  const int column = (tu ? 2 : 0) + (sw ? 1 : 0);
  for (std::size_t i = 0; i < 4; ++i) {
    TAffineVector c = corners[i];
    // With a width of 1 the swap moves the corner of text 1 from x = -0.5 to x = 0.5.
    if (sw) c[0] = -c[0];
    out[i] = VectorDistance(Flat(VectorTransform(c, M)), Flat(*faces[i][column]));
  }
  return out;
}

void TGLWallElement::DrawToCanvas(QPainter& Canvas) const {
  if (!Holder) return;
  const TGLWall* w = Wall();
  // An element outside a wall, such as a template or a preview, uses the thickness it was last
  // fitted to.
  const TWallElementSymbolShape s = WallElementSymbolShape(Mode, Width, w ? w->thickness : FittedThickness);
  const TMatrix m = Holder->AbsoluteMatrix();
  // The shape describes the unswapped element, so the swap is applied here by mirroring x for
  // every point drawn.
  const float mx = AnschlagWechseln ? -1.0f : 1.0f;
  const auto paper = [&](TWallElementSymbolShape::TPoint2 p) { return PaperPoint({mx * p.x, 0, p.z}, m); };
  Canvas.save();
  Canvas.setPen(Qt::NoPen);
  Canvas.setBrush(QBrush(QColorOf(WallElement2D ? WallElement2D->Diffuse : TVector{1, 1, 1, 1})));
  const QPoint fill[] = {paper(s.Fill[0]), paper(s.Fill[1]), paper(s.Fill[2]), paper(s.Fill[3])};
  // The fill goes first, then the glass band, then the lines. In another order the filled areas
  // would cover the outline.
  Canvas.drawPolygon(fill, 4);
  if (s.Glass) {
    const float hw = Width / 2;
    Canvas.setBrush(QBrush(QColor(230, 230, 230)));
    const QPoint band[] = {paper({-hw, 0.05f}), paper({hw, 0.05f}), paper({hw, -0.05f}), paper({-hw, -0.05f})};
    Canvas.drawPolygon(band, 4);
  }
  Canvas.setBrush(Qt::NoBrush);
  Canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  for (const auto& l : s.Lines) Canvas.drawLine(paper(l[0]), paper(l[1]));
  // The arc's n points give n - 1 segments. Counting from 1 also lets an empty arc pass without
  // drawing.
  for (std::size_t i = 1; i < s.Arc.size(); ++i) Canvas.drawLine(paper(s.Arc[i - 1]), paper(s.Arc[i]));
  Canvas.restore();
}

// Writes two nested blocks: the inner one, ending in "_d", holds the geometry and is inserted into
// the outer one with Holder's placement. The outer one goes into the target with the element's own
// placement.
void TGLWallElement::ExportDXF(TDXFExportContext& Export, std::size_t Target, bool ThreeD, bool Lines, bool Faces) const {
  // Checked before the first NewBlock, so a refused call leaves the export unchanged.
  if (!Holder || Target >= Export.Blocks.size()) return;
  const std::string name = "wallelement_" + std::to_string(Export.BlockCounter++);
  const std::size_t outer = Export.NewBlock(name);
  const std::size_t inner = Export.NewBlock(name + "_d");
  if (ThreeD) {
    // The contour lines of both parts are written first and their faces in a second pass.
    ExportPart(Rahmen, Export.Blocks[inner], Lines, false);
    ExportPart(Schwelle, Export.Blocks[inner], Lines, false);
    ExportPart(Rahmen, Export.Blocks[inner], false, Faces);
    ExportPart(Schwelle, Export.Blocks[inner], false, Faces);
    for (auto* f : Sashes()) ExportSash(Export, *f, inner, Lines, Faces);
  } else if (Lines) {
    // The element's insert adds its y back as height, so y is subtracted here. At y = 0.9 the
    // lines get -0.898 and end up at 0.002, provided Holder adds no height and nothing is scaled.
    const double m = AnschlagWechseln ? -1 : 1, h = 0.002 - Position()[1];
    const TWallElementSymbolShape s = WallElementSymbolShape(Mode, Width, WallThickness());
    const auto pt = [&](TWallElementSymbolShape::TPoint2 p) { return TDXFPoint{m * p.x, -p.z, h}; };
    auto& lines = Export.Blocks[inner].Lines;
    for (const auto& l : s.Lines) lines.push_back({pt(l[0]), pt(l[1]), 250});
    for (std::size_t i = 1; i < s.Arc.size(); ++i) lines.push_back({pt(s.Arc[i - 1]), pt(s.Arc[i]), 250});
  }
  Export.Blocks[outer].Inserts.push_back(InsertOf(name + "_d", *Holder));
  Export.Blocks[Target].Inserts.push_back(InsertOf(name, *this));
}

void TGLWallElement::ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder) {
  const auto has = [](const TGLBaseSceneObject* o) { return o && o->Count() > 0; };
  // An element without any part geometry writes no empty Transform.
  if (!Holder || (!has(Rahmen) && !has(Schwelle) && !has(Fluegel))) return;
  pugi::xml_node outer = Parent.append_child("Transform");
  ExportX3DTransform(outer, *this);
  pugi::xml_node inner = outer.append_child("Transform");
  ExportX3DTransform(inner, *Holder);
  for (auto* p : {Rahmen, Schwelle})
    if (has(p)) p->ExportX3D(inner, WriteTextures, ExportFolder);
  for (auto* f : Sashes())
    for (auto* p : {f->Fenster, f->Griff, f->Scheibe}) {
      if (!has(p)) continue;
      // Sash parts are written as visible whatever their present state, and the flag is put back
      // after the call. Rahmen and Schwelle go out with the flag they have.
      const bool shown = p->Visible;
      p->Visible = true;
      p->ExportX3D(inner, WriteTextures, ExportFolder);
      p->Visible = shown;
    }
}

void TGLWallElement::ExportPOVRay(std::vector<std::string>& Lines) {
  const auto has = [](const TGLBaseSceneObject* o) { return o && o->Count() > 0; };
  // Leaving before the first line is added keeps the braces balanced: the two opened below are
  // closed only at the end.
  if (!Holder || (!has(Rahmen) && !has(Schwelle) && !has(Fluegel))) return;
  Lines.insert(Lines.end(), {"object", "{", "\tunion", "\t{"});
  for (auto* p : {Rahmen, Schwelle})
    if (has(p)) p->ExportPOVRay(Lines);
  for (auto* f : Sashes())
    for (auto* p : {f->Fenster, f->Griff, f->Scheibe}) {
      if (!has(p)) continue;
      const bool shown = p->Visible;
      p->Visible = true;
      p->ExportPOVRay(Lines);
      p->Visible = shown;
    }
  // POV-Ray applies a transformation to what stands before it in the same braces. Holder's matrix
  // therefore acts on the union first and the element's matrix on the result, the same nesting as
  // in the scene.
  Lines.push_back("\t" + POVMatrixStr(Holder->LocalMatrix()));
  Lines.push_back("\t}");
  Lines.push_back("\t" + POVMatrixStr(LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
}

}  // namespace kelmoria
