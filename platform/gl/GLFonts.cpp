/*
 * Picks a Liberation face from words in a font name and measures text with it, glyph by glyph, in
 * units of the font height. Without a QGuiApplication the measures are fixed estimates.
 */
#include "GLFonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cctype>

namespace kelmoria::gl {

namespace {
std::string Lower(std::string s) {
  // tolower is undefined for negative values, hence the unsigned char for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

QFont PlannerFont(const std::string& FontName, int PixelSize) {
  const std::string n = Lower(FontName);
  QString family = "Liberation Sans";
  // "MS Sans Serif" holds both "sans" and "serif" and so stays on Liberation Sans.
  if (n.find("times") != std::string::npos || (n.find("serif") != std::string::npos && n.find("sans") == std::string::npos))
    family = "Liberation Serif";
  else if (n.find("courier") != std::string::npos || n.find("mono") != std::string::npos)
    family = "Liberation Mono";
  QFont f(family);
  f.setPixelSize(std::max(PixelSize, 1));
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

TTextExtent MeasureText(const std::string& Text, const std::string& FontName) {
  TTextExtent e;
  if (Text.empty()) return e;
  const QString s = QString::fromStdString(Text);
  if (!QGuiApplication::instance()) {
    // Without a font database: an average face.
    e.Width = 0.55f * static_cast<float>(s.size());
    e.Ascent = 0.72f;
    e.Descent = 0.21f;
    return e;
  }
  constexpr int size = 48;  // the atlas size, so both lay glyphs out alike
  const QFontMetricsF fm(PlannerFont(FontName, size));
  float width = 0, top = 0, bottom = 0;
  for (const QChar c : s) {
    width += static_cast<float>(fm.horizontalAdvance(c));
    const QRectF r = fm.boundingRect(c);
    // Qt's y axis runs down: a glyph top of -36 at size 48 becomes an ascent of 0.75.
    top = std::min(top, static_cast<float>(r.top()));
    bottom = std::max(bottom, static_cast<float>(r.bottom()));
  }
  e.Width = width / size;
  e.Ascent = -top / size;
  e.Descent = bottom / size;
  return e;
}

}  // namespace kelmoria::gl
