// Floors and walls in the DXF export: one block per floor, the walls as
// plan outlines or as their 3D faces and contour lines.

#include "GLFloorFiles.h"

#include "GLFloor.h"
#include "GLObjectGeometry.h"
#include "GLWallElement.h"
#include "PlanDrawing.h"

namespace kelmoria {

using namespace gl;

namespace {

// Turns the scene's Y-up axes into the drawing's Z-up ones: (1, 2, 3) becomes (1, -3, 2). This is
// a pure rotation, so the winding of a triangle survives it.
TDXFPoint ToDXF(const TAffineVector& v) { return {v[0], -v[2], v[1]}; }

// A material found in the library replaces the face's own one for both tests below; if the name is
// not found, the face's own material stays in use. A texture wins over the diffuse colour and
// counts with its average colour.
int FaceColorIndex(const TGLMaterial& Material) {
  const TGLMaterial* m = &Material;
  if (Material.MaterialLibrary && !Material.LibMaterialName.empty())
    if (const TGLLibMaterial* lm = Material.MaterialLibrary->LibMaterialByName(Material.LibMaterialName)) m = &lm->Material;
  if (auto picture = MaterialToBitmap(m)) return ColorToACI(BitmapAverageColor(&*picture));
  return ColorToACI(VectorToColor(m->FrontProperties.Diffuse));
}

// Appends the triangles of the face to the block, moved by M and then turned into drawing axes.
// Each triangle goes out once, in the winding of its mesh, and all of them share the one colour.
void AddTriangles(TDXFPlainBlock& Block, const TGLFreeForm& Face, const TMatrix& M, int Color) {
  for (const auto& mo : Face.MeshObjects)
    for (const auto& fg : mo->FaceGroups) {
      if (fg->Mode != TFaceGroupMeshMode::fgmmTriangles) continue;
      const auto& v = fg->VertexIndices;
      // Only full triples are taken: seven indices give two triangles and the seventh is left out,
      // and fewer than three give none.
      for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
        TDXFPlainBlock::TFace f;
        for (std::size_t k = 0; k < 3; ++k) f.Corners[k] = ToDXF(VectorTransform(mo->Vertices[static_cast<std::size_t>(v[t + k])], M));
        f.ColorIndex = Color;
        Block.Faces.push_back(f);
      }
    }
}

}  // namespace

void ExportWallDXFPlan(const TGLWall& Wall, TDXFPlainBlock& Block, bool Lines, bool Faces) {
  const TAffineVector& p = Wall.Position();
  const TAffineVector& s = Wall.Scale();
  // The plan's z runs along the drawing's -Y, the height along its Z.
  const auto pt = [&](const TAffineVector& v) -> TDXFPoint {
    return {v[0] * s[0] + p[0], -v[2] * s[1] + p[1], v[1] * s[2] + p[2]};
  };
  const TDXFPoint f1 = pt(Wall.FirstStart), f2 = pt(Wall.FirstEnd), s1 = pt(Wall.SecondStart), s2 = pt(Wall.SecondEnd);
  if (Faces) {
    const int color = ColorToACI(VectorToColor(Wall.PlanDrawing ? Wall.PlanDrawing->Diffuse : TVector{1, 1, 1, 1}));
    // Each quadrilateral in both windings, as two triangles each.
    const auto quad = [&](TDXFPoint a, TDXFPoint b, TDXFPoint c, TDXFPoint d) {
      Block.Faces.push_back({{a, b, c}, color});
      Block.Faces.push_back({{a, c, d}, color});
    };
    // The two calls cover the same two triangles in opposite order: s2-s1-f1 and s2-f1-f2, then
    // s2-f2-f1 and s2-f1-s1. A change to one call has to be mirrored in the other.
    quad(s2, s1, f1, f2);
    quad(s2, f2, f1, s1);
    if (Wall.JointTriangleAtStart()) {
      const TDXFPoint j1 = pt(Wall.JointStart);
      Block.Faces.push_back({{f1, s1, j1}, color});
      Block.Faces.push_back({{f1, j1, s1}, color});
    }
    if (Wall.JointTriangleAtEnd()) {
      const TDXFPoint j2 = pt(Wall.JointEnd);
      Block.Faces.push_back({{s2, f2, j2}, color});
      Block.Faces.push_back({{s2, j2, f2}, color});
    }
  }
  if (Lines) {
    Block.Lines.push_back({f1, f2, 0});
    Block.Lines.push_back({s1, s2, 0});
    if (!Wall.MitredStart) Block.Lines.push_back({f1, s1, 0});
    if (!Wall.MitredEnd) Block.Lines.push_back({f2, s2, 0});
  }
}

void ExportWallDXF(const TGLWall& Wall, TDXFExportContext& Export, std::size_t Block, bool ThreeD, bool Lines, bool Faces) {
  // The block is passed as an index and looked up anew at each use, because blocks can be added to
  // the export while a reference is held.
  if (Block >= Export.Blocks.size()) return;
  // The changed flags also go to the wall elements below, so they follow the wall into the plan.
  // Faces stays as the caller asked.
  if (Wall.forcerender2d) {
    ThreeD = false;
    Lines = true;
  }
  if (!ThreeD) {
    ExportWallDXFPlan(Wall, Export.Blocks[Block], Lines, Faces);
  } else {
    const TMatrix m = Wall.LocalMatrix();
    // The contour nodes are read in pairs, one separate segment per pair and not a continuous
    // polyline: nodes 0-1 and 2-3 are drawn, 1-2 is not.
    if (Lines && Wall.Contour)
      for (std::size_t i = 0; i + 1 < Wall.Contour->Nodes.size(); i += 2)
        Export.Blocks[Block].Lines.push_back(
            {ToDXF(VectorTransform(Wall.Contour->Nodes[i].Point, m)), ToDXF(VectorTransform(Wall.Contour->Nodes[i + 1].Point, m)), 0});
    if (Faces)
      for (const TGLWallFace* f : {Wall.SecondFace, Wall.FirstFace})
        if (f) AddTriangles(Export.Blocks[Block], *f, m, FaceColorIndex(f->Material));
  }
  for (const auto* e : Wall.Elements())
    if (const auto* element = dynamic_cast<const TGLWallElement*>(e)) element->ExportDXF(Export, Block, ThreeD, Lines, Faces);
}

// The walls are written relative to the floor; the insert at the end brings in the floor's own
// position and scale. An invalid Model index returns before a block name is used up.
void ExportFloorDXF(const TGLFloor& Floor, TDXFExportContext& Export, std::size_t Model, bool ThreeD, bool Lines, bool Faces) {
  if (Model >= Export.Blocks.size()) return;
  // The counter makes the name unique within the export: at 3 the block is "floor_3" and the next
  // floor gets 4. The insert below refers to the block by this name.
  const std::string name = "floor_" + std::to_string(Export.BlockCounter++);
  const std::size_t block = Export.NewBlock(name);
  for (const auto* w : Floor.Walls()) ExportWallDXF(*w, Export, block, ThreeD, Lines, Faces);
  const TAffineVector& s = Floor.Scale();
  Export.Blocks[Model].Inserts.push_back({name, ToDXF(Floor.Position()), {s[0], s[1], s[2]}, 0});
}

}  // namespace kelmoria
