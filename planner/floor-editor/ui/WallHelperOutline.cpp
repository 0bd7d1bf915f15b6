/*
 * Draws the rectangle and length of the wall being drawn, and the arrow of the object snap, with
 * direct OpenGL calls. Registration ties DrawOutline to the outline's type, and the renderer finds
 * it from there; DrawSnapArrow is called directly. Both turn lighting off for flat colours and on
 * again if it was on.
 */
#include "WallHelperOutline.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <typeindex>

#include "GLFonts.h"
#include "GLObjectGeometry.h"
#include "GLRenderer.h"
#include "GLWallDrawingHelper.h"

namespace kelmoria {

using namespace gl;

namespace {

// In the outline's coordinates, which follow the helper's axis holder:
// x along the drawn line, z across it.
void DrawOutline(TGLRenderer& R, TGLBaseSceneObject& O) {
  // The helper is the outline's grandparent, with the axis holder between them; under any other
  // parent nothing is drawn.
  TGLBaseSceneObject* holder = O.Parent();
  auto* h = holder ? dynamic_cast<TGLWallDrawingHelper*>(holder->Parent()) : nullptr;
  if (!h) return;
  const GLboolean lit = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  const float l = h->Length(), t = h->Thickness;
  const float yb = 0.002f - h->Position()[1];
  // For t = 0.24 the body spans z 0 to 0.24 or 0 to -0.24, and -0.12 to 0.12 in centre mode; zm is
  // its middle, where the text goes.
  float z0 = 0, z1 = h->BodyOnFirstSide ? t : -t, zm = z1 / 2;
  if (h->CentreMode) z0 = -t / 2, z1 = t / 2, zm = 0;
  glColor4f(0, 0, 0.5f, 1);
  glBegin(GL_LINES);
  glVertex3f(0, yb, z0), glVertex3f(0, yb, z1);
  glVertex3f(l, yb, z0), glVertex3f(l, yb, z1);
  glVertex3f(0, yb, z0), glVertex3f(l, yb, z0);
  glVertex3f(0, yb, z1), glVertex3f(l, yb, z1);
  glEnd();
  // The length, lying in the plan and reading along the line.
  const std::string text = FormatLength(l);
  constexpr float units = 24;  // the plan font's cell in model units
  const TTextExtent e = MeasureText(text, "Arial");
  // The calls act on the text from the last one up: drop by the ascent, scale and flip, centre,
  // lay flat, shrink (24 units become 0.12 m), move to the wall's middle.
  glPushMatrix();
  glTranslatef(l / 2, 0.05f, zm);
  glScalef(0.005f, 0.005f, 0.005f);
  glRotatef(90, 1, 0, 0);
  glTranslatef(-e.Width * units / 2, 0, 0);
  glScalef(units, -units, units);
  glTranslatef(0, -e.Ascent, 0);
  R.DrawTextLine(text, "Arial", {0, 0, 0, 1});
  glPopMatrix();
  if (lit) glEnable(GL_LIGHTING);
}

}  // namespace

void DrawSnapArrow(const TAffineVector& From, const TAffineVector& To, float Scale) {
  const float dx = To[0] - From[0], dz = To[2] - From[2];
  const float length = std::sqrt(dx * dx + dz * dz);
  // Without a length there is no direction, and the division below would fail.
  if (length <= 0) return;
  const GLboolean lit = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 0, 1, 1);
  // The head is cut to the arrow's length: 0.3 m with Scale 0.5 is all head and no shaft.
  const float ux = dx / length, uz = dz / length, head = std::min(length, Scale);
  const float bx = To[0] - ux * head, bz = To[2] - uz * head, w = head * 0.4f;
  glBegin(GL_LINES);
  glVertex3f(From[0], 0.1f, From[2]), glVertex3f(bx, 0.1f, bz);
  glEnd();
  glBegin(GL_TRIANGLES);
  glVertex3f(To[0], 0.1f, To[2]);
  glVertex3f(bx - uz * w, 0.1f, bz + ux * w);
  glVertex3f(bx + uz * w, 0.1f, bz - ux * w);
  glEnd();
  if (lit) glEnable(GL_LIGHTING);
}

void RegisterWallHelperDrawer() {
  static std::once_flag once;
  std::call_once(once, [] { TGLRenderer::RegisterDrawer(typeid(TGLWallHelperOutline), DrawOutline); });
}

}  // namespace kelmoria
