#pragma once
// The two short forms every window writes its texts with.

#include <QString>
#include <string>

#include "Translation.h"

namespace kelmoria {

// A source text through the catalogue, as a Qt string.
inline QString T(const char* text) { return QString::fromStdString(Translate(text)); }

// Our std::strings hold UTF-8.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace kelmoria
