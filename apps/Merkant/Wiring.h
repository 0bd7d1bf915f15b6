#pragma once
// What Merkant wires: every slot of every folder (SalesCoreSlots.h,
// SalesMasterdataSlots.h, SalesOrdersSlots.h, SharedSlots.h) and the
// platform layers' handlers, filled once at start before the settings are
// read and the main window is made. A slot left null keeps its action
// disabled; the test of the wiring lists which ones and why.

namespace kelmoria {

void WireMerkant();

}  // namespace kelmoria
