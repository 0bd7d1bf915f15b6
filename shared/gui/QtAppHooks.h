#pragma once
// Fills the application hooks of the settings object from the running Qt
// application: message pump, screen resolution, desktop "open".

namespace kelmoria {
void InstallQtAppHooks();
}
