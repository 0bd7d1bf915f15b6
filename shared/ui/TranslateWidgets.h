#pragma once
// Translation of a window, frame or data module when it is created: every
// text the designer put into its objects goes through the catalogue once.

#include <QString>

class QObject;

namespace kelmoria {

// Translates root and every object below it: all readable and writable
// QString properties (text, windowTitle, title, toolTip, statusTip,
// whatsThis, placeholderText, ...) except names, style sheets, input masks
// and what the exclusion table excludes; also the items of combo boxes,
// tab widgets, list widgets and tree-widget headers, and the actions of
// each widget with their menus. Exclusions match a class and its subclasses
// by class name without namespace. An excluded class keeps its own texts
// but its children are translated. Empty texts stay empty.
void TranslateComponent(QObject* root);

// Translate for Qt strings.
QString TranslateQ(const QString& text);

}  // namespace kelmoria
