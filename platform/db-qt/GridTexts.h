#pragma once
// Texts of the grid layer go through the program's translation, which the
// program hands in (PlatformDbQtSlots().GridTranslator); without it the
// German texts are shown.

#include <QString>

#include "PlatformDbQtSlots.h"

namespace kelmoria::db {

QString GridText(const char* germanText);

}  // namespace kelmoria::db
