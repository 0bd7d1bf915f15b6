/*
 * Hands four report functions to the order windows' slots. The project windows test two of these
 * while being built, so registration has to come first.
 */
#include "UnitOrdersReports.h"

#include "SalesOrdersUiSlots.h"
#include "UnitFormAuswertungEinfach.h"
#include "UnitFrameReJournal.h"
#include "UnitReportListen.h"
#include "UnitReportVorgangBL.h"

namespace kelmoria {

void RegisterOrdersReports() {
  SalesOrdersUiSlots().BestellungDrucken = DruckeBestellungen;
  SalesOrdersUiSlots().ProjekteDrucken = DruckeProjektliste;
  SalesOrdersUiSlots().ProjektReJournal = ZeigeProjektReJournal;
  SalesOrdersUiSlots().Auswertungsliste = ZeigeVorgangsAuswertung;
}

}  // namespace kelmoria
