#pragma once
// What Cadopus wires: the toolkit's hooks of the settings object and the
// preview's drawing on the OpenGL viewer, filled once the application
// object exists and before the main window is made.

namespace kelmoria {

void WireCadopus();

}  // namespace kelmoria
