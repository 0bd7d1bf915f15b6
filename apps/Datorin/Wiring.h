#pragma once
// What Datorin wires: the toolkit's hooks of the settings object and the
// settings store's message box, filled once at start after the
// application object exists.

namespace kelmoria {

void WireDatorin();

}  // namespace kelmoria
