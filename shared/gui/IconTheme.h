#pragma once
// Icons of actions, buttons and menus from a free freedesktop icon theme
// (breeze, Debian package breeze-icon-theme), with pictures shipped in the
// program's resources where the theme lacks one.

#include <QIcon>
#include <QString>

#include <initializer_list>

namespace kelmoria {

inline constexpr const char* kIconThemeName = "breeze";

// Puts the system's icon folders ($XDG_DATA_DIRS/icons, /usr/share/icons)
// on the theme search path and makes breeze the theme when it is
// installed; hicolor is the fallback theme. True when breeze was found.
// Calling again does nothing more.
bool InitIconTheme();

// The first of the theme names the theme has; otherwise the resource
// picture (a ":/..." path, may be empty); a null icon when neither exists.
QIcon ThemeIcon(std::initializer_list<const char*> themeNames, const char* fallbackResource = nullptr);

}  // namespace kelmoria
