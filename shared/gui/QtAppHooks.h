#pragma once
// Fills the application hooks of the settings object from the running Qt
// application: message pump, screen resolution, desktop "open".

#include <QUrl>

#include <string>

namespace kelmoria {
// Also has the translation set-up switch Qt's own texts to the program's
// language; call it before InitUnitConfig.
void RegisterQtAppHooks();

// Loads Qt's catalogue of the language from Qt's translations folder
// (package qt6-translations-l10n); false when there is none.
bool InstallQtTranslation(const std::string& language);

// What the desktop's "open" gets for a target: a mailto, http, https or
// file URL as that URL, anything else as a local file path.
QUrl ShellOpenUrl(const std::string& target);
}  // namespace kelmoria
