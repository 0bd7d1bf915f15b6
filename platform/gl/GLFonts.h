#pragma once
// The faces that stand in for the font names of the documents (Liberation
// for Arial, Tahoma, Times New Roman and Courier New) and the measures of
// a line of text in units of the font height, as the text drawing lays
// its glyphs out. Needs a QGuiApplication for real measures.

#include <QFont>

#include <string>

namespace kelmoria::gl {

// A font of that name at the pixel size, on the Liberation face that
// stands in for it.
QFont PlannerFont(const std::string& FontName, int PixelSize);

struct TTextExtent {
  float Width = 0;    // the glyphs' advances, summed
  float Ascent = 0;   // highest glyph above the baseline
  float Descent = 0;  // lowest glyph below it (positive)
};
// Measures in units of the font height (em).
TTextExtent MeasureText(const std::string& Text, const std::string& FontName);

}  // namespace kelmoria::gl
