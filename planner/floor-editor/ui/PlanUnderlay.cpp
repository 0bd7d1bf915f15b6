#include "PlanUnderlay.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <array>

#include "GLScene.h"

namespace kelmoria {

using namespace gl;

TPlanUnderlay::~TPlanUnderlay() {
  // Textures and framebuffers of other contexts go with their contexts.
  QOpenGLContext* current = QOpenGLContext::currentContext();
  for (const TKept& k : kept_) {
    if (current != k.Context) continue;
    if (k.Texture) glDeleteTextures(1, &k.Texture);
    if (k.Framebuffer) current->extraFunctions()->glDeleteFramebuffers(1, &k.Framebuffer);
  }
}

namespace {
// Copies the kept picture into the frame being drawn: a plain copy of
// the pixels, which a software renderer does as a copy of memory instead
// of drawing a textured square over the view. False where the frame is
// multisampled or the driver has no such copy.
bool CopyKept(QOpenGLContext& Context, unsigned Texture, unsigned& Framebuffer, const std::array<GLint, 4>& Viewport) {
  if (!QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) return false;
  GLint samples = 0, read = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  if (samples > 0) return false;
  QOpenGLExtraFunctions* f = Context.extraFunctions();
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  if (!Framebuffer) f->glGenFramebuffers(1, &Framebuffer);
  f->glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer);
  f->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Texture, 0);
  const bool complete = f->glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // The scissor is the only test a copy passes through.
    glPushAttrib(GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    const GLint x = Viewport[0], y = Viewport[1], w = Viewport[2], h = Viewport[3];
    f->glBlitFramebuffer(0, 0, w, h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
  }
  f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  return complete;
}

// The kept picture as a square over the whole view, where it cannot be
// copied.
void DrawKept(unsigned Texture) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_ALPHA_TEST);
  // Whatever the last object left on is off for the copy.
  for (GLenum cap : {GL_POLYGON_STIPPLE, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP, GL_POLYGON_OFFSET_FILL,
                     GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q, GL_COLOR_MATERIAL})
    glDisable(cap);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, Texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex2f(-1, -1);
  glTexCoord2f(1, 0), glVertex2f(1, -1);
  glTexCoord2f(1, 1), glVertex2f(1, 1);
  glTexCoord2f(0, 1), glVertex2f(-1, 1);
  glEnd();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}
}  // namespace

void TPlanUnderlay::Draw(TGLRenderContext& Context, const std::vector<TGLBaseSceneObject*>& Objects, bool Cacheable,
                         const std::vector<float>& Key) {
  const auto live = [&] {
    for (TGLBaseSceneObject* o : Objects) {
      if (!o->Visible) continue;
      glPushMatrix();
      const TMatrix m = o->LocalMatrix();
      glMultMatrixf(&m[0][0]);
      Context.RenderObject(*o);
      glPopMatrix();
    }
  };
  fromCache_ = false;
  QOpenGLContext* context = QOpenGLContext::currentContext();
  const bool any = std::any_of(Objects.begin(), Objects.end(), [](const TGLBaseSceneObject* o) { return o->Visible; });
  if (!Cacheable || !context || !any) {
    for (TKept& k : kept_) k.Valid = false;
    live();
    return;
  }
  // Everything the picture depends on: the view, the cleared colour and
  // the objects' own state.
  std::array<GLfloat, 16> projection{}, model{};
  std::array<GLint, 4> viewport{};
  std::array<GLfloat, 4> clear{};
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
  glGetFloatv(GL_MODELVIEW_MATRIX, model.data());
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
  std::vector<float> key(projection.begin(), projection.end());
  key.insert(key.end(), model.begin(), model.end());
  for (GLint v : viewport) key.push_back(static_cast<float>(v));
  key.insert(key.end(), clear.begin(), clear.end());
  key.insert(key.end(), Key.begin(), Key.end());
  const int w = viewport[2], h = viewport[3];
  if (w <= 0 || h <= 0) {
    live();
    return;
  }
  auto found = std::find_if(kept_.begin(), kept_.end(), [&](const TKept& k) { return k.Context == context; });
  if (found == kept_.end()) {
    TKept k;
    k.Context = context;
    kept_.push_back(std::move(k));
    found = kept_.end() - 1;
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, &guard_, [this, context] {
      std::erase_if(kept_, [&](const TKept& k) { return k.Context == context; });
    });
  }
  TKept& kept = *found;
  if (kept.Valid && key == kept.Key) {
    if (!CopyKept(*context, kept.Texture, kept.Framebuffer, viewport)) DrawKept(kept.Texture);
    // The plane's depth as drawn live; the grid lines' own depth is left
    // out: everything of the plan lies above them.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (TGLBaseSceneObject* plane = Objects.empty() ? nullptr : Objects.front(); plane && plane->Visible) {
      glPushMatrix();
      const TMatrix m = plane->LocalMatrix();
      glMultMatrixf(&m[0][0]);
      Context.RenderObject(*plane);
      glPopMatrix();
    }
    glPopAttrib();
    fromCache_ = true;
    return;
  }
  live();
  glPushAttrib(GL_TEXTURE_BIT);
  if (!kept.Texture) glGenTextures(1, &kept.Texture);
  glBindTexture(GL_TEXTURE_2D, kept.Texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  if (w != kept.Width || h != kept.Height || !kept.Valid) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    kept.Width = w, kept.Height = h;
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], w, h);
  glPopAttrib();
  kept.Valid = glGetError() == GL_NO_ERROR;
  kept.Key = std::move(key);
}

}  // namespace kelmoria
