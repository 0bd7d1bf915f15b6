// Texts of the 3D views: one glyph atlas per face, painted once with
// QPainter, and a textured quad per glyph.
#include <GL/gl.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <map>
#include <unordered_map>

#include "GLFonts.h"
#include "GLRenderer.h"

namespace kelmoria::gl {

namespace {
struct TGlyph {
  float u0, v0, u1, v1;  // in the texture (v up, as uploaded)
  float x0, y0, x1, y1;  // the quad in font heights, from the pen on the baseline
  float advance;
};

struct TGlyphAtlas {
  QImage image;
  std::unordered_map<char32_t, TGlyph> glyphs;
};

constexpr int AtlasPixelSize = 48;
constexpr int Pad = 2;

TGlyphAtlas BuildAtlas(const std::string& FontName) {
  TGlyphAtlas a;
  const QFont font = PlannerFont(FontName, AtlasPixelSize);
  const QFontMetricsF fm(font);
  std::vector<char32_t> chars;
  for (char32_t c = 32; c < 127; ++c) chars.push_back(c);
  for (char32_t c = 160; c < 256; ++c) chars.push_back(c);
  chars.push_back(0x20AC);
  const int width = 1024;
  const int rowHeight = static_cast<int>(std::ceil(fm.ascent() + fm.descent())) + 2 * Pad;
  struct TCell {
    char32_t c;
    int x, y, w;
    QRectF box;
  };
  std::vector<TCell> cells;
  int x = 0, y = 0;
  for (char32_t c : chars) {
    const QString s = QString::fromUcs4(&c, 1);
    const QRectF box = fm.boundingRect(s);
    const int w = static_cast<int>(std::ceil(std::max(box.right(), fm.horizontalAdvance(s)) - std::min(box.left(), 0.0))) + 2 * Pad;
    if (x + w > width) x = 0, y += rowHeight;
    cells.push_back({c, x, y, w, box});
    x += w;
  }
  int height = 1;
  while (height < y + rowHeight) height *= 2;
  a.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  a.image.fill(Qt::transparent);
  QPainter p(&a.image);
  p.setFont(font);
  p.setPen(Qt::white);
  const float em = AtlasPixelSize, fw = width, fh = static_cast<float>(height);
  for (const auto& cell : cells) {
    const QString s = QString::fromUcs4(&cell.c, 1);
    const float left = static_cast<float>(std::min(cell.box.left(), 0.0));
    const float penX = static_cast<float>(cell.x + Pad) - left, baseY = static_cast<float>(cell.y + Pad) + static_cast<float>(fm.ascent());
    p.drawText(QPointF(penX, baseY), s);
    TGlyph g;
    g.u0 = static_cast<float>(cell.x) / fw;
    g.u1 = static_cast<float>(cell.x + cell.w) / fw;
    // The picture is uploaded upside down: its top row is v = 1.
    g.v1 = 1 - static_cast<float>(cell.y) / fh;
    g.v0 = 1 - static_cast<float>(cell.y + rowHeight) / fh;
    g.x0 = (static_cast<float>(cell.x) - penX) / em;
    g.x1 = (static_cast<float>(cell.x + cell.w) - penX) / em;
    g.y1 = (baseY - static_cast<float>(cell.y)) / em;
    g.y0 = (baseY - static_cast<float>(cell.y + rowHeight)) / em;
    g.advance = static_cast<float>(fm.horizontalAdvance(s)) / em;
    a.glyphs[cell.c] = g;
  }
  p.end();
  return a;
}

const TGlyphAtlas& AtlasFor(const std::string& FontName) {
  static std::map<QString, TGlyphAtlas> atlases;
  const QString family = PlannerFont(FontName, 1).family();
  auto it = atlases.find(family);
  if (it == atlases.end()) it = atlases.emplace(family, BuildAtlas(FontName)).first;
  return it->second;
}
}  // namespace

void TGLRenderer::DrawTextLine(const std::string& Text, const std::string& FontName, const TVector& Colour) {
  if (Text.empty()) return;
  const TGlyphAtlas& atlas = AtlasFor(FontName);
  const TGlyph& unknown = atlas.glyphs.at(U'?');
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, TextureFor(atlas.image));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The buffer's alpha stays as it is: blended into it, the glyph edges
  // would leave colours above their alpha, which the picture's premultiplied
  // compositing turns into wrong colours.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // Clear glyph corners leave the depth buffer alone.
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.05f);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glColor4fv(Colour.data());
  glNormal3f(0, 0, 1);
  float pen = 0;
  glBegin(GL_QUADS);
  for (const char32_t c : QString::fromStdString(Text).toUcs4()) {
    const auto it = atlas.glyphs.find(c);
    const TGlyph& g = it != atlas.glyphs.end() ? it->second : unknown;
    glTexCoord2f(g.u0, g.v0), glVertex3f(pen + g.x0, g.y0, 0);
    glTexCoord2f(g.u1, g.v0), glVertex3f(pen + g.x1, g.y0, 0);
    glTexCoord2f(g.u1, g.v1), glVertex3f(pen + g.x1, g.y1, 0);
    glTexCoord2f(g.u0, g.v1), glVertex3f(pen + g.x0, g.y1, 0);
    pen += g.advance;
  }
  glEnd();
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

}  // namespace kelmoria::gl
