#pragma once
// The period presets of the purchase-order list.

#include "DelphiTypes.h"

namespace kelmoria {

// Items: 0 "letzten 4 Wochen", 1 "aktueller Monat", 2 "letzter Monat",
// 3 "letztes halbes Jahr", 4 "aktuelles Jahr". False for any other item.
bool BLZeitraum(int item, TDateTime now, TDateTime& von, TDateTime& bis);

}  // namespace kelmoria
