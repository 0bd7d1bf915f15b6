#pragma once
// Texts of the grid layer go through the program's translation, which the
// program hands in; without it the German texts are shown.

#include <QString>

#include <functional>

namespace kelmoria::db {

using TGridTranslator = std::function<QString(const char* germanText)>;
void SetGridTranslator(TGridTranslator translator);
QString GridText(const char* germanText);

}  // namespace kelmoria::db
