// Puts a lambda that does nothing into the ShowPlanung slot.
void WireDemo() { SharedSlots().ShowPlanung = [] {}; }
