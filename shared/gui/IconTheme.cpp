/*
 * Sets up Qt's icon theme once per process and looks icons up in it. ThemeIcon runs InitIconTheme
 * itself, so its callers need no set-up call. The search paths and theme name live in QIcon's
 * static state, so the set-up applies to the whole program.
 */
#include "IconTheme.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>

namespace kelmoria {

bool InitIconTheme() {
  // The lambda runs on the first call only; the static keeps its result for later calls.
  static const bool found = [] {
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs;
    if (const char* xdg = std::getenv("XDG_DATA_DIRS"); xdg && *xdg)
      dataDirs = QString::fromLocal8Bit(xdg).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The two standard folders follow those from the environment, and the check below drops
    // duplicates.
    dataDirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    for (const QString& dir : dataDirs) {
      const QString icons = QDir(dir).filePath(QStringLiteral("icons"));
      if (!paths.contains(icons)) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    for (const QString& path : paths) {
      // setThemeName does not check that a theme exists, so its index file is looked for first.
      // Without one the theme name stays as it was.
      if (QFile::exists(QDir(path).filePath(QString::fromLatin1(kIconThemeName) + QStringLiteral("/index.theme")))) {
        QIcon::setThemeName(QString::fromLatin1(kIconThemeName));
        return true;
      }
    }
    return false;
  }();
  return found;
}

QIcon ThemeIcon(std::initializer_list<const char*> themeNames, const char* fallbackResource) {
  InitIconTheme();
  for (const char* name : themeNames) {
    const QString n = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(n)) return QIcon::fromTheme(n);
  }
  if (fallbackResource && QFile::exists(QString::fromLatin1(fallbackResource)))
    return QIcon(QString::fromLatin1(fallbackResource));
  return {};
}

}  // namespace kelmoria
