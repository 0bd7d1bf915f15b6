#pragma once
// The report windows behind the document and project windows: the
// purchase-order print of the document editor, the project list's print
// and the project editor's invoice journal page. The reports part sits
// below the order windows, so the order windows' side puts them into
// its slots.

namespace kelmoria {

// Fills SalesOrdersUiSlots().BestellungDrucken, ProjekteDrucken and ProjektReJournal.
void RegisterOrdersReports();

}  // namespace kelmoria
