#pragma once
// Fills the application hooks of the settings object from the running Qt
// application: message pump, screen resolution, desktop "open".

#include <QUrl>

#include <string>

namespace kelmoria {
void InstallQtAppHooks();

// What the desktop's "open" gets for a target: a mailto, http, https or
// file URL as that URL, anything else as a local file path.
QUrl ShellOpenUrl(const std::string& target);
}  // namespace kelmoria
