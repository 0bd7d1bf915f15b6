void WireDemo() { SalesCoreSlots().ShowPlanung = [] {}; }
