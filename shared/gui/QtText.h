#pragma once
// The two short forms every window writes its texts with.

#include <QString>
#include <string>

#include "Translation.h"

namespace kelmoria {

// A source text through the catalogue, as a Qt string.
inline QString T(const char* text) { return QString::fromStdString(Translate(text)); }
// The same in a context of its own (a msgctxt of the catalogue).
inline QString TC(const char* context, const char* text) { return QString::fromStdString(TranslateIn(context, text)); }

// Our std::strings hold UTF-8.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace kelmoria
