#pragma once
// The tests of the program's wiring: a tenant with one bill of materials,
// a user with the article read right, and every slot filled as Merkant
// fills it; emptied again after each case, so nothing is left for the next.

#include <string>

#include "AppHooks.h"
#include "DlgThinkboxWindow.h"
#include "MasterdataTestSupport.h"
#include "PlatformDbQtSlots.h"
#include "PlatformDbSlots.h"
#include "PlatformRegistrySlots.h"
#include "PlannerSalesBridgeUiSlots.h"
#include "PlannerSceneSlots.h"
#include "PlannerUiSlots.h"
#include "SharedSlots.h"
#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "SalesMasterdataSlots.h"
#include "SalesMasterdataUiSlots.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "UnitConfig.h"
#include "Wiring.h"

namespace kelmoria {

inline void UnwireMerkant() {
  SalesCoreSlots() = {};
  SalesCoreUiSlots() = {};
  SalesMasterdataSlots() = {};
  SalesMasterdataUiSlots() = {};
  SalesOrdersSlots() = {};
  SalesOrdersUiSlots() = {};
  SharedSlots() = {};
  // the translation of the store's messages is the settings object's, not the wiring's
  registry::PlatformRegistrySlots().ProblemHandler = {};
  db::PlatformDbSlots() = {};
  db::PlatformDbQtSlots() = {};
  PlannerSceneSlots() = {};
  PlannerUiSlots() = {};
  PlannerSalesBridgeUiSlots() = {};
  RemoveDXFWindows();  // and the formats' slots with them
  SharedSlots().App = {};
}

class WiredTest : public testsupport::MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    qvoConfig->AktUser = "anna";
    qvoConfig->AktRechte.ART_LESEN = true;
    testsupport::Exec(tenant_,
                      {"insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, LAGERFAEHIG, "
                       "GESPERRT, SONDERANFERTIGUNG, KALK_ART, BERECHNUNGSART, WAEHRUNGSKUERZEL) values ('bom', "
                       "'S-1', 'SET', 'Sitzgruppe', 2, 'N', 'N', 'N', 'L', 'A', 'EUR')"});
    WireMerkant();
  }
  void TearDown() override {
    UnwireMerkant();
    MasterdataDbTest::TearDown();
  }
};

}  // namespace kelmoria
