/*
 * Draws primitives, line objects, material proxies and the overlay layers with fixed-function
 * OpenGL. RegisterSceneDrawers ties each drawing function to the exact runtime type it casts its
 * object to, so it has to run before the first frame. A proxy lends its material to the parts of
 * its block and hands them back to the renderer, which leads into the primitive drawers here.
 * Shapes that are costly to rebuild go through the renderer's cache under a key made of their
 * dimensions, while material, colour and line width are set outside the cached part. The cylinder
 * and cone share one GLU quadric, whose style is set anew for each build.
 */
#include "GLSceneDrawers.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "GLMaterialProxyObject.h"
#include "GLObjectGeometry.h"
#include "GLPrimitives.h"
#include "GLFonts.h"
#include "GLMemoryViewer.h"
#include "GLRenderer.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "render/GLBuildingDrawers.h"

namespace kelmoria {

using namespace gl;

namespace {

// Made on first use and kept for the life of the program. Settings made for one shape stay on it
// for the next, so callers set the orientation before they draw.
GLUquadric* Quadric() {
  static GLUquadric* q = gluNewQuadric();
  return q;
}

// The values a shape's geometry follows, as the key of its compiled form.
template <class... T>
std::string ShapeKey(char Kind, const T&... Values) {
  // The kind letter comes first, then the raw bytes of each value. The letter keeps shapes with
  // equal numbers apart, such as 'y' for a cylinder's surfaces and 'Y' for its wire. Any value the
  // drawing lambda uses must be in its key, or a changed shape would replay the old form.
  std::string key(1, Kind);
  (key.append(reinterpret_cast<const char*>(&Values), sizeof Values), ...);
  return key;
}

// Front faces reversed while the surfaces of an inverted primitive draw.
struct TInvertFaces {
  // Remembered from construction, so the destructor undoes the reversal exactly when it was made,
  // even if the style changes in between.
  bool on;
  explicit TInvertFaces(const TPrimitiveStyle& s) : on(s.MyNormalsOrientation == TMeshNormalsOrientation::mnoInvert) {
    if (on) glFrontFace(GL_CW);
  }
  ~TInvertFaces() {
    if (on) glFrontFace(GL_CCW);
  }
};

// Unlit wire lines in the primitive's colour and width.
struct TWireState {
  // The saved attribute groups cover the enables, the line width and the current colour, so the
  // destructor's pop brings back lighting and texturing as they were.
  explicit TWireState(const TPrimitiveStyle& s) {
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // OpenGL refuses a width of 0 or less, so such values draw as 1.
    glLineWidth(static_cast<float>(std::max(s.LineWidth, 1)));
    // The lowest byte is red: 0x0000FF gives (255, 0, 0). Shifts bind tighter than &, so each
    // channel is moved down first and then masked.
    glColor3ub(s.LineColor & 255, s.LineColor >> 8 & 255, s.LineColor >> 16 & 255);
  }
  ~TWireState() {
    glLineWidth(1);
    glPopAttrib();
  }
};

void DrawCube(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& c = static_cast<TGLCubeEx&>(o);
  const float hw = c.CubeWidth / 2, hh = c.CubeHeight / 2, hd = c.CubeDepth / 2;
  // Turns the lighting normals alone; the corner order below stays counter-clockwise seen from
  // outside, and TInvertFaces decides which side counts as front.
  const float n = c.NormalDirection == TNormalDirection::ndOutside ? 1.0f : -1.0f;
  if (c.RenderMesh) {
    TInvertFaces invert(c);
    r.ApplyMaterial(c.Material);
    // Texture coordinates in metres: a texture repeats once per metre.
    struct TFace {
      int part;
      float nx, ny, nz;
      // Position x, y, z, then texture s, t.
      float v[4][5];
    };
    // The texture runs over the full edge length: a width of 2 gives hw = 1 and s from 0 to 2, so
    // the image appears twice across.
    const TFace faces[] = {
        {cpFront, 0, 0, n, {{hw, hh, hd, 2 * hw, 2 * hh}, {-hw, hh, hd, 0, 2 * hh}, {-hw, -hh, hd, 0, 0}, {hw, -hh, hd, 2 * hw, 0}}},
        {cpBack, 0, 0, -n, {{hw, hh, -hd, 0, 2 * hh}, {hw, -hh, -hd, 0, 0}, {-hw, -hh, -hd, 2 * hw, 0}, {-hw, hh, -hd, 2 * hw, 2 * hh}}},
        {cpLeft, -n, 0, 0, {{-hw, hh, hd, 0, 2 * hd}, {-hw, hh, -hd, 0, 0}, {-hw, -hh, -hd, 2 * hh, 0}, {-hw, -hh, hd, 2 * hh, 2 * hd}}},
        {cpRight, n, 0, 0, {{hw, hh, hd, 2 * hh, 2 * hd}, {hw, -hh, hd, 0, 2 * hd}, {hw, -hh, -hd, 0, 0}, {hw, hh, -hd, 2 * hh, 0}}},
        {cpTop, 0, n, 0, {{-hw, hh, -hd, 2 * hw, 0}, {-hw, hh, hd, 2 * hw, 2 * hd}, {hw, hh, hd, 0, 2 * hd}, {hw, hh, -hd, 0, 0}}},
        {cpBottom, 0, -n, 0, {{-hw, -hh, -hd, 0, 0}, {hw, -hh, -hd, 2 * hw, 0}, {hw, -hh, hd, 2 * hw, 2 * hd}, {-hw, -hh, hd, 0, 2 * hd}}},
    };
    // Drawn directly: the driver splits compiled quads along the other
    // diagonal, which shades a lit face a shade apart.
    glBegin(GL_QUADS);
    for (const auto& f : faces) {
      // Parts is a bit set; a face whose bit is missing leaves a hole in the surface but keeps its
      // edges in the wire drawing below.
      if (!(c.Parts & f.part)) continue;
      glNormal3f(f.nx, f.ny, f.nz);
      for (const auto& v : f.v) {
        glTexCoord2f(v[3], v[4]);
        glVertex3f(v[0], v[1], v[2]);
      }
    }
    glEnd();
    r.UnApplyMaterial();
  }
  if (c.RenderLines) {
    TWireState wire(c);
    // Colour and width come from TWireState outside the cached shape, so cubes of equal size share
    // one entry whatever their line style.
    r.DrawCached(ShapeKey('C', hw, hh, hd), [&] {
      glBegin(GL_LINES);
      for (float z : {hd, -hd}) {
        const float rect[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        // The step (i + 1) % 4 closes each rectangle: i = 3 joins the last corner to the first.
        // Two rectangles and the four lines after them make the twelve edges.
        for (int i = 0; i < 4; ++i) {
          glVertex3f(rect[i][0], rect[i][1], z);
          glVertex3f(rect[(i + 1) % 4][0], rect[(i + 1) % 4][1], z);
        }
      }
      for (auto [x, y] : {std::pair{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}) glVertex3f(x, y, hd), glVertex3f(x, y, -hd);
      glEnd();
    });
  }
}

// Draws slices + 1 points so that the strip ends where it began: 4 slices give 0, 90, 180, 270 and
// 360 degrees. slices must not be 0; the callers clamp it to at least 3.
void Rim(float radius, float z, int slices) {
  glBegin(GL_LINE_STRIP);
  for (int k = 0; k <= slices; ++k) {
    const float a = 360.0f / static_cast<float>(slices) * static_cast<float>(k) * cPIdiv180;
    glVertex3f(radius * std::cos(a), radius * std::sin(a), z);
  }
  glEnd();
}

// From each bottom rim point to the top rim point of the same angle.
void SideLines(float bottom, float top, float height, int slices) {
  glBegin(GL_LINES);
  // Stops before slices, unlike Rim, because the line at 360 degrees would repeat the first one.
  for (int k = 0; k < slices; ++k) {
    const float a = 360.0f / static_cast<float>(slices) * static_cast<float>(k) * cPIdiv180;
    glVertex3f(bottom * std::cos(a), bottom * std::sin(a), -height / 2);
    glVertex3f(top * std::cos(a), top * std::sin(a), height / 2);
  }
  glEnd();
}

// The base disc faces away from the body: the quadric turned inside out.
void BottomDisc(float radius, int slices, int loops, TNormalDirection dir) {
  // Leaves the shared quadric reversed. The callers therefore draw this disc last, after the sides
  // and the top, which need the orientation set by QuadricStyle.
  gluQuadricOrientation(Quadric(), dir == TNormalDirection::ndOutside ? GLU_INSIDE : GLU_OUTSIDE);
  gluDisk(Quadric(), 0, radius, slices, std::max(loops, 1));
}

// Runs at the start of each cached build, since BottomDisc may have left the shared quadric
// reversed. Normals and texture coordinates are generated by GLU as it draws, so they become part
// of the cached shape.
void QuadricStyle(const TGLCustomSceneObject& o, TNormalDirection dir) {
  gluQuadricNormals(Quadric(), GLU_SMOOTH);
  gluQuadricTexture(Quadric(), GL_TRUE);
  gluQuadricOrientation(Quadric(), dir == TNormalDirection::ndOutside ? GLU_OUTSIDE : GLU_INSIDE);
  (void)o;
}

void DrawCylinder(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& c = static_cast<TGLCylinderEx&>(o);
  // Fewer than three sides enclose nothing, and 0 would divide by zero in Rim and SideLines. The
  // clamped number goes into the key, so 0 and 3 share one shape.
  const int slices = std::max(c.Slices, 3);
  if (c.RenderMesh) {
    TInvertFaces invert(c);
    r.ApplyMaterial(c.Material);
    r.DrawCached(ShapeKey('y', c.BottomRadius, c.TopRadius, c.Height, slices, c.Stacks, c.Loops, c.Parts, c.Alignment,
                          c.NormalDirection),
                 [&] {
                   QuadricStyle(c, c.NormalDirection);
                   glPushMatrix();
                   // GLU builds the cylinder from z = 0 upwards. With a height of 2 the shift
                   // makes it span -2 to 0 for caTop, 0 to 2 for caBottom and -1 to 1 otherwise.
                   const float shift = c.Alignment == TCylinderAlignment::caTop      ? -c.Height
                                       : c.Alignment == TCylinderAlignment::caBottom ? 0
                                                                                      : -c.Height / 2;
                   glTranslatef(0, 0, shift);
                   if (c.Parts & cySides)
                     gluCylinder(Quadric(), c.BottomRadius, c.TopRadius, c.Height, slices, std::max(c.Stacks, 1));
                   // The move to the top end has its own matrix level, so the bottom disc still
                   // lands at the base.
                   if (c.Parts & cyTop) {
                     glPushMatrix();
                     glTranslatef(0, 0, c.Height);
                     gluDisk(Quadric(), 0, c.TopRadius, slices, std::max(c.Loops, 1));
                     glPopMatrix();
                   }
                   if (c.Parts & cyBottom) BottomDisc(c.BottomRadius, slices, c.Loops, c.NormalDirection);
                   glPopMatrix();
                 });
    r.UnApplyMaterial();
  }
  if (c.RenderLines) {
    // Always centred, whatever the alignment of the surfaces.
    TWireState wire(c);
    // The key holds no alignment, as the lines do not depend on it.
    r.DrawCached(ShapeKey('Y', c.BottomRadius, c.TopRadius, c.Height, slices), [&] {
      Rim(c.TopRadius, c.Height / 2, slices);
      Rim(c.BottomRadius, -c.Height / 2, slices);
      SideLines(c.BottomRadius, c.TopRadius, c.Height, slices);
    });
  }
}

void DrawCone(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& c = static_cast<TGLConeEx&>(o);
  const int slices = std::max(c.Slices, 3);
  if (c.RenderMesh) {
    TInvertFaces invert(c);
    r.ApplyMaterial(c.Material);
    // A cone is drawn as a cylinder with a top radius of 0. It has no alignment, so the shift by
    // half the height always centres it.
    r.DrawCached(ShapeKey('o', c.BottomRadius, c.Height, slices, c.Stacks, c.Loops, c.Parts, c.NormalDirection), [&] {
      QuadricStyle(c, c.NormalDirection);
      glPushMatrix();
      glTranslatef(0, 0, -c.Height / 2);
      if (c.Parts & coSides) gluCylinder(Quadric(), c.BottomRadius, 0, c.Height, slices, std::max(c.Stacks, 1));
      if (c.Parts & coBottom) BottomDisc(c.BottomRadius, slices, c.Loops, c.NormalDirection);
      glPopMatrix();
    });
    r.UnApplyMaterial();
  }
  if (c.RenderLines) {
    TWireState wire(c);
    r.DrawCached(ShapeKey('O', c.BottomRadius, c.Height, slices), [&] {
      Rim(c.BottomRadius, -c.Height / 2, slices);
      SideLines(c.BottomRadius, 0, c.Height, slices);  // to the apex
    });
  }
}

void DrawSphere(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& s = static_cast<TGLSphereEx&>(o);
  // Three slices and two stacks are the least that still enclose a volume; the clamp also keeps
  // the angle steps below from dividing by zero.
  const int slices = std::max(s.Slices, 3), stacks = std::max(s.Stacks, 2);
  glPushMatrix();
  glRotatef(-90, 1, 0, 0);  // poles on the block's z axis
  if (s.RenderMesh) {
    TInvertFaces invert(s);
    r.ApplyMaterial(s.Material);
    // Bands from Top to Bottom, Start to Stop, as the platform sphere.
    const float dTheta = (s.Top - s.Bottom) / static_cast<float>(stacks), dPhi = (s.Stop - s.Start) / static_cast<float>(slices);
    // Flips the normals but not the winding; it stands in the key in place of NormalDirection.
    const float sign = s.NormalDirection == TNormalDirection::ndOutside ? 1.0f : -1.0f;
    r.DrawCached(ShapeKey('s', s.Radius, s.Top, s.Bottom, s.Start, s.Stop, slices, stacks, sign), [&] {
      for (int j = 0; j < stacks; ++j) {
        // Angles are latitudes, in degrees until converted here. With Top = 90, Bottom = -90 and
        // two stacks the bands run from 90 to 0 and from 0 to -90.
        const float t0 = (s.Top - dTheta * static_cast<float>(j)) * cPIdiv180, t1 = (s.Top - dTheta * static_cast<float>(j + 1)) * cPIdiv180;
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i <= slices; ++i) {
          const float p = (s.Start + dPhi * static_cast<float>(i)) * cPIdiv180;
          // One point on the upper and one on the lower edge of the band in turn, which is the
          // order a triangle strip needs.
          for (float t : {t0, t1}) {
            const float x = std::cos(t) * std::sin(p), y = std::sin(t), z = std::cos(t) * std::cos(p);
            glNormal3f(sign * x, sign * y, sign * z);
            // s runs once over the drawn arc, however short it is. t follows the true latitude:
            // -90 gives 0, the equator 0.5 and 90 gives 1, so a cut sphere shows just its part of
            // the image.
            glTexCoord2f(static_cast<float>(i) / static_cast<float>(slices), (t / cPIdiv180 + 90) / 180);
            glVertex3f(x * s.Radius, y * s.Radius, z * s.Radius);
          }
        }
        glEnd();
      }
    });
    r.UnApplyMaterial();
  }
  if (s.RenderLines) {
    TWireState wire(s);
    // The wire shows the whole sphere even when Start, Stop, Top and Bottom cut the surface. The
    // poles are left out, where a ring shrinks to a point: four stacks give rings at 45, 90 and
    // 135 degrees.
    for (int m = 1; m < stacks; ++m) {
      const float th = 180.0f / static_cast<float>(stacks) * static_cast<float>(m) * cPIdiv180;
      glBegin(GL_LINE_STRIP);
      for (int i = 0; i <= slices; ++i) {
        const float ph = 360.0f / static_cast<float>(slices) * static_cast<float>(i) * cPIdiv180;
        glVertex3f(s.Radius * std::sin(th) * std::cos(ph), s.Radius * std::cos(th), s.Radius * std::sin(th) * std::sin(ph));
      }
      glEnd();
    }
    // Each loop is a full circle through both poles and so covers two opposite meridians: 8 slices
    // need 4 circles, turned by 0, 45, 90 and 135 degrees.
    for (int m = 0; m < slices / 2; ++m) {
      glPushMatrix();
      glRotatef(360.0f / static_cast<float>(slices) * static_cast<float>(m), 0, 1, 0);
      glBegin(GL_LINE_STRIP);
      for (int u = 0; u <= 2 * stacks; ++u) {
        const float a = 360.0f / (2.0f * static_cast<float>(stacks)) * static_cast<float>(u) * cPIdiv180;
        glVertex3f(0, s.Radius * std::cos(a), s.Radius * std::sin(a));
      }
      glEnd();
      glPopMatrix();
    }
  }
  glPopMatrix();
}

// Natural cubic spline through the points, per coordinate.
std::vector<TAffineVector> CubicSpline(const std::vector<TAffineVector>& p, int division) {
  const std::size_t n = p.size();
  std::vector<TAffineVector> out;
  if (n < 2) return p;
  // Second derivatives at the points. The first and last stay 0, which makes the spline natural;
  // with two points all are 0 and the curve is a straight line.
  std::vector<std::array<float, 3>> m(n, {0, 0, 0});
  if (n > 2) {
    // Tridiagonal system for the second derivatives (Thomas algorithm).
    std::vector<float> c(n, 0);
    std::vector<std::array<float, 3>> d(n, {0, 0, 0});
    for (std::size_t i = 1; i + 1 < n; ++i) {
      // Row i reads m[i-1] + 4 m[i] + m[i+1] = 6 (p[i+1] - 2 p[i] + p[i-1]). Row 1 has no left
      // term, as m[0] is 0. For the values 0, 1, 0 the right side is -12, so m[1] = -3.
      const float denom = 4 - (i > 1 ? c[i - 1] : 0);
      c[i] = 1 / denom;
      for (std::size_t k = 0; k < 3; ++k) {
        const float rhs = 6 * (p[i + 1][k] - 2 * p[i][k] + p[i - 1][k]);
        d[i][k] = (rhs - (i > 1 ? d[i - 1][k] : 0)) / denom;
      }
    }
    // Back substitution from the last inner point to the first; each step needs the m of its right
    // neighbour, and the end one is 0.
    for (std::size_t i = n - 2; i >= 1; --i) {
      for (std::size_t k = 0; k < 3; ++k) m[i][k] = d[i][k] - c[i] * m[i + 1][k];
      if (i == 1) break;
    }
  }
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (int s = 0; s < division; ++s) {
      // Each segment gives its start but not its end, which the next segment or the final
      // push_back supplies. Point k thus sits at k / division along the nodes, which DrawLines
      // relies on for colours. With the values 0, 1, 0 the middle of the first segment comes to
      // 0.6875.
      const float t = static_cast<float>(s) / static_cast<float>(division), u = 1 - t;
      TAffineVector q;
      for (std::size_t k = 0; k < 3; ++k)
        q[k] = u * p[i][k] + t * p[i + 1][k] + ((u * u * u - u) * m[i][k] + (t * t * t - t) * m[i + 1][k]) / 6;
      out.push_back(q);
    }
  out.push_back(p.back());
  return out;
}

void DrawLines(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& l = static_cast<TGLLinesEx&>(o);
  // A single node draws nothing at all, not even its node marker.
  if (l.Nodes.size() < 2) return;
  BeginLines(l, GL_EVAL_BIT);
  // The drawing order: all nodes for plain lines, else the index list.
  std::vector<std::size_t> order;
  if (l.SplineMode == TLineSplineMode::lsmLines || l.NodeIndices.empty()) {
    for (std::size_t i = 0; i < l.Nodes.size(); ++i) order.push_back(i);
  } else {
    // Indices outside the node list are dropped, so pts may end up shorter than the list, or
    // empty.
    for (int i : l.NodeIndices)
      if (i >= 0 && static_cast<std::size_t>(i) < l.Nodes.size()) order.push_back(static_cast<std::size_t>(i));
  }
  std::vector<TAffineVector> pts;
  for (std::size_t i : order) pts.push_back(l.Nodes[i].Point);
  // A spline mode with a Division of 1 or less is not subdivided and falls to the last branch, as
  // straight lines through the ordered nodes.
  const bool subdivided = l.Division > 1 && l.SplineMode != TLineSplineMode::lsmLines && l.SplineMode != TLineSplineMode::lsmSegments;
  if (subdivided && l.SplineMode == TLineSplineMode::lsmCubicSpline) {
    const auto curve = CubicSpline(pts, l.Division);
    glBegin(GL_LINE_STRIP);
    for (std::size_t k = 0; k < curve.size(); ++k) {
      if (l.UseNodeColorForLines) {
        // Node colours interpolated along the curve.
        const float f = static_cast<float>(k) / static_cast<float>(l.Division);
        // With Division = 10, curve point 25 has f = 2.5 and so mixes nodes 2 and 3 half and half.
        // The clamps matter at the last point, where a is already the last node and b must not go
        // past it.
        const std::size_t a = std::min(static_cast<std::size_t>(f), order.size() - 1), b = std::min(a + 1, order.size() - 1);
        const float t = f - static_cast<float>(a);
        TVector c;
        for (std::size_t i = 0; i < 4; ++i) c[i] = l.Nodes[order[a]].Color[i] * (1 - t) + l.Nodes[order[b]].Color[i] * t;
        glColor4fv(c.data());
      }
      glVertex3fv(curve[k].data());
    }
    glEnd();
  } else if (subdivided && l.SplineMode == TLineSplineMode::lsmBezierSpline) {
    // 8 is the least order OpenGL guarantees; the query raises it where the driver allows more.
    // Control points beyond the limit are left out, and the curve then ends at the last one kept.
    GLint maxOrder = 8;
    glGetIntegerv(GL_MAX_EVAL_ORDER, &maxOrder);
    std::vector<float> control;
    for (std::size_t i = 0; i < pts.size() && static_cast<GLint>(i) < maxOrder; ++i) control.insert(control.end(), pts[i].begin(), pts[i].end());
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, static_cast<GLint>(control.size() / 3), control.data());
    glEnable(GL_MAP1_VERTEX_3);
    // Division equal steps over the curve's range, evaluated below as that many line pieces.
    glMapGrid1f(l.Division, 0, 1);
    glEvalMesh1(GL_LINE, 0, l.Division);
  } else if (subdivided && l.SplineMode == TLineSplineMode::lsmNURBSCurve) {
    if (l.NURBSOrder > 0 && !l.NURBSKnots.empty()) {
      static GLUnurbs* nurbs = gluNewNurbsRenderer();
      std::vector<float> control;
      for (const auto& p : pts) control.insert(control.end(), p.begin(), p.end());
      // A NURBS curve needs exactly as many knots as points plus order: 4 points of order 4 need
      // 8. Any other count draws no curve; dropped node indices count here too.
      if (static_cast<int>(l.NURBSKnots.size()) == static_cast<int>(pts.size()) + l.NURBSOrder) {
        gluBeginCurve(nurbs);
        gluNurbsCurve(nurbs, static_cast<GLint>(l.NURBSKnots.size()), const_cast<float*>(l.NURBSKnots.data()), 3, control.data(),
                      l.NURBSOrder, GL_MAP1_VERTEX_3);
        gluEndCurve(nurbs);
      }
    }
  } else if (!subdivided) {
    // lsmSegments takes the nodes in pairs as separate lines, so an odd last node has no line;
    // other modes join them all.
    glBegin(l.SplineMode == TLineSplineMode::lsmSegments ? GL_LINES : GL_LINE_STRIP);
    for (std::size_t i : order) {
      if (l.UseNodeColorForLines) glColor4fv(l.Nodes[i].Color.data());
      glVertex3fv(l.Nodes[i].Point.data());
    }
    glEnd();
  }
  EndLines();
  DrawLineNodes(l);
}

// The box the primitive's drawing stays in (its wire lines included), in
// its own frame; false for what is not drawn here or has parts of its own.
bool DrawnBox(const TGLBaseSceneObject& o, TAffineVector& Min, TAffineVector& Max) {
  if (o.Count() > 0) return false;
  // The exact type is compared, not the base class, because a derived class may draw beyond this
  // box.
  const auto& t = typeid(o);
  float x = 0, y = 0, z = 0;
  if (t == typeid(TGLCubeEx)) {
    const auto& c = static_cast<const TGLCubeEx&>(o);
    x = c.CubeWidth / 2, y = c.CubeHeight / 2, z = c.CubeDepth / 2;
  } else if (t == typeid(TGLCylinderEx)) {
    // surfaces shifted by the alignment, lines centred: both ways
    const auto& c = static_cast<const TGLCylinderEx&>(o);
    x = y = std::max(std::fabs(c.TopRadius), std::fabs(c.BottomRadius)), z = c.Height;
  } else if (t == typeid(TGLConeEx)) {
    const auto& c = static_cast<const TGLConeEx&>(o);
    x = y = std::fabs(c.BottomRadius), z = c.Height / 2;
  } else if (t == typeid(TGLSphereEx)) {
    x = y = z = std::fabs(static_cast<const TGLSphereEx&>(o).Radius);
  } else {
    return false;
  }
  // Sizes may be negative; without this Min could lie above Max.
  x = std::fabs(x), y = std::fabs(y), z = std::fabs(z);
  Min = {-x, -y, -z}, Max = {x, y, z};
  return true;
}

// Whether the block's parts all lie outside the view (one side of the view's
// volume has every corner of their boxes): nothing of it would show. Blocks
// with parts of unknown extent always draw.
bool OutsideView(const TGLBlock& b) {
  TMatrix mv, p;
  glGetFloatv(GL_MODELVIEW_MATRIX, &mv[0][0]);
  glGetFloatv(GL_PROJECTION_MATRIX, &p[0][0]);
  // Points are multiplied as row vectors from the left, so the model-view matrix comes first and
  // the projection second; each part's local matrix goes in front of both.
  const TMatrix view = MatrixMultiply(mv, p);
  int outside[6] = {0, 0, 0, 0, 0, 0}, corners = 0;
  for (int i = 0; i < b.Count(); ++i) {
    const TGLBaseSceneObject& c = *b.Children(i);
    // DrawProxy skips hidden parts as well, so they must not keep a block in view.
    if (!c.Visible) continue;
    TAffineVector lo, hi;
    if (!DrawnBox(c, lo, hi)) return false;
    const TMatrix m = MatrixMultiply(c.LocalMatrix(), view);
    for (int k = 0; k < 8; ++k) {
      // The three bits of k choose low or high per axis: k = 5 takes high x, low y, high z.
      const TAffineVector v{k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]};
      float clip[4];
      for (std::size_t j = 0; j < 4; ++j) clip[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + m[3][j];
      // Tested against w without dividing by it, so corners behind the eye are sorted to the
      // correct side. Each comparison adds 0 or 1 to its side's count.
      const float w = clip[3];
      outside[0] += clip[0] < -w, outside[1] += clip[0] > w;
      outside[2] += clip[1] < -w, outside[3] += clip[1] > w;
      outside[4] += clip[2] < -w, outside[5] += clip[2] > w;
      ++corners;
    }
  }
  // A block without visible parts has no corners to judge, and every count would equal 0; it is
  // reported as in view.
  if (corners == 0) return false;
  // One single side must have all corners beyond it: for two cubes, 16 out of 16. Corners spread
  // over several sides keep the block, so some invisible blocks still draw but no box inside the
  // view is lost.
  return std::any_of(std::begin(outside), std::end(outside), [&](int n) { return n == corners; });
}

void DrawProxy(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& p = static_cast<TGLMaterialProxyObject&>(o);
  // Asked during the first proxy draw, when a context is current; glGetString returns null without
  // one. The answer holds for the rest of the run.
  static const bool checked = [] {
    const auto* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    MultiTextureSupported = ext && std::strstr(ext, "GL_ARB_multitexture");
    return true;
  }();
  (void)checked;
  const int pattern = p.PatternIndex();
  // Patterns 1 to 7 are stippled; any other number draws solid. The same test at the end switches
  // the stipple off again.
  if (pattern > 0 && pattern < 8) {
    glEnable(GL_POLYGON_STIPPLE);
    glPolygonStipple(StipplePatterns()[static_cast<std::size_t>(pattern)].data());
  }
  // what lies outside the view needs neither its size nor a texture matrix
  TGLBlock* b = p.Block();
  // OutsideView reads the current model-view matrix, so it must be asked here, before the matrix
  // mode and the parts' own matrices change.
  const bool drawn = b && !(TGLRenderer::ViewCulling && OutsideView(*b));
  TAffineVector size{};
  if (drawn || !p.TextureVector.empty()) {
    size = p.GetDimensions();
    for (float& c : size) c = std::fabs(c);
  }
  const auto st = drawn ? p.GetTextureScale(size, p.TexturRotation) : std::array<float, 2>{1, 1};
  // Handled once, in the first draw that finds a size other than zero; until then the text waits.
  // The three AUTO texts keep the rotation, any other sets it to 0, and clearing the text leaves
  // later draws alone.
  if (!p.TextureVector.empty() && (size[0] != 0 || size[1] != 0 || size[2] != 0)) {
    if (p.TextureVector != "AUTO YZZ XZ" && p.TextureVector != "AUTO XYX Z" && p.TextureVector != "AUTO XZX YZ") p.TexturRotation = 0;
    p.TextureVector.clear();
  }
  if (drawn) {
    // The texture matrix stays pushed until the parts are drawn. Coordinates are rotated first and
    // then scaled, since OpenGL applies the last call first. The mode goes back to model-view
    // because the parts' matrices below go there.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glScalef(st[0], st[1], 0);
    if (p.TexturRotation != 0) glRotatef(static_cast<float>(p.TexturRotation), 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
  }

  // The style changes below last for this draw alone; name and colour are put back once the parts
  // and the mesh child have taken their copies.
  const std::string keptName = p.Material.LibMaterialName;
  const TVector keptColour = p.Material.FrontProperties.Diffuse;
  // The 2D style wins over RenderWhite when both are set. Its colour has red in the lowest byte:
  // 0x0000FF becomes {1, 0, 0, 1}.
  if (p.Style2DActive) {
    p.Material.LibMaterialName = p.Style2DMaterialName;
    const TColor c = p.Style2DColor;
    p.Material.FrontProperties.Diffuse = {(c & 255) / 255.0f, (c >> 8 & 255) / 255.0f, (c >> 16 & 255) / 255.0f, 1};
  } else if (p.RenderWhite) {
    p.Material.LibMaterialName = "white_Material";
  }
  if (drawn) {
    // A mirroring scale reverses the winding of every part, so clockwise counts as front while
    // they draw. The flag on the block is written in both cases, so that no value from an earlier
    // draw remains.
    const bool mirrored = IsMirrored(p.Scale());
    b->FlipedNormals = mirrored;
    // Every part draws with the proxy's material for this draw.
    std::vector<std::pair<TGLCustomSceneObject*, TGLMaterial>> saved;
    for (int i = 0; i < b->Count(); ++i)
      if (auto* c = dynamic_cast<TGLCustomSceneObject*>(b->Children(i))) {
        // The part's own material is moved aside and returned after the loop below. The saved
        // pointers require that the block's children stay the same meanwhile.
        saved.emplace_back(c, std::move(c->Material));
        c->Material = p.Material;
      }
    if (mirrored) glFrontFace(GL_CW);
    for (int i = 0; i < b->Count(); ++i) {
      auto* c = b->Children(i);
      if (!c->Visible) continue;
      glPushMatrix();
      const TMatrix m = c->LocalMatrix();
      glMultMatrixf(&m[0][0]);
      r.RenderObject(*c);
      glPopMatrix();
    }
    if (mirrored) glFrontFace(GL_CCW);
    for (auto& [c, m] : saved) c->Material = std::move(m);
    r.CopyDrawn();
  }
  // Done before the proxy's material is restored, so the mesh child takes the 2D or white style
  // too, and done even when the block was culled.
  if (p.Count() > 0)
    if (auto* ff = dynamic_cast<TGLFreeForm*>(p.Children(0))) {
      ff->Material = p.Material;
      ff->UseMeshMaterials = false;
    }
  p.Material.LibMaterialName = keptName;
  p.Material.FrontProperties.Diffuse = keptColour;
  if (drawn) {
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  if (pattern > 0 && pattern < 8) glDisable(GL_POLYGON_STIPPLE);
}

// The rulers take the view's matrices before the dimension lines draw.
void DrawDimensionLayer(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& d = static_cast<TGLDimensionLayer&>(o);
  TMatrix p, mv;
  // Without view matrices the rulers keep their last state, while OnRender still runs.
  if (d.Manager && r.ViewMatrices(p, mv)) d.Manager->UpdateRulers(p, mv, r.ViewportWidth(), r.ViewportHeight());
  if (d.OnRender) d.OnRender(r);
}

// Object texts while the plan shows: navy, centred on their label point,
// facing the camera like the canvas's bitmap font.
void DrawLabelLayer(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& layer = static_cast<TGLLabelLayer&>(o);
  if (layer.OnRender) layer.OnRender(r);
  TGLSceneManager* m = layer.Manager;
  TMatrix p, mv;
  // The manager is tested first because the next conditions use it. OnRender above has already
  // run, as it does not depend on the plan being shown.
  if (!m || !m->Sceneqvo->Render2D || !r.ViewMatrices(p, mv)) return;
  const auto labels = m->ObjectLabels(false);
  if (labels.empty()) return;
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  constexpr float height = 0.004f * 25;  // metres per font height
  // The rotation part is read across its rows, which inverts it and gives the camera's axes in
  // scene directions. Labels built on these axes cancel the camera's turn.
  const TAffineVector right{mv[0][0], mv[1][0], mv[2][0]}, up{mv[0][1], mv[1][1], mv[2][1]}, back{mv[0][2], mv[1][2], mv[2][2]};
  for (const auto& l : labels) {
    const TTextExtent e = MeasureText(l.Text, "Arial");
    TMatrix place = IdentityMatrix();
    for (std::size_t i = 0; i < 3; ++i) {
      // The first three rows are the label's axes, scaled so that one unit is one font height of
      // 0.1 m; the last row is its place in the scene.
      place[0][i] = right[i] * height, place[1][i] = up[i] * height, place[2][i] = back[i] * height;
      place[3][i] = l.Point[i];
    }
    glPushMatrix();
    // Starts from the bare view, because label points are scene coordinates and must not pick up
    // the layer's own transform.
    glLoadIdentity();
    glMultMatrixf(&mv[0][0]);
    glMultMatrixf(&place[0][0]);
    // Counted in font heights, as the matrix already scales: a text 4 wide moves left by 2, which
    // is 0.2 m.
    glTranslatef(-e.Width / 2, -e.Ascent / 2, 0);
    r.DrawTextLine(l.Text, "Arial", {0, 0, 0.5f, 1});
    glPopMatrix();
  }
  glPopAttrib();
}

void DrawSnapMarker(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& mk = static_cast<TGLSnapMarker&>(o);
  glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glColor4fv(mk.Colour.data());
  // Without segments the marker is one round point; otherwise each two entries of Segments form a
  // line. Both branches open a glBegin that the common glEnd closes.
  if (mk.Segments.empty()) {
    glEnable(GL_POINT_SMOOTH);
    glPointSize(mk.Size);
    glBegin(GL_POINTS);
    glVertex3fv(mk.Point.data());
  } else {
    glLineWidth(1);
    glBegin(GL_LINES);
    for (const auto& v : mk.Segments) glVertex3fv(v.data());
  }
  glEnd();
  glPopAttrib();
}

// Placed objects choose what of them shows before their parts draw.
void UpdateContainer(TGLRenderer&, TGLBaseSceneObject& o) { static_cast<TGLObjectContainer&>(o).UpdateVisibility(); }

}  // namespace

// May be called repeatedly and from several threads; the scene's own table is filled once.
void RegisterSceneDrawers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TGLRenderer::RegisterDrawer(typeid(TGLCubeEx), DrawCube);
    TGLRenderer::RegisterDrawer(typeid(TGLCylinderEx), DrawCylinder);
    TGLRenderer::RegisterDrawer(typeid(TGLConeEx), DrawCone);
    TGLRenderer::RegisterDrawer(typeid(TGLSphereEx), DrawSphere);
    TGLRenderer::RegisterDrawer(typeid(TGLLinesEx), DrawLines);
    TGLRenderer::RegisterDrawer(typeid(TGLMaterialProxyObject), DrawProxy);
    TGLRenderer::RegisterDrawer(typeid(TGLDimensionLayer), DrawDimensionLayer);
    TGLRenderer::RegisterDrawer(typeid(TGLLabelLayer), DrawLabelLayer);
    TGLRenderer::RegisterDrawer(typeid(TGLSnapMarker), DrawSnapMarker);
    // Draws a frame, then hands its projection and model-view matrices to next, and repeats until
    // next returns false. The result is false when OpenGL is unavailable or a frame yields no
    // matrices, so true means that next ended the run.
    OffscreenRender = [](TGLCamera& camera, int width, int height, const std::function<bool(const TMatrix&, const TMatrix&)>& next) {
      if (!OpenGLAvailable()) return false;
      TGLMemoryViewer viewer(width, height);
      viewer.SetCamera(&camera);
      for (;;) {
        viewer.Render();
        TMatrix p, mv;
        if (!viewer.ViewMatrices(p, mv)) return false;
        if (!next(p, mv)) return true;
      }
    };
    // A drawer is found by exact type, so a base class entry does not serve the classes derived
    // from it; each one is listed although all three share UpdateContainer.
    for (const std::type_index t : {std::type_index(typeid(TGLObjectContainer)), std::type_index(typeid(TMyGLGraphic)),
                                    std::type_index(typeid(TGLText))})
      TGLRenderer::RegisterDrawer(t, UpdateContainer);
  });
  // The building model draws with the scene.
  RegisterBuildingDrawers();
}

}  // namespace kelmoria
