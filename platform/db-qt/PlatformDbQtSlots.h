#pragma once
// The hooks of the grid layer. The program fills them once at start (its
// wiring); a null member gives the behaviour named at it.

#include <QString>

#include <functional>

namespace kelmoria::db {

using TGridTranslator = std::function<QString(const char* germanText)>;

struct TPlatformDbQtSlots {
  // The grid layer's texts through the program's translation. Null: the German texts.
  TGridTranslator GridTranslator;
};

// The process's one set.
TPlatformDbQtSlots& PlatformDbQtSlots();

}  // namespace kelmoria::db
