#include "GLBuildingDrawers.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <typeindex>

#include "GLDimension.h"
#include "GLFloor.h"
#include "GLMaterialProxyObject.h"
#include "GLRenderer.h"
#include "GLSceneManager.h"
#include "GLWallElement.h"
#include "PlannerGeometry.h"

namespace kelmoria {

using namespace gl;

namespace {

// Lighting off for unlit helpers, on again afterwards when it was on.
struct TUnlit {
  GLboolean was;
  TUnlit() : was(glIsEnabled(GL_LIGHTING)) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
  }
  ~TUnlit() {
    if (was) glEnable(GL_LIGHTING);
  }
};

void Vertex(const TAffineVector& V, float Raise = 0) { glVertex3f(V[0], V[1] + Raise, V[2]); }

// The quad and the joint triangles of a wall's plan.
void PlanShapes(const TGLWall& w) {
  glNormal3f(0, 1, 0);
  glBegin(GL_QUADS);
  Vertex(w.SecondEnd), Vertex(w.SecondStart), Vertex(w.FirstStart), Vertex(w.FirstEnd);
  glEnd();
  glBegin(GL_TRIANGLES);
  if (w.JointTriangleAtStart()) Vertex(w.FirstStart), Vertex(w.SecondStart), Vertex(w.JointStart);
  if (w.JointTriangleAtEnd()) Vertex(w.SecondEnd), Vertex(w.FirstEnd), Vertex(w.JointEnd);
  glEnd();
}

void DrawWallPlan(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& plan = static_cast<TGLWallPlanDrawing&>(o);
  auto* w = dynamic_cast<TGLWall*>(plan.Parent());
  if (!w || w->point1 < 0 || w->point2 < 0 || !w->Floor()) return;
  const int pattern = std::clamp(w->patternindex, 0, HatchPatternCount - 1);
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_POLYGON_BIT);
  TUnlit unlit;
  glDisable(GL_CULL_FACE);
  if (w->MarkStart) {
    glPointSize(5);
    glColor3f(0, 0, 0);
    glBegin(GL_POINTS);
    Vertex(w->FirstStart, 0.05f);
    glEnd();
    glPointSize(1);
  }
  const TGLFloor* floor = w->Floor();
  glBegin(GL_LINES);
  if (floor && !floor->UnderRoomManager() && floor->RenderHelpers) {
    glColor3f(0.5f, 0.2f, 0.2f);
    Vertex(w->StartPos, 0.01f), Vertex(w->EndPos, 0.01f);
  }
  glColor3f(0, 0, 0);
  Vertex(w->FirstStart), Vertex(w->FirstEnd);
  Vertex(w->SecondStart), Vertex(w->SecondEnd);
  if (!w->MitredStart) Vertex(w->FirstStart), Vertex(w->SecondStart);
  if (!w->MitredEnd) Vertex(w->FirstEnd), Vertex(w->SecondEnd);
  glEnd();
  // The fill first, then the pattern over it at the same height: the
  // pattern shows in the pattern colour whatever depth test the scene uses.
  glColor4fv(plan.Diffuse.data());
  PlanShapes(*w);
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  glDepthFunc(GL_LEQUAL);
  // The mask is set while stippling is on: Mesa takes a mask set before
  // only at a later draw.
  glEnable(GL_POLYGON_STIPPLE);
  glPolygonStipple(StipplePatterns()[static_cast<std::size_t>(pattern)].data());
  glColor4fv(w->PatternColor.data());
  PlanShapes(*w);
  glDisable(GL_POLYGON_STIPPLE);
  glPopAttrib();
  glPopAttrib();
}

void DrawWallFace(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& face = static_cast<TGLWallFace&>(o);
  const auto* w = dynamic_cast<const TGLWall*>(face.Parent());
  TGLMaterial material = face.Material;
  if (w && w->Render3DWhite) material.LibMaterialName = "white_Material";
  r.ApplyMaterial(material);
  for (const auto& mo : face.MeshObjects)
    for (const auto& fg : mo->FaceGroups) {
      glBegin(GL_TRIANGLES);
      for (std::size_t i = 0; i < fg->VertexIndices.size(); ++i) {
        const auto at = [](const std::vector<TAffineVector>& list, const std::vector<int>& idx, std::size_t k) -> const TAffineVector* {
          if (k >= idx.size() || idx[k] < 0 || static_cast<std::size_t>(idx[k]) >= list.size()) return nullptr;
          return &list[static_cast<std::size_t>(idx[k])];
        };
        if (const auto* n = at(mo->Normals, fg->NormalIndices, i)) glNormal3fv(n->data());
        if (const auto* t = at(mo->TexCoords, fg->TexCoordIndices, i)) glTexCoord2f((*t)[0], (*t)[1]);
        if (const auto* v = at(mo->Vertices, fg->VertexIndices, i)) glVertex3fv(v->data());
      }
      glEnd();
    }
  r.UnApplyMaterial();
}

void DrawNodeMarker(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& m = static_cast<TGLNodeMarker&>(o);
  auto* floor = dynamic_cast<TGLFloor*>(m.Parent());
  if (!floor || floor->UnderRoomManager() || !floor->RenderHelpers || !floor->NodeList.Valid(m.Tag)) return;
  const TAffineVector p = floor->NodeList[m.Tag];
  const float x = p[0], y = p[1], z = p[2];
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  TUnlit unlit;
  glColor4fv(m.Diffuse.data());
  glNormal3f(0, 1, 0);
  glBegin(GL_QUADS);
  glVertex3f(x + 0.04f, y + 0.01f, z - 0.04f);
  glVertex3f(x - 0.04f, y + 0.01f, z - 0.04f);
  glVertex3f(x - 0.04f, y + 0.01f, z + 0.04f);
  glVertex3f(x + 0.04f, y + 0.01f, z + 0.04f);
  glEnd();
  if (m.TagFloat > 0 && floor->DrawAngles) {
    for (const auto& l : floor->NodeAngles(m.Tag)) {
      glLineWidth(1);
      glColor3f(0.5f, 0.7f, 0.5f);
      glBegin(GL_LINE_STRIP);
      for (int a = 0; a <= 360; a += 10)
        glVertex3f(x + 0.6f * std::sin(a * cPIdiv180), y + 0.1f, z - 0.6f * std::cos(a * cPIdiv180));
      glEnd();
      glLineWidth(4);
      const float q = l.TickAngle * cPIdiv180;
      glBegin(GL_LINES);
      glVertex3f(x + 0.55f * std::cos(q), y + 0.1f, z - 0.55f * std::sin(q));
      glVertex3f(x + 0.63f * std::cos(q), y + 0.1f, z - 0.63f * std::sin(q));
      glEnd();
    }
    glLineWidth(1);
  }
  glPopAttrib();
}

void DrawRoom(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& room = static_cast<TGLRoom&>(o);
  room.PrepareRender();
  if (room.nodeindices.size() >= 3) {
    r.ApplyMaterial(room.Material);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    if (room.Render2D) {
      const int pattern = std::clamp(room.patternindex, 0, HatchPatternCount - 1);
      glEnable(GL_POLYGON_STIPPLE);
      glPolygonStipple(StipplePatterns()[static_cast<std::size_t>(pattern)].data());
    }
    for (bool up : {true, false}) {
      const auto& t = room.Tessellation(up);
      glNormal3f(0, up ? 1.0f : -1.0f, 0);
      glBegin(GL_TRIANGLES);
      for (int i : t.Triangles) {
        if (i < 0 || static_cast<std::size_t>(i) >= t.Vertices.size()) continue;
        const auto& v = t.Vertices[static_cast<std::size_t>(i)];
        glTexCoord2f(v[0], v[2]);
        glVertex3fv(v.data());
      }
      glEnd();
    }
    glPopAttrib();
    r.UnApplyMaterial();
  }
  room.FinishRender();
}

void DrawFloor(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& floor = static_cast<TGLFloor&>(o);
  floor.UpdateViewMode(floor.SceneManager && floor.SceneManager->InteractorMode() == 1);
}

// The plan symbol of a wall element, given unswapped (the symbol's x
// scale mirrors it) and lowered to just above the floor whatever the sill
// height. Its distance texts wait for the scene's text drawing.
void DrawWallElementSymbol(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& symbol = static_cast<TGLWallElementSymbol&>(o);
  auto* e = symbol.Parent() ? dynamic_cast<TGLWallElement*>(symbol.Parent()->Parent()) : nullptr;
  if (!e) return;
  const TWallElementSymbolShape s = WallElementSymbolShape(e->Mode, e->Width, e->WallThickness());
  const float h0 = e->Position()[1];
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
  TUnlit unlit;
  glDisable(GL_CULL_FACE);
  glColor3f(0, 0, 0);
  glBegin(GL_LINES);
  for (const auto& l : s.Lines)
    for (const auto& p : l) glVertex3f(p.x, 0.002f - h0, p.z);
  glEnd();
  glBegin(GL_LINE_STRIP);
  for (const auto& p : s.Arc) glVertex3f(p.x, 0.002f - h0, p.z);
  glEnd();
  glNormal3f(0, 1, 0);
  glColor4fv(symbol.Diffuse.data());
  glBegin(GL_QUADS);
  for (const auto& p : s.Fill) glVertex3f(p.x, 0.001f - h0, p.z);
  if (s.Glass) {
    const float hw = e->Width / 2;
    glColor3f(0.9f, 0.9f, 0.9f);
    for (const auto& p : {TWallElementSymbolShape::TPoint2{-hw, 0.05f}, {hw, 0.05f}, {hw, -0.05f}, {-hw, -0.05f}})
      glVertex3f(p.x, 0.0015f - h0, p.z);
  }
  glEnd();
  glPopAttrib();
}

// Line, extension lines and arrows of a dimension; its text waits for the
// scene's text drawing (TGeometry::Label holds it).
void DrawDimension(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& d = static_cast<TGLDimensionLine&>(o);
  if (!d.VisibleInPlan()) return;
  const TGLDimensionLine::TGeometry g = d.Geometry();
  if (g.Empty) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
  TUnlit unlit;
  glDisable(GL_CULL_FACE);
  glColor4fv(d.Diffuse.data());
  glBegin(GL_LINES);
  Vertex(g.A), Vertex(g.B);
  for (const auto& e : g.Extensions) Vertex(e[0]), Vertex(e[1]);
  glEnd();
  glBegin(GL_TRIANGLES);
  for (const auto& a : g.Arrows) Vertex(a[0]), Vertex(a[1]), Vertex(a[2]);
  glEnd();
  glPopAttrib();
}

}  // namespace

void RegisterBuildingDrawers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TGLRenderer::RegisterDrawer(typeid(TGLWallPlanDrawing), DrawWallPlan);
    TGLRenderer::RegisterDrawer(typeid(TGLWallFace), DrawWallFace);
    TGLRenderer::RegisterDrawer(typeid(TGLNodeMarker), DrawNodeMarker);
    TGLRenderer::RegisterDrawer(typeid(TGLRoom), DrawRoom);
    TGLRenderer::RegisterDrawer(typeid(TGLFloor), DrawFloor);
    TGLRenderer::RegisterDrawer(typeid(TGLWallElementSymbol), DrawWallElementSymbol);
    TGLRenderer::RegisterDrawer(typeid(TGLDimensionLine), DrawDimension);
    // The floor's pane pass draws the panes of wall elements; a wall
    // without elements has none.
    TGLRenderer::RegisterDrawer(typeid(TGLDirectScheibe), [](TGLRenderer&, TGLBaseSceneObject&) {});
  });
}

}  // namespace kelmoria
