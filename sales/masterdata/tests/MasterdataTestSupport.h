#pragma once
// A tenant with one address of each kind the master-data tests need.

#include <gtest/gtest.h>

#include "DMMainTestSupport.h"

namespace kelmoria::testsupport {

class MasterdataDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    qvoConfig->AktRechte.ADR_LESEN = true;
    tenant_ = NewTenant();
    Exec(tenant_,
         {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345', 'Ulm', 'D')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('own', 0, 'M-1', 'WIR', 'N')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief', 1, 'L-1', 'LIEF', 'N')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde', 2, 'K-1', 'KUNDE', 'N')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-own', 'own', 'Firma', 'Wir GmbH', 'o1', 'J', 'J')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-lief', 'lief', 'Firma', 'Lieferant AG', 'o1', 'J', 'J')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-kunde', 'kunde', 'Firma', 'Kunde KG', 'o1', 'J', 'J')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-kunde2', 'kunde', 'Firma', 'Kunde Lager', 'o1', 'N', 'N')"});
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
  }
  void TearDown() override {
    dm_.reset();
    qvoConfig->AktUser = "";
    qvoConfig->ForceSalesLight = false;
  }
  std::string Q(const std::string& sql) { return Scalar(tenant_, sql); }
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
};

}  // namespace kelmoria::testsupport
